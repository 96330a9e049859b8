/*
 * Windows versions of the auditsystem calls. The C runtime opens the trail, LockFileEx takes an
 * exclusive lock over the whole file and is polled with growing pauses until the timeout, _commit
 * flushes, and _chsize_s truncates. The account names come from GetUserNameW, GetUserNameExW and
 * NetUserGetInfo. A descriptor from openLocked goes back through closeLocked, which releases the
 * same range before closing.
 */
#include "auditsystem_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#define SECURITY_WIN32
#include <lm.h>
#include <security.h>

namespace auditsystem {

namespace {

QString lastError()
{
    wchar_t* text = nullptr;
    // FormatMessageW allocates the text itself, which is why the pointer-to-pointer cast and
    // LocalFree are needed. GetLastError is read inside this call, so it must run before any other
    // call can reset it.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString s = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("system error");
    LocalFree(text);
    return s;
}

} // namespace

int openLocked(const QString& path, int timeoutMs, QString* error, bool* timedOut)
{
    *timedOut = false;
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    int fd = -1;
    // _SH_DENYNO lets others open the file, so exclusion comes only from the lock below. _O_BINARY
    // keeps line ends byte for byte, which matters because the trail's hashes cover the raw bytes.
    if (_wsopen_s(&fd, name.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) != 0) {
        *error = QStringLiteral("it cannot be opened for writing");
        return -1;
    }
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    QElapsedTimer timer;
    timer.start();
    int pause = 1;
    for (;;) {
        OVERLAPPED o = {};
        // A zeroed OVERLAPPED starts the range at offset 0, and MAXDWORD for both halves of the
        // length covers any size the file can reach. FAIL_IMMEDIATELY turns a held lock into
        // ERROR_LOCK_VIOLATION instead of a wait.
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &o))
            return fd;
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            *error = lastError();
            _close(fd);
            return -1;
        }
        if (timer.elapsed() > timeoutMs) {
            *timedOut = true;
            *error = QStringLiteral("another program keeps it locked");
            _close(fd);
            return -1;
        }
        QThread::msleep(pause);
        // Pauses run 1, 2, 4, 8 and 16 ms, then 20 ms each. At least one attempt is made even with
        // a zero timeout.
        pause = qMin(pause * 2, 20);
    }
}

void closeLocked(int fd)
{
    if (fd < 0)
        return;
    OVERLAPPED o = {};
    // Unlocking needs the same offset and length as the lock.
    UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), 0, MAXDWORD, MAXDWORD, &o);
    _close(fd);
}

bool sync(int fd, QString* error)
{
    if (_commit(fd) == 0)
        return true;
    *error = QStringLiteral("the file could not be flushed to the disk");
    return false;
}

bool truncate(int fd, qint64 size)
{
    return _chsize_s(fd, size) == 0;
}

QString loginName()
{
    wchar_t name[257];
    DWORD size = 257;
    if (GetUserNameW(name, &size))
        return QString::fromWCharArray(name);
    return QString::fromLocal8Bit(qgetenv("USERNAME"));
}

QString fullName()
{
    // A domain account: its display name from the directory.
    wchar_t display[512];
    // The size is counted in characters; on success the call sets it to the length written, which
    // is used below.
    ULONG size = ULONG(sizeof display / sizeof display[0]);
    if (GetUserNameExW(NameDisplay, display, &size) && size > 0)
        return QString::fromWCharArray(display, int(size)).trimmed();
    // A local account: the full name its user entry carries, when it has one.
    const std::wstring login = loginName().toStdWString();
    LPBYTE buffer = nullptr;
    QString name;
    // Level 10 carries the full name. The buffer belongs to the API and is freed whenever one came
    // back, even on failure.
    if (NetUserGetInfo(nullptr, login.c_str(), 10, &buffer) == NERR_Success && buffer) {
        const auto* info = reinterpret_cast<const USER_INFO_10*>(buffer);
        if (info->usri10_full_name)
            name = QString::fromWCharArray(info->usri10_full_name).trimmed();
    }
    if (buffer)
        NetApiBufferFree(buffer);
    return name;
}

} // namespace auditsystem
