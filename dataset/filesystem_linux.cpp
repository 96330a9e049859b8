/*
 * Carries out the history store's file operations on Linux through POSIX calls, passing every name
 * through QFile::encodeName so the bytes reach the system unchanged. A rename that must not
 * overwrite uses renameat2 and falls back to a hard link. The listings read a folder once and stat
 * each chosen entry relative to the open folder. Errors come back as strerror text, or as the raw
 * errno for fileops::replace.
 */
#include "filesystem_p.h"
#include "fileops.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filesystem {
namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

RenameResult renameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    // errno is copied at once, because the calls below would overwrite it.
    int code = errno;
    if (code == EEXIST)
        return RenameResult::TargetExists;
    // These codes mean the flag or the call is not supported here, not that the move failed; any
    // other error is reported without trying the link.
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP) {
        // A file system without the no-replace flag: a hard link fails just as well on an existing name.
        if (::link(src.constData(), dst.constData()) == 0) {
            ::unlink(src.constData());
            return RenameResult::Renamed;
        }
        code = errno;
        if (code == EEXIST)
            return RenameResult::TargetExists;
    }
    if (error)
        *error = systemError(code);
    return RenameResult::Failed;
}

bool syncFile(const QString& path, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    // The fsync error is taken before close, which could change errno.
    const bool ok = ::fsync(fd) == 0;
    if (!ok && error)
        *error = systemError(errno);
    ::close(fd);
    return ok;
}

bool syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool nameTaken(const QString& path)
{
    struct stat st;
    // lstat does not follow a final link, so a dangling link counts; any failure other than
    // ENOENT, such as EACCES, also counts, so a name that cannot be checked is treated as in use.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

namespace {

// A listed file's name and stamp, from what the folder's entry stats.
ListedFile listedFile(const QString& name, const struct stat& st)
{
    ListedFile f;
    f.name = name;
    f.stamp.size = qint64(st.st_size);
    // Seconds and nanoseconds join into one count: 2 s and 500 ns give 2000000500.
    f.stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    f.stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    f.stamp.id = quint64(st.st_ino);
    return f;
}

} // namespace

QList<ListedFile> listFiles(const QString& folder, const QString& suffix)
{
    QList<ListedFile> out;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return out;
    const QString dotSuffix = QLatin1Char('.') + suffix;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        // Skips hidden names and the entries . and .. alike.
        if (entry->d_name[0] == '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.endsWith(dotSuffix, Qt::CaseInsensitive))
            continue;
        struct stat st;
        // Flags 0 follows links, so a link to a regular file is listed with its target's stamp;
        // the stat is relative to the open folder, so no path is rebuilt.
        if (::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        out.append(listedFile(name, st));
    }
    ::closedir(dir);
    return out;
}

QList<ListedFile> listNamed(const QString& folder, const QString& prefix, const QString& suffix)
{
    QList<ListedFile> out;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return out;
    const QByteArray head = QFile::encodeName(prefix);
    const QByteArray tail = QFile::encodeName(suffix);
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name = QByteArray::fromRawData(entry->d_name, int(std::strlen(entry->d_name)));
        // The length check keeps prefix and suffix from overlapping: with prefix "ab" and suffix
        // "b", the name "ab" starts and ends right but is skipped. Bytes are compared, so the
        // match is case-sensitive.
        if (name.size() < head.size() + tail.size() || !name.startsWith(head) || !name.endsWith(tail))
            continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        out.append(listedFile(QFile::decodeName(name), st));
    }
    ::closedir(dir);
    return out;
}

} // namespace filesystem

namespace fileops {

bool replace(const QString& from, const QString& to, int* errnum)
{
    // rename replaces an existing target in one step; *errnum is left untouched on success.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errnum)
        *errnum = errno;
    return false;
}

bool nameFits(const QString& fileName)
{
    // Counts encoded bytes, not characters, against NAME_MAX, so a name of multibyte characters
    // reaches the limit with fewer characters.
    return QFile::encodeName(fileName).size() <= NAME_MAX;
}

void failWritesInsteadOfSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace fileops
