/*
 * Turns a logger's settings and optional store information into a LoggerStatus: what it is doing,
 * how many samples it holds, and how its clock stands against the PC's. Logger times arrive as
 * wall-clock fields, and wallClock strips their zone so that comparisons and the UTC conversion
 * work on the fields alone.
 */
#include "loggerstatus.h"

#include <records.h>

namespace {

constexpr quint8 kStartAppointment = 2;
constexpr quint8 kStartKey = 3;
constexpr quint8 kStoppedFull = 2; // the stop reason of the store information

// The fields of a logger's time, without the zone the record reader gave them.
QDateTime wallClock(const QDateTime& t)
{
    if (!t.isValid())
        return QDateTime();
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

} // namespace

// Example: logger fields 10:00 in a zone of +28800 seconds give 02:00 UTC. An invalid input stays
// invalid.
QDateTime LoggerStatus::loggerTimeToUtc(const QDateTime& loggerTime, int utcOffsetSeconds)
{
    const QDateTime wall = wallClock(loggerTime);
    return wall.isValid() ? wall.addSecs(-utcOffsetSeconds) : QDateTime();
}

bool LoggerStatus::isArmed(const DeviceParam& device)
{
    return device.recording != 0;
}

LoggerStatus LoggerStatus::from(const DeviceParam& device, const DataParam* store, const QDateTime& pcNowUtc,
                                int pcUtcOffsetSeconds)
{
    LoggerStatus s;
    s.intervalSeconds = device.interval;
    // timeZone counts whole hours, so 8 gives 28800 seconds.
    s.utcOffsetSeconds = int(device.timeZone) * 3600;

    if (store) {
        s.storeKnown = true;
        // The 16-bit count stops at 65535; the 32-bit word goes on counting.
        s.samplesStored = qMax<quint32>(store->storeWord, store->recordCount);
        s.memoryFull = store->storeByte1 == kStoppedFull;
    }

    const QDateTime loggerNow = wallClock(device.deviceTime);
    if (loggerNow.isValid() && pcNowUtc.isValid()) {
        s.clockKnown = true;
        // secsTo runs from the PC's instant to the logger's, which gives logger minus PC. A logger
        // showing 10:05 while the PC reads 10:00 in the same zone gives +300.
        s.clockAheadSeconds = pcNowUtc.secsTo(loggerTimeToUtc(device.deviceTime, s.utcOffsetSeconds));
        s.zoneDiffers = s.utcOffsetSeconds != pcUtcOffsetSeconds;
    }

    const bool nothingStored = s.storeKnown && s.samplesStored == 0;
    const QDateTime appointed = wallClock(device.appointTime);
    s.armed = isArmed(device);
    if (s.armed) {
        // An appointed start counts only while it is still ahead on the logger's own clock and
        // nothing is stored yet, or the store was not read. Once that time has passed, or samples
        // are present, the logger is taken as recording.
        if (device.startMode == kStartAppointment && appointed.isValid() && loggerNow.isValid() && appointed > loggerNow
            && (nothingStored || !s.storeKnown)) {
            s.activity = LoggerActivity::WaitingForTime;
            s.startsAt = appointed;
        } else if (device.startMode == kStartKey && nothingStored) {
            s.activity = LoggerActivity::WaitingForKey;
        } else {
            s.activity = LoggerActivity::Recording;
            if (store && s.samplesStored > 0)
                s.since = wallClock(store->startTime);
        }
    } else {
        // Stopped with key start: the key starts the next recording.
        s.activity = device.startMode == kStartKey ? LoggerActivity::WaitingForKey : LoggerActivity::Stopped;
    }
    return s;
}
