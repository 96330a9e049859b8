#pragma once

#include "dataset_global.h"

#include "download.h"
#include "fingerprint.h"
#include "summary.h"

#include <QList>
#include <QStringList>
#include <QString>

// What went wrong with a history file or folder. Each result also carries a sentence (errorText,
// English, for logs and the command line); views show their own translated words by kind.
enum class HistoryError : quint8 {
    None = 0,
    NoSamples,       // save: a download without samples is never stored
    FolderUnusable,  // save: the folder is missing and cannot be made, or is not a folder
    WriteFailed,     // save: the file could not be written (disk full, no permission); nothing was left behind
    NotFound,        // open/remove: no such file
    NotAFile,        // open/remove: a folder, device or link, never touched
    NotHistoryFile,  // open/remove: not a history file (not SQLite, or SQLite of another program)
    Damaged,         // open: a history file that cannot be read completely
    NewerVersion,    // open: a history file of a newer program
    RemoveFailed,    // remove: the file could not be deleted
    AuditFailed,     // save/remove: the audit trail of the folder cannot be written, so nothing was done
    DriverMissing,   // all: the SQLite driver of Qt is not installed, so no history file can be read or saved
};

struct DATASET_EXPORT HistoryOpenResult
{
    bool ok = false;
    HistoryError error = HistoryError::None;
    QString errorText;
    Download download;
    HistoryIntegrity integrity; // whether the file still holds what was saved
};

// One sample as stored (UTC seconds or Download::kInvalidTime, degrees Celsius, %RH).
struct DATASET_EXPORT HistorySample
{
    qint64 time = Download::kInvalidTime;
    double temperature = 0;
    double humidity = 0;
};

// One history file as the history list shows it, read without loading its samples.
struct DATASET_EXPORT HistoryEntry
{
    QString filePath;          // absolute
    QString fileName;
    bool readable = false;     // false: the fields below are empty and error says why
    HistoryError error = HistoryError::None;
    QString errorText;

    int model = 0;
    int deviceId = 0;
    QString serialNumber;
    QString description;
    qint64 firstTime = Download::kInvalidTime; // UTC seconds
    qint64 lastTime = Download::kInvalidTime;
    qint64 downloadedAt = Download::kInvalidTime;
    // The PC's offset from UTC at the download and the logger's clock offset (kNoClockOffset in
    // files of format 1), which give the offset the recording's times are shown at.
    int utcOffsetSeconds = 0;
    int clockOffsetSeconds = Download::kNoClockOffset;
    int count = 0;
    int intervalSeconds = 0;
    quint8 downloadUnit = 0;
    Verdict verdict = Verdict::Ok;
    int formatVersion = 0;
    QString fingerprint;       // as stored at save (empty for files saved without one)
    qint64 savedAt = Download::kInvalidTime;
    // Whether the file still holds what was saved, as found when the catalog last read the file in
    // full (it keeps the state while the file is unchanged).
    bool integrityChecked = false;
    IntegrityState integrity = IntegrityState::Unreadable;
    // The recording's first and last samples, read from the first and last sample blocks alone;
    // time kInvalidTime when they cannot be read.
    HistorySample firstSample;
    HistorySample lastSample;

    // The offset the recording's times are shown at, as its download shows them (RecordedClock::of).
    int recordedOffset() const { return Download::recordedOffsetOf(clockOffsetSeconds, utcOffsetSeconds); }
};

struct DATASET_EXPORT HistorySaveResult
{
    bool ok = false;
    HistoryError error = HistoryError::None;
    QString errorText;
    QString filePath;          // the new file (absolute)
    HistoryEntry entry;        // the new file as the catalog lists it (fileName empty if it could not be read back)
    QString fingerprint;       // of the new file
    qint64 savedAt = Download::kInvalidTime; // UTC seconds, as stored with the fingerprint
    bool replacedOlder = false;
    QStringList replacedPaths; // older downloads of the same recording that the new one replaced
};

struct DATASET_EXPORT HistoryRemoveResult
{
    bool ok = false;
    HistoryError error = HistoryError::None;
    QString errorText;
};

// The history of downloads: one SQLite file of suffix "d" per download in a folder the caller chooses.
// Every call opens and closes its own database connection; nothing is kept between calls.
class DATASET_EXPORT HistoryStore
{
public:
    static constexpr int kFormatVersion = 2;
    static QString suffix() { return QStringLiteral("d"); }

    // Writes the download into a new file of the folder (made if missing): one transaction into a
    // temporary file of the same folder, renamed into place when complete, with its fingerprint. An
    // older download of the same recording (its samples exactly the first samples of this one,
    // Download::continues) is removed afterwards and reported; any other file stays. The save and
    // each replacement are entered in the folder's audit trail; when the trail cannot be written
    // nothing is stored.
    static HistorySaveResult save(const Download& download, const QString& folder);

    // Reads a whole history file. A file that is not one, is damaged or comes from a newer program
    // gives an error and an empty download, never a crash.
    static HistoryOpenResult open(const QString& path);

    // Every file of suffix "d" (any case) directly in the folder, sorted by first sample time (then by
    // name); unreadable files are listed too, with their error, after the readable ones. A missing
    // folder gives an empty list. Read through the folder's HistoryIndex: only files changed since
    // the last catalog are read (and verified in full).
    static QList<HistoryEntry> catalog(const QString& folder);
    // The catalog's order: readable files first, by first sample time, then by file name.
    static bool listsBefore(const HistoryEntry& a, const HistoryEntry& b);

    enum class RemoveScope {
        HistoryFilesOnly, // a file of another kind that ends in ".d" is refused (NotHistoryFile)
        AnyListedFile,    // what the catalog listed as unreadable goes too, as the user chose it there
    };
    // Deletes one history file, with its entry in the audit trail of the file's folder: a regular
    // file of suffix "d" that is one, damaged or not. Links and folders are refused (NotAFile) and
    // left alone.
    static HistoryRemoveResult remove(const QString& path, RemoveScope scope = RemoveScope::HistoryFilesOnly);

    // Reads the whole file and compares its fingerprint now with the one stored at save.
    static HistoryIntegrity verify(const QString& path);

    // The file name a download gets (before any "-2", "-3" added to keep names unique): device ID,
    // serial number and download time in local time, every character outside [A-Za-z0-9_-] replaced.
    static QString fileNameFor(const Download& download);
};
