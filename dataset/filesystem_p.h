#pragma once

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

} // namespace filesystem
