/*
 * Gives the endpoint a Windows build that never opens. open and adopt fail with an explanatory
 * errorString, write returns false, and every other member does nothing.
 */
#include "ptyendpoint.h"

// Windows has no pseudo-terminals; the simulated logger runs on Linux only.
PtyEndpoint::PtyEndpoint(QObject* parent) : QObject(parent)
{
}

PtyEndpoint::~PtyEndpoint() = default;

bool PtyEndpoint::open()
{
    m_error = QStringLiteral("the simulated logger needs a pseudo-terminal, which this system does not offer");
    return false;
}

bool PtyEndpoint::adopt(int, const QString&)
{
    return open();
}

void PtyEndpoint::watchMaster()
{
}

void PtyEndpoint::close()
{
}

bool PtyEndpoint::write(const QByteArray&)
{
    return false;
}

void PtyEndpoint::onReadable()
{
}

void PtyEndpoint::onWritable()
{
}

void PtyEndpoint::flush()
{
}
