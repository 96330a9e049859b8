/*
 * Implements the pseudo-terminal endpoint on Linux with POSIX calls. open creates a new pty pair,
 * and adopt duplicates a master made elsewhere. Both put the line in raw mode, make the master
 * non-blocking, then call watchMaster to attach the read and write notifiers. onReadable drains
 * the master and emits everything it read as one received signal. write queues bytes in m_pending;
 * flush writes as much as the line takes and enables the write notifier only while bytes remain.
 */
#include "ptyendpoint.h"

#include "logsim_log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyEndpoint::PtyEndpoint(QObject* parent) : QObject(parent)
{
}

PtyEndpoint::~PtyEndpoint()
{
    close();
}

bool PtyEndpoint::open()
{
    // A second open keeps the existing pair and its slave path.
    if (isOpen())
        return true;
    int master = -1, slave = -1;
    // openpty grants and unlocks the slave, so any process may open it by its path.
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        m_error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        qCWarning(lcSim).noquote() << "PtyEndpoint::open" << m_error;
        return false;
    }
    // Raw mode and 115200 baud are set on the slave, the side clients open. If tcgetattr fails,
    // the line keeps its defaults.
    termios tio {};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    char name[128] = {};
    // Without a name no client can find the slave, so both descriptors are closed and the endpoint
    // stays closed.
    if (::ttyname_r(slave, name, sizeof name) != 0) {
        m_error = QStringLiteral("cannot name the pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        qCWarning(lcSim).noquote() << "PtyEndpoint::open" << m_error;
        ::close(master);
        ::close(slave);
        return false;
    }
    // Members are set only after every step has succeeded, so a failure leaves isOpen false.
    m_master = master;
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    m_error.clear();
    watchMaster();
    qCDebug(lcSim).noquote() << "PtyEndpoint::open" << m_slavePath;
    return true;
}

bool PtyEndpoint::adopt(int masterFd, const QString& slavePath)
{
    // Adopting over an open endpoint closes the old pair first and drops its unsent output.
    if (isOpen())
        close();
    // A separate descriptor, so close() here leaves the caller's masterFd open.
    const int master = ::fcntl(masterFd, F_DUPFD_CLOEXEC, 0);
    if (master < 0) {
        m_error = QStringLiteral("cannot take the pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        qCWarning(lcSim).noquote() << "PtyEndpoint::adopt" << m_error;
        return false;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    termios tio {};
    // Here raw mode is set through the master, with no baud rate.
    if (::tcgetattr(master, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master, TCSANOW, &tio);
    }
    // The slave stays open here too, so the line does not hang up between clients.
    const int slave = ::open(slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    // The result of the slave open is not checked. A failure stores -1, which close skips, and
    // isOpen depends only on the master.
    m_master = master;
    m_slave = slave;
    m_slavePath = slavePath;
    m_error.clear();
    watchMaster();
    qCDebug(lcSim).noquote() << "PtyEndpoint::adopt" << m_slavePath;
    return true;
}

void PtyEndpoint::watchMaster()
{
    // Both notifiers are children of this object. The write notifier starts disabled, because a
    // writable line would fire it over and over with nothing to send.
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyEndpoint::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyEndpoint::onWritable);
}

void PtyEndpoint::close()
{
    if (!isOpen())
        return;
    // close() may run from inside a notifier's own signal: let the event loop delete them.
    for (QSocketNotifier* n : {m_readNotifier, m_writeNotifier}) {
        n->setEnabled(false);
        n->deleteLater();
    }
    // With the pointers null, flush skips the write notifier after close.
    m_readNotifier = m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    ::close(m_master);
    // With both set to -1, isOpen is false, so a second close returns at once.
    m_slave = m_master = -1;
    // Unsent output is dropped, not flushed.
    m_pending.clear();
    qCDebug(lcSim).noquote() << "PtyEndpoint::close" << m_slavePath;
}

bool PtyEndpoint::write(const QByteArray& bytes)
{
    if (!isOpen())
        return false;
    // Returns true as soon as the bytes are queued, even if none could be written yet. A later
    // write error shows only as a log line from flush.
    m_pending.append(bytes);
    flush();
    return true;
}

void PtyEndpoint::flush()
{
    while (!m_pending.isEmpty()) {
        // A partial write removes just the bytes taken and loops to send the rest; EINTR retries.
        const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Any error other than a full line discards the whole queue, so it does not keep growing.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            qCWarning(lcSim).noquote() << "PtyEndpoint::flush" << std::strerror(errno);
            m_pending.clear();
            return;
        }
        break; // the line is full: go on when it takes more
    }
    // Enabled only while bytes remain. onWritable then calls flush again, which disables it once
    // the queue is empty.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

void PtyEndpoint::onWritable()
{
    flush();
}

void PtyEndpoint::onReadable()
{
    QByteArray in;
    char buf[512];
    // Reads until the non-blocking master is empty, so each readable event yields a single
    // received signal with all waiting bytes.
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            in.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EIO, like a drained line, ends the loop without a warning.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EIO)
            qCWarning(lcSim).noquote() << "PtyEndpoint::onReadable" << std::strerror(errno);
        break;
    }
    // A read that found no bytes emits nothing.
    if (!in.isEmpty())
        emit received(in);
}
