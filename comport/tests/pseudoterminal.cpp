/*
 * Opens a pseudo-terminal pair, puts the slave in raw mode and the master in non-blocking mode,
 * and closes both descriptors on destruction; send and received work on the master, as the far
 * end.
 */
#include "pseudoterminal.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // Both descriptors become -1, so isValid reports false and the destructor closes nothing.
        m_master = m_slave = -1;
        return;
    }
    // Raw mode passes bytes through unchanged, with no echo, no line buffering and no newline
    // translation.
    termios settings {};
    ::tcgetattr(m_slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::send(const QByteArray& bytes)
{
    return ::write(m_master, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
}

QByteArray PseudoTerminal::received()
{
    char chunk[256];
    ssize_t count = 0;
    // The non-blocking master makes read return -1 once nothing is waiting, which ends the loop;
    // m_received keeps every byte received so far, not only the new ones.
    while ((count = ::read(m_master, chunk, sizeof chunk)) > 0)
        m_received.append(chunk, int(count));
    return m_received;
}
