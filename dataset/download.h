#pragma once

#include "dataset_global.h"

#include "records.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <limits>

// One marked point of a download. Times as in Download::times.
struct DATASET_EXPORT DownloadMark
{
    qint64 time = 0;        // UTC seconds, or Download::kInvalidTime
    double temperature = 0; // degrees Celsius
    double humidity = 0;    // %RH

    bool operator==(const DownloadMark& other) const;
    bool operator!=(const DownloadMark& other) const { return !(*this == other); }
};

// One download as a value: the logger's settings and store information as read, the samples as
// three parallel columns, the marks, and what is known about the download itself. Temperatures are
// always degrees Celsius and humidities %RH; downloadUnit only says how to show them.
//
// Sample times are UTC instants in whole seconds since 1970-01-01. The logger's clock keeps one
// offset from UTC (its time-zone setting, no daylight saving): the instant of a sample is the wall
// clock the logger wrote minus that offset, whatever this PC's zone, and its shown time is the
// instant plus that offset again (recordedOffset). A time the logger's file did not give as a valid
// date-time (or one outside the years 1 to 9999) stays kInvalidTime and its sample still counts.
class DATASET_EXPORT Download
{
public:
    static constexpr qint64 kInvalidTime = std::numeric_limits<qint64>::min();
    static constexpr int kNoClockOffset = std::numeric_limits<int>::min();

    DeviceParam device;           // settings read with the download
    DataParam data;               // store and alarm information read with the download

    QVector<qint64> times;        // UTC seconds or kInvalidTime; parallel to the two below
    QVector<double> temperatures; // degrees Celsius
    QVector<double> humidities;   // %RH (model 3 measures none; the import still gives a column)
    QVector<DownloadMark> marks;

    quint8 downloadUnit = 0;      // the logger's unit at the start of the download: 0 Celsius, 1 Fahrenheit
    int utcOffsetSeconds = 0;     // the PC's offset from UTC when the download ended
    // The offset from UTC the logger's clock kept (its time-zone setting read with the download).
    // kNoClockOffset for a download stored before the offset was kept: its instants were read as
    // the PC's local time then, so it is shown at the PC's offset of that time (recordedOffset).
    int clockOffsetSeconds = kNoClockOffset;
    qint64 downloadedAt = kInvalidTime; // UTC seconds when the download ended
    QString programVersion;       // the program that made the download, e.g. "2.00"
    int announcedCount = 0;       // samples the logger announced (DataParam::recordCount)
    int unreadableRows = 0;       // rows of the logger's file that could not be read at all
    // The settings and the recording's alarm information were read with the download, so the
    // recording can be judged. Only a stored download is ever kept, and one is stored only then.
    bool limitsKnown = true;

    // The download as it stands after Loglink's ReadStoreDataCompleted: copies of the records,
    // the samples converted to the compact columns (the store's wall-clock times minus the
    // logger's offset, device.timeZone), the time of the call as download time, this program's
    // version and the PC's current UTC offset. downloadUnit is the device's downloadUnit, or its
    // unit while that is still unknown (0xFF).
    static Download fromRecords(const DeviceParam& device, const DataParam& data, const DataStore& store,
                                int unreadableRows = 0);

    int count() const { return int(temperatures.size()); }
    bool isEmpty() const { return temperatures.isEmpty(); }
    bool hasHumidity() const { return device.model != 3; }
    // Fewer samples arrived than the logger announced.
    bool isPartial() const { return count() < announcedCount; }

    // The sample interval in seconds: the store information's when it gives one, else the settings'.
    int sampleInterval() const;

    // First and last valid sample time (kInvalidTime when none is valid). Samples are in the
    // logger's order; these are the times of the first and the last sample with a valid time.
    qint64 firstTime() const;
    qint64 lastTime() const;

    // The offset the samples are shown at: the logger's clock offset, or for a download stored
    // before it was kept the PC's offset at the download (as such a file was always read).
    int recordedOffset() const { return recordedOffsetOf(clockOffsetSeconds, utcOffsetSeconds); }
    // The one rule for that offset, also applied to a History entry that holds only the two offsets.
    static int recordedOffsetOf(int clockOffsetSeconds, int pcOffsetAtDownload)
    {
        return clockOffsetSeconds == kNoClockOffset ? pcOffsetAtDownload : clockOffsetSeconds;
    }
    // The logger's offset from its time-zone setting in whole hours; 0 outside any zone's range.
    static int clockOffsetOf(const DeviceParam& device);

    // UTC seconds <-> date-time. A null or invalid date-time gives kInvalidTime and back. Sample
    // times are shown through RecordedClock, never in this PC's zone.
    static qint64 toUtcSeconds(const QDateTime& time);
    static QDateTime toUtcDateTime(qint64 utcSeconds);

    // This download begins with every sample of the earlier one (times and values, bit for bit) and
    // comes from the same logger: a later download of the same recording, so it may replace it.
    bool continues(const Download& earlier) const;

    // Every stored field compared, the records included (doubles bit for bit, NaN equals NaN).
    bool operator==(const Download& other) const;
    bool operator!=(const Download& other) const { return !(*this == other); }
};

// Helpers that compare the logger's records field by field (QDateTime by instant and validity).
DATASET_EXPORT bool sameDeviceParam(const DeviceParam& a, const DeviceParam& b);
DATASET_EXPORT bool sameDataParam(const DataParam& a, const DataParam& b);
