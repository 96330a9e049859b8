#pragma once

#include "report_global.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class QFile;
class QIODevice;
class QTemporaryFile;

// The file an export writes, never left half-written. The writer fills a temporary file in the
// target's own folder and commit() renames it over the target, so a failed or cancelled export
// leaves the old file (or none) behind. A target that exists and is not a regular file (a
// device, a pipe) is written in place and never renamed over. Until commit() the temporary
// file is removed on destruction.
class REPORT_EXPORT ExportFile
{
    Q_DECLARE_TR_FUNCTIONS(ExportFile)
public:
    explicit ExportFile(const QString& path);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // For writers that stream into a device. False, with errorString(), when the target
    // cannot be written.
    bool open();
    QIODevice* device() const;

    // For writers that open a file by name themselves: an empty file to fill, closed. For a
    // target written in place it lies in the system's temporary folder and commit() copies it.
    bool openNamed();
    QString writePath() const;
    // A folder on the target's disk for the writer's own scratch files.
    QString scratchFolder() const;

    // Puts the written file in place. False, with errorString(), when that failed; the
    // target is then untouched (unless it is written in place).
    bool commit();
    // Drops what was written.
    void discard();

    // Records why writing failed, from the system's error number (errno); 0 when unknown.
    void setWriteError(int errnum);
    void setError(const QString& message);
    QString errorString() const { return m_error; }

    QString path() const { return m_path; }
    bool writesInPlace() const { return m_inPlace; }

    // The file a target names in the end (links followed), to tell whether two targets, or a
    // target and a source, are one file. Empty for a target written in place (a device, a pipe).
    static QString finalPath(const QString& path);

    // A plain sentence for a system error number met while writing path.
    static QString describeError(int errnum, const QString& path);

private:
    bool resolveTarget();
    bool fail(int errnum, const QString& path);

    QString m_path;   // as given
    QString m_target; // symbolic links followed
    QString m_error;
    bool m_inPlace = false;
    bool m_named = false;
    bool m_done = false;
    std::unique_ptr<QTemporaryFile> m_temp;
    std::unique_ptr<QFile> m_direct;
};
