/*
 * Opens a pseudo-terminal pair with openpty, makes the slave raw and the master non-blocking, and
 * keeps both descriptors until destruction. The test writes to the master with send() and collects
 * what the code under test wrote to the slave with readAvailable() or received(); after hangUp()
 * the master is -1, so send() fails and reads return nothing.
 */
#include "ptypair.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[PATH_MAX] = {};
    // On failure both descriptors are -1, isValid() is false and slavePath() stays empty.
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw from the start: nothing the test writes may be echoed back before the port is set up.
    termios settings {};
    if (::tcgetattr(m_slave, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(m_slave, TCSANOW, &settings);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PtyPair::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

bool PtyPair::send(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_master, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

QByteArray PtyPair::readAvailable()
{
    QByteArray in;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // With nothing waiting, the non-blocking read fails with EAGAIN, which ends the loop as
        // end of data does.
        if (n <= 0)
            break;
        in.append(chunk, int(n));
    }
    return in;
}

QByteArray PtyPair::received()
{
    m_received += readAvailable();
    return m_received;
}
