#include "exportfile.h"

#include "report_log.h"

#include <fileops.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The file a path names once every link on the way is followed, one at a time (a relative one
// from its own folder), whether that file exists yet or not. Empty for a loop of links.
QString followLinks(const QString& path)
{
    constexpr int kMaxLinks = 40;
    QString p = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(p);
        if (!info.isSymLink())
            return p;
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            return p;
        p = next;
    }
    return QString();
}

// Writers fill a file of this short name beside the target, so that a target of the longest
// name the file system allows can still be written.
QString temporaryPattern(const QString& folder)
{
    return folder + QLatin1String("/.logdesk-XXXXXX.tmp");
}

} // namespace

ExportFile::ExportFile(const QString& path) : m_path(path)
{
}

ExportFile::~ExportFile()
{
    if (!m_done)
        discard();
}

QString ExportFile::describeError(int errnum, const QString& path)
{
    const QString where = nativePath(path);
    switch (errnum) {
    case EACCES:
    case EPERM:
        return tr("You have no permission to write to %1.").arg(where);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return tr("There is not enough space on the disk to write %1.").arg(where);
    case EFBIG:
        return tr("The file %1 would be larger than the disk or the system allows.").arg(where);
    case EROFS:
        return tr("%1 is on a read-only disk.").arg(where);
    case EISDIR:
        return tr("%1 is a folder. Choose a file name.").arg(where);
    case ENOENT:
    case ENOTDIR:
        return tr("The folder of %1 does not exist.").arg(where);
    case ENAMETOOLONG:
        return tr("The name %1 is too long.").arg(where);
    case ELOOP:
        return tr("The links of %1 lead round in a circle.").arg(where);
    case 0:
        return tr("%1 could not be written.").arg(where);
    default:
        return tr("%1 could not be written: %2.").arg(where, QString::fromLocal8Bit(std::strerror(errnum)));
    }
}

QString ExportFile::finalPath(const QString& path)
{
    const QFileInfo given(path);
    if (path.isEmpty() || (given.exists() && !given.isFile()))
        return QString();
    const QString target = followLinks(given.absoluteFilePath());
    const QFileInfo info(target);
    // The folder's own links count too: two ways to one folder are one folder.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? target : QDir(folder).filePath(info.fileName());
}

bool ExportFile::fail(int errnum, const QString& path)
{
    // A folder that is there but takes no new files (a system folder such as /proc) answers
    // as if it were missing.
    if ((errnum == ENOENT || errnum == ENOTDIR) && QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        setError(tr("No file can be made in the folder of %1.").arg(nativePath(path)));
        return false;
    }
    setError(describeError(errnum, path));
    return false;
}

void ExportFile::setWriteError(int errnum)
{
    setError(describeError(errnum, m_path));
}

void ExportFile::setError(const QString& message)
{
    if (m_error.isEmpty()) {
        m_error = message;
        qCDebug(lcReport).noquote() << "ExportFile::setError" << message;
    }
}

bool ExportFile::resolveTarget()
{
    if (m_path.isEmpty()) {
        setError(tr("No file name was given."));
        return false;
    }
    const QFileInfo given(m_path);
    if (given.isDir())
        return fail(EISDIR, m_path);
    // A device or a pipe (standard output among them, through its links) is written as it is.
    m_inPlace = given.exists() && !given.isFile();
    if (m_inPlace) {
        m_target = given.absoluteFilePath();
        return true;
    }
    // Writing through links replaces the file at the end of them and leaves every link as it is.
    m_target = followLinks(given.absoluteFilePath());
    if (m_target.isEmpty())
        return fail(ELOOP, m_path);
    const QFileInfo info(m_target);
    // A file its owner made read-only is not replaced behind their back.
    if (info.isFile() && !info.isWritable())
        return fail(EACCES, m_path);
    if (!QFileInfo(info.absolutePath()).isDir())
        return fail(ENOENT, m_path);
    if (!fileops::nameFits(info.fileName()))
        return fail(ENAMETOOLONG, m_path);
    return true;
}

