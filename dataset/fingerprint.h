#pragma once

#include "dataset_global.h"

#include "download.h"

#include <QString>

// What a history file states about its download beside the download itself, the figures its
// catalog entry shows without reading the samples; taken into the fingerprint so that changing
// one of them in the file is found.
struct DATASET_EXPORT StoredFacts
{
    int sampleCount = 0;
    qint64 firstTime = Download::kInvalidTime;
    qint64 lastTime = Download::kInvalidTime;
    int intervalSeconds = 0;
    QString verdict;                         // as stored ("OK", "ALARM")
    qint64 savedAt = Download::kInvalidTime; // UTC seconds when the file was written

    // The facts a save stores for this download, written at savedAt.
    static StoredFacts of(const Download& download, qint64 savedAt);
};

// The fingerprint of a stored download: SHA-256 (lower-case hexadecimal) over a canonical form of
// every record field, the marks, every sample (time, values; a value that could not be read is NaN,
// which is the sample's unreadable flag, hashed as one fixed NaN), the announced and unreadable counts,
// the download time and unit, the program version and the stored facts. It depends on values only,
// never on how the file stores them, so a file rewritten by the database (vacuumed) keeps it.
class DATASET_EXPORT Fingerprint
{
public:
    static QString of(const Download& download, const StoredFacts& facts);
};

// Whether a stored download is still what was saved.
enum class IntegrityState : quint8 {
    Intact,        // the fingerprint computed now is the one stored at save
    Modified,      // something the fingerprint covers was changed after the save
    NoFingerprint, // saved by a version that stored none: nothing to check against
    Unreadable,    // the file cannot be read as a history file
};

DATASET_EXPORT QString integrityStateText(IntegrityState state); // "intact", "modified", ...

struct DATASET_EXPORT HistoryIntegrity
{
    IntegrityState state = IntegrityState::Unreadable;
    QString fingerprint;                     // as stored in the file (empty when none)
    QString computed;                        // from the file's contents now
    qint64 savedAt = Download::kInvalidTime; // UTC seconds
};
