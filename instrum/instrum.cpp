#include "instrum.h"

#include "commandpump.h"
#include "instrum_log.h"
#include "serialdevice.h"

Instrum::Instrum(QObject* parent) : QObject(parent), m_pump(std::make_unique<CommandPump>(this)) {}

// A subclass closes its transport in its own destructor; whatever the transport emits from here
// on must not reach a half-destroyed object, so it is cut off before the queue goes.
Instrum::~Instrum()
{
    if (m_device)
        disconnect(m_device, nullptr, m_pump.get(), nullptr);
    m_pump.reset();
}

bool Instrum::open()
{
    m_active = true;
    emit opened();
    return true;
}

void Instrum::close()
{
    if (m_device) {
        // An open transport answers with closed(), which clears the flag and ends every queued
        // sequence; one that was closed already stays silent.
        m_pump->m_sawClose = false;
        m_device->close();
        if (m_pump->m_sawClose)
            return;
    }
    m_active = false;
}

bool Instrum::isHaveValidPort() const
{
    return m_device ? m_device->isHaveValidPort() : false;
}

void Instrum::initCommands() {}

void Instrum::addOnceCommand(Command* command)
{
    m_pump->addOnce(command);
}

void Instrum::addLoopCommand(Command* command)
{
    m_pump->addLoop(command);
}

bool Instrum::actived() const
{
    return m_active;
}

bool Instrum::lastSequenceOk() const
{
    return m_pump->lastSequenceOk();
}

int Instrum::pendingCount() const
{
    return m_pump->pendingCount();
}

void Instrum::nextCommand(Command* command, Pump::PoolMode mode)
{
    Q_UNUSED(mode)
    if (!command)
        return;
    if (isMarker(*command)) {
        // Markers only mark the end of a sequence; nothing goes out for them.
        if (m_pump->isInFlight(command))
            m_pump->closeMarker();
        return;
    }

    qCDebug(lcInstrum).noquote() << "Instrum::nextCommand" << command->data().toHex();
    const bool written = m_device && m_device->write(command->data());
    // The write may have closed the transport, and the command with it.
    if (!m_pump->isInFlight(command))
        return;
    if (!written) {
        if (!m_device)
            qCWarning(lcInstrum) << "Instrum::nextCommand" << "no transport";
        m_pump->writeFailed();
    } else if (!command->needResponse()) {
        m_pump->response(Pump::ResponseSuccess);
    } else {
        m_pump->armTimeout();
    }
}

void Instrum::initConnect()
{
    if (!m_device)
        return;
    connect(m_device, &SerialDevice::readyRead, m_pump.get(), &CommandPump::onReadyRead, Qt::UniqueConnection);
    connect(m_device, &SerialDevice::closed, m_pump.get(), &CommandPump::onTransportClosed, Qt::UniqueConnection);
}

void Instrum::decodeFrame(const QByteArray& frame)
{
    Q_UNUSED(frame)
}

void Instrum::response(Pump::ResponseResult result)
{
    m_pump->response(result);
}

bool Instrum::isMarker(const Command& command) const
{
    Q_UNUSED(command)
    return false;
}

void Instrum::commandDone(const Command& command, bool ok)
{
    Q_UNUSED(command)
    Q_UNUSED(ok)
}