bool ExportFile::open()
{
    if (!resolveTarget())
        return false;
    if (m_inPlace) {
        m_direct = std::make_unique<QFile>(m_target);
        errno = 0;
        if (!m_direct->open(QIODevice::WriteOnly))
            return fail(errno, m_path);
        qCDebug(lcReport).noquote() << "ExportFile::open in place" << m_target;
        return true;
    }
    const QFileInfo info(m_target);
    m_temp = std::make_unique<QTemporaryFile>(temporaryPattern(info.absolutePath()));
    errno = 0;
    if (!m_temp->open()) {
        const int err = errno;
        m_temp.reset();
        return fail(err, m_path);
    }
    qCDebug(lcReport).noquote() << "ExportFile::open" << m_temp->fileName();
    return true;
}

bool ExportFile::openNamed()
{
    m_named = true;
    if (!resolveTarget())
        return false;
    QString pattern;
    if (m_inPlace) {
        pattern = QDir::tempPath() + QLatin1String("/logdesk-export.XXXXXX");
    } else {
        const QFileInfo info(m_target);
        pattern = temporaryPattern(info.absolutePath());
    }
    m_temp = std::make_unique<QTemporaryFile>(pattern);
    errno = 0;
    if (!m_temp->open()) {
        const int err = errno;
        m_temp.reset();
        return fail(err, m_inPlace ? QDir::tempPath() : m_path);
    }
    m_temp->close();
    // Checked now, so a target that cannot be written costs no export. Not by opening it:
    // a pipe would see its writer come and go.
    if (m_inPlace && !QFileInfo(m_target).isWritable())
        return fail(EACCES, m_path);
    qCDebug(lcReport).noquote() << "ExportFile::openNamed" << m_temp->fileName();
    return true;
}

QIODevice* ExportFile::device() const
{
    if (m_direct)
        return m_direct.get();
    return m_temp.get();
}

QString ExportFile::writePath() const
{
    return m_temp ? m_temp->fileName() : QString();
}

QString ExportFile::scratchFolder() const
{
    if (m_inPlace)
        return QDir::tempPath();
    return QFileInfo(m_target).absolutePath();
}

bool ExportFile::commit()
{
    if (!m_error.isEmpty()) {
        discard();
        return false;
    }
    if (m_direct && !m_named) {
        errno = 0;
        const bool flushed = m_direct->flush();
        const int err = errno;
        m_direct->close();
        m_done = true;
        if (!flushed || m_direct->error() != QFileDevice::NoError) {
            if (err == 0)
                setError(tr("%1 could not be written: %2.").arg(nativePath(m_path), m_direct->errorString()));
            return fail(err, m_path);
        }
        return true;
    }
    if (!m_temp) {
        setError(describeError(0, m_path));
        return false;
    }
    if (m_temp->isOpen()) {
        errno = 0;
        const bool flushed = m_temp->flush();
        const int err = errno;
        m_temp->close();
        if (!flushed || m_temp->error() != QFileDevice::NoError) {
            if (err == 0)
                setError(tr("%1 could not be written: %2.").arg(nativePath(m_path), m_temp->errorString()));
            fail(err, m_path);
            discard();
            return false;
        }
    }

    if (m_inPlace) {
        // A device or pipe: copy what was written into it, without replacing it.
        QFile from(m_temp->fileName());
        QFile to(m_target);
        errno = 0;
        if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly)) {
            fail(errno, m_path);
            discard();
            return false;
        }
        QByteArray chunk;
        while (!(chunk = from.read(kCopyChunk)).isEmpty()) {
            errno = 0;
            if (to.write(chunk) != chunk.size() || !to.flush()) {
                fail(errno, m_path);
                discard();
                return false;
            }
        }
        to.close();
        discard();
        m_done = true;
        return true;
    }

    const QString temp = m_temp->fileName();
    // The export gets the rights of the file it replaces, or those of a new file.
    const QFileInfo old(m_target);
    QFile::setPermissions(temp, old.exists() ? old.permissions()
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    int err = 0;
    if (!fileops::replace(temp, m_target, &err)) {
        fail(err, m_path);
        discard();
        return false;
    }
    m_temp->setAutoRemove(false);
    m_temp.reset();
    m_done = true;
    qCDebug(lcReport).noquote() << "ExportFile::commit" << m_target;
    return true;
}

void ExportFile::discard()
{
    if (m_temp) {
        m_temp->close();
        m_temp->remove();
        m_temp.reset();
    }
    if (m_direct) {
        m_direct->close();
        m_direct.reset();
    }
    m_done = true;
}
