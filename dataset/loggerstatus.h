#pragma once

#include "dataset_global.h"

#include <QDateTime>

class DataParam;
class DeviceParam;

// What a connected logger is doing, in the terms a person asks about.
enum class LoggerActivity : quint8 {
    Recording,      // taking samples
    WaitingForTime, // recording is armed and begins at the appointed time
    WaitingForKey,  // a press of the logger's key starts recording
    Stopped,
};

// The connected logger's state as its settings and store information tell it, and its clock
// against this PC's. Times of the logger are its own wall-clock times (Qt::UTC used as "no zone"),
// as it shows them, in its fixed zone utcOffsetSeconds.
struct DATASET_EXPORT LoggerStatus
{
    // A clock off by more than this, or in another zone, deserves a warning.
    static constexpr qint64 kClockToleranceSeconds = 180;

    LoggerActivity activity = LoggerActivity::Stopped;
    // Recording, or armed and waiting for its start (time or key): the logger's recording flag.
    // Stop then ends the recording or cancels the start, and the settings can be written only
    // once it is stopped.
    bool armed = false;
    QDateTime since;        // Recording: the first stored sample; invalid when none is stored yet
    QDateTime startsAt;     // WaitingForTime: the appointed start
    int intervalSeconds = 0;
    int utcOffsetSeconds = 0; // the logger's zone

    bool storeKnown = false;  // the store information was read
    quint32 samplesStored = 0;
    bool memoryFull = false;  // the logger reported that it stopped because its memory is full

    bool clockKnown = false;
    qint64 clockAheadSeconds = 0; // logger minus PC; negative: behind
    bool zoneDiffers = false;     // the logger's zone is not this PC's
    bool clockWarning() const
    {
        return clockKnown && (zoneDiffers || qAbs(clockAheadSeconds) > kClockToleranceSeconds);
    }

    // device: the settings as just read; store: the store information read with them, or null
    // when it was not; pcNowUtc: when they were read, by this PC's clock; pcUtcOffsetSeconds:
    // this PC's zone then.
    static LoggerStatus from(const DeviceParam& device, const DataParam* store, const QDateTime& pcNowUtc,
                             int pcUtcOffsetSeconds);
    static bool isArmed(const DeviceParam& device);
    // A wall-clock time of the logger (its fields as read) as a UTC instant, given its zone.
    static QDateTime loggerTimeToUtc(const QDateTime& loggerTime, int utcOffsetSeconds);
};
