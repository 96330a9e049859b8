/*
 * Constructor storing a command's frame, reply flag, time-out and user data.
 */
#include "command.h"

Command::Command(const QByteArray& data, bool needResponse, int timeout, const QVariant& userData)
    : m_data(data), m_needResponse(needResponse), m_timeout(timeout), m_userData(userData)
{
}
