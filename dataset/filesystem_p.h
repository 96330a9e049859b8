#pragma once

#include <QList>
#include <QString>

// File operations the history store needs beyond Qt's, one file per platform.
namespace filesystem {

enum class RenameResult {
    Renamed,
    TargetExists, // anything at the target, a dangling link included: never replaced
    Failed,
};

// Moves a file to a name that must not exist yet, atomically where the system allows it.
RenameResult renameNoReplace(const QString& from, const QString& to, QString* error);

// Flushes a file's or a folder's contents to the disk; false when that failed.
bool syncFile(const QString& path, QString* error);
bool syncFolder(const QString& path);

// Whether anything at all (a dangling link included) has this name.
bool nameTaken(const QString& path);

// What tells one version of a file from another without reading it. A file written again, or
// replaced by another one under its name, differs in at least one of these.
struct FileStamp
{
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since 1970, as fine as the file system keeps them
    qint64 changed = 0;  // the metadata change time (Linux) or the creation time (Windows), likewise
    quint64 id = 0;      // the file's identity on its volume where the platform has one

    bool operator==(const FileStamp& o) const
    {
        return size == o.size && modified == o.modified && changed == o.changed && id == o.id;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

struct ListedFile
{
    QString name;
    FileStamp stamp;
};

// The regular files directly in a folder (links followed, hidden names skipped) whose suffix is
// this one in any case, each with its stamp, from one pass over the folder.
QList<ListedFile> listFiles(const QString& folder, const QString& suffix);

// The regular files directly in a folder (links not followed, hidden names included) whose names
// begin with prefix and end with suffix, each with its stamp; the names are matched before anything
// else is asked of the system, so a large folder costs one pass over its names.
QList<ListedFile> listNamed(const QString& folder, const QString& prefix, const QString& suffix);

} // namespace filesystem
