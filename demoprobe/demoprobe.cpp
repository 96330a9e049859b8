/*
 * Stub driver: open() always reports failure and close() only resets the open flag.
 */
#include "demoprobe.h"

Demoprobe::Demoprobe(QObject* parent) : QObject(parent) {}

Demoprobe::~Demoprobe() = default;

bool Demoprobe::open()
{
    return false;
}

void Demoprobe::close()
{
    m_open = false;
}
