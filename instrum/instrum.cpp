#include "instrum.h"

#include "commandpump.h"
#include "serialdevice.h"

Instrum::Instrum(QObject* parent) : QObject(parent) {}

Instrum::~Instrum() = default;

bool Instrum::open()
{
    m_active = true;
    emit opened();
    return true;
}

void Instrum::close()
{
    m_active = false;
}

bool Instrum::isHaveValidPort() const
{
    return m_device ? m_device->isHaveValidPort() : false;
}

void Instrum::initCommands() {}

void Instrum::addOnceCommand(Command* command)
{
    delete command;
}

void Instrum::addLoopCommand(Command* command)
{
    delete command;
}

bool Instrum::actived() const
{
    return m_active;
}

bool Instrum::lastSequenceOk() const
{
    return true;
}

int Instrum::pendingCount() const
{
    return 0;
}

void Instrum::nextCommand(Command* command, Pump::PoolMode mode)
{
    Q_UNUSED(command)
    Q_UNUSED(mode)
}

void Instrum::initConnect() {}

void Instrum::decodeFrame(const QByteArray& frame)
{
    Q_UNUSED(frame)
}

void Instrum::response(Pump::ResponseResult result)
{
    Q_UNUSED(result)
}

bool Instrum::isMarker(const Command& command) const
{
    Q_UNUSED(command)
    return false;
}
