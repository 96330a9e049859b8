#include "auditsystem_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace auditsystem {

int openLocked(const QString& path, int timeoutMs, QString* error, bool* timedOut)
{
    *timedOut = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // The holder keeps the lock for one short write; poll briefly rather than block for good on a
    // holder that hangs.
    QElapsedTimer timer;
    timer.start();
    int pause = 1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code != EWOULDBLOCK && code != EINTR) {
            *error = QString::fromLocal8Bit(std::strerror(code));
            ::close(fd);
            return -1;
        }
        if (timer.elapsed() > timeoutMs) {
            *timedOut = true;
            *error = QStringLiteral("another program keeps it locked");
            ::close(fd);
            return -1;
        }
        QThread::msleep(pause);
        pause = qMin(pause * 2, 20);
    }
    return fd;
}

void closeLocked(int fd)
{
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

bool sync(int fd, QString* error)
{
    if (::fdatasync(fd) == 0)
        return true;
    const int code = errno;
    // Devices and pipes cannot be synced; nothing is lost by that.
    if (code == EINVAL || code == EROFS)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

bool truncate(int fd, qint64 size)
{
    return ::ftruncate(fd, off_t(size)) == 0;
}

namespace {

const passwd* account()
{
    return ::getpwuid(::geteuid());
}

} // namespace

QString loginName()
{
    if (const passwd* p = account())
        return QString::fromLocal8Bit(p->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString fullName()
{
    const passwd* p = account();
    if (!p || !p->pw_gecos)
        return QString();
    // The comment field: "Full Name,room,work phone,home phone,other".
    return QString::fromLocal8Bit(p->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

} // namespace auditsystem
