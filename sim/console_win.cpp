#include "console.h"

// logger-sim needs a pseudo-terminal and runs on Linux only; on Windows its console stays
// silent and the process stops by the usual console means.
Console::Console(QObject* parent) : QObject(parent)
{
}

Console::~Console() = default;

bool Console::start()
{
    return false;
}

void Console::onInput()
{
}

void Console::onSignal()
{
}
