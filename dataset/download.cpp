#include "download.h"

#include "logdesk_version.h"
#include "recordfields_p.h"
#include "samplecodec_p.h"

#include <cmath>
#include <cstring>

namespace {

// Doubles compare bit for bit, so a round trip that changed a value in its last digit, or lost a
// NaN, is noticed.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

bool sameTime(const QDateTime& a, const QDateTime& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
}

bool sameColumn(const QVector<double>& a, const QVector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameBits(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

constexpr qint64 kJulianDay1970 = 2440588;

qint64 storable(qint64 t)
{
    // Outside the years 1 to 9999 a time is no logger's: kept as invalid, as a history file keeps it.
    return t >= samplecodec::kEarliestTime && t <= samplecodec::kLatestTime ? t : Download::kInvalidTime;
}

// The wall clock of a local date-time as seconds since 1970-01-01 00:00, as if it were UTC.
qint64 wallSeconds(const QDate& date, const QTime& time)
{
    return (date.toJulianDay() - kJulianDay1970) * 86400 + time.msecsSinceStartOfDay() / 1000;
}

// The wall clock a logger's date-time carries. The sample reader gives it as a Qt::UTC
// date-time (no zone lookup); the decoders' local date-times carry it in their fields.
qint64 wallClockOf(const QDateTime& t)
{
    if (t.timeSpec() == Qt::UTC)
        return t.isValid() ? t.toSecsSinceEpoch() : Download::kInvalidTime;
    const QDate date = t.date();
    const QTime time = t.time();
    // A local date-time in this PC's daylight-saving gap is invalid but keeps its fields.
    if (!date.isValid() || !time.isValid())
        return Download::kInvalidTime;
    return wallSeconds(date, time);
}

qint64 instantOf(const QDateTime& t, int clockOffset)
{
    const qint64 wall = wallClockOf(t);
    return wall == Download::kInvalidTime ? wall : storable(wall - clockOffset);
}

} // namespace

bool DownloadMark::operator==(const DownloadMark& other) const
{
    return time == other.time && sameBits(temperature, other.temperature)
        && sameBits(humidity, other.humidity);
}

bool sameDeviceParam(const DeviceParam& a, const DeviceParam& b)
{
#define SAME_EXACT(f) if (a.f != b.f) return false;
#define SAME_REAL(f) if (!sameBits(a.f, b.f)) return false;
#define SAME_TIME(f) if (!sameTime(a.f, b.f)) return false;
    DATASET_DEVICE_INT_FIELDS(SAME_EXACT)
    DATASET_DEVICE_REAL_FIELDS(SAME_REAL)
    DATASET_DEVICE_TIME_FIELDS(SAME_TIME)
    DATASET_DEVICE_TEXT_FIELDS(SAME_EXACT)
    return true;
}

bool sameDataParam(const DataParam& a, const DataParam& b)
{
    DATASET_DATA_INT_FIELDS(SAME_EXACT)
    DATASET_DATA_REAL_FIELDS(SAME_REAL)
    DATASET_DATA_TIME_FIELDS(SAME_TIME)
    return true;
#undef SAME_EXACT
#undef SAME_REAL
#undef SAME_TIME
}

Download Download::fromRecords(const DeviceParam& device, const DataParam& data, const DataStore& store,
                               int unreadableRows)
{
    Download d;
    d.device = device;
    d.data = data;
    const int n = int(qMin(store.times.size(), qMin(store.temperatures.size(), store.humidities.size())));
    d.times.resize(n);
    d.temperatures.resize(n);
    d.humidities.resize(n);
    d.clockOffsetSeconds = clockOffsetOf(device);
    for (int i = 0; i < n; ++i) {
        d.times[i] = instantOf(store.times.at(i), d.clockOffsetSeconds);
        d.temperatures[i] = store.temperatures.at(i);
        d.humidities[i] = store.humidities.at(i);
    }
    d.marks.reserve(int(store.marks.size()));
    for (const MarkRecord* mark : store.marks) {
        if (!mark)
            continue;
        DownloadMark m;
        m.time = instantOf(mark->time, d.clockOffsetSeconds);
        // The logger sends hundredths of a degree and tenths of %RH, which the decoder scales in
        // single precision (41.4 arrives as 41.400001525...): give back the values it sent.
        m.temperature = std::round(mark->temperature * 100.0) / 100.0;
        m.humidity = std::round(mark->humidity * 10.0) / 10.0;
        d.marks.append(m);
    }
    d.downloadUnit = device.downloadUnit == 0xFF ? device.unit : device.downloadUnit;
    const QDateTime now = QDateTime::currentDateTime();
    d.downloadedAt = now.toSecsSinceEpoch();
    d.utcOffsetSeconds = now.offsetFromUtc();
    d.programVersion = QStringLiteral(LOGDESK_VERSION);
    d.announcedCount = data.recordCount;
    d.unreadableRows = qMax(0, unreadableRows);
    return d;
}

int Download::clockOffsetOf(const DeviceParam& device)
{
    // The settings offer -11 to +12 hours; zones in use reach -12 and +14.
    const int hours = int(device.timeZone);
    return hours >= -12 && hours <= 14 ? hours * 3600 : 0;
}

int Download::sampleInterval() const
{
    if (data.interval > 0)
        return data.interval;
    return qMax(0, device.interval);
}

qint64 Download::firstTime() const
{
    for (qint64 t : times) {
        if (t != kInvalidTime)
            return t;
    }
    return kInvalidTime;
}

qint64 Download::lastTime() const
{
    for (int i = int(times.size()) - 1; i >= 0; --i) {
        if (times.at(i) != kInvalidTime)
            return times.at(i);
    }
    return kInvalidTime;
}

qint64 Download::toUtcSeconds(const QDateTime& time)
{
    if (!time.isValid())
        return kInvalidTime;
    return storable(time.toSecsSinceEpoch());
}

QDateTime Download::toUtcDateTime(qint64 utcSeconds)
{
    if (utcSeconds == kInvalidTime)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
}

bool Download::operator==(const Download& other) const
{
    return sameDeviceParam(device, other.device) && sameDataParam(data, other.data)
        && times == other.times && sameColumn(temperatures, other.temperatures)
        && sameColumn(humidities, other.humidities) && marks == other.marks
        && downloadUnit == other.downloadUnit && utcOffsetSeconds == other.utcOffsetSeconds
        && clockOffsetSeconds == other.clockOffsetSeconds
        && downloadedAt == other.downloadedAt && programVersion == other.programVersion
        && announcedCount == other.announcedCount && unreadableRows == other.unreadableRows
        && limitsKnown == other.limitsKnown;
}

bool Download::continues(const Download& earlier) const
{
    const int n = earlier.count();
    if (n == 0 || n > count() || earlier.device.serialNumber != device.serialNumber
        || earlier.times.size() != n || earlier.humidities.size() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (times.at(i) != earlier.times.at(i) || !sameBits(temperatures.at(i), earlier.temperatures.at(i))
            || !sameBits(humidities.at(i), earlier.humidities.at(i)))
            return false;
    }
    return true;
}
