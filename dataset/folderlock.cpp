#include "folderlock.h"

#include "dataset_log.h"

#include <QDir>
#include <QLockFile>

namespace {

// A holder on another machine (a shared folder) cannot be asked whether it still runs: its lock
// counts as left behind after this long. Far longer than any step taken under it.
constexpr int kStaleMs = 10 * 60 * 1000;

} // namespace

FolderLock::FolderLock(const QString& folder) : m_folder(folder)
{
}

FolderLock::~FolderLock() = default;

QString FolderLock::fileName()
{
    return QStringLiteral(".logdesk-lock");
}

bool FolderLock::lock(int waitMs)
{
    if (isLocked())
        return true;
    m_error.clear();
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(fileName()));
    m_lock->setStaleLockTime(kStaleMs);
    if (m_lock->tryLock(waitMs))
        return true;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        m_error = QStringLiteral("Another program kept the folder %1 busy for %2 s.")
                      .arg(QDir::toNativeSeparators(m_folder))
                      .arg(waitMs / 1000);
        break;
    case QLockFile::PermissionError:
        m_error = QStringLiteral("No file can be made in the folder %1.").arg(QDir::toNativeSeparators(m_folder));
        break;
    default:
        m_error = QStringLiteral("The folder %1 cannot be locked.").arg(QDir::toNativeSeparators(m_folder));
        break;
    }
    qCDebug(lcDataset).noquote() << "FolderLock::lock" << m_error;
    m_lock.reset();
    return false;
}

void FolderLock::unlock()
{
    m_lock.reset(); // QLockFile unlocks on destruction
}

bool FolderLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}
