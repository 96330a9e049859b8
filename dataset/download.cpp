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

// Local date-times to UTC seconds, a day at a time. Converting each through the system's zone rules
// costs microseconds (without TZ set, the C library rereads the zone file every time), which a
// million samples turn into seconds. On a day without a change of offset every wall-clock second is
// one instant at the same offset, so one conversion serves the whole day; days with a change, and
// anything unusual, take the general conversion sample by sample.
class LocalToUtc
{
public:
    qint64 convert(const QDateTime& t)
    {
        if (!t.isValid())
            return Download::kInvalidTime;
        const QTime time = t.time();
        if (t.timeSpec() != Qt::LocalTime || time.msec() != 0)
            return storable(t.toSecsSinceEpoch());
        const QDate date = t.date();
        if (date.toJulianDay() != m_day) {
            m_day = date.toJulianDay();
            m_plain = plainDay(date, &m_offset);
        }
        if (!m_plain)
            return storable(t.toSecsSinceEpoch());
        return storable(wallSeconds(date, time) - m_offset);
    }

private:
    // The offset is the same at the day's first and last second and one second beyond either end,
    // and both ends convert back to the wall clock they came from.
    static bool plainDay(const QDate& date, qint64* offset)
    {
        const QDateTime first(date, QTime(0, 0), Qt::LocalTime);
        const QDateTime last(date, QTime(23, 59, 59), Qt::LocalTime);
        if (!first.isValid() || !last.isValid())
            return false;
        const qint64 a = first.toSecsSinceEpoch();
        const qint64 b = last.toSecsSinceEpoch();
        const int off = first.offsetFromUtc();
        if (last.offsetFromUtc() != off || a + off != wallSeconds(date, QTime(0, 0))
            || b + off != wallSeconds(date, QTime(23, 59, 59))
            || QDateTime::fromSecsSinceEpoch(a - 1, Qt::LocalTime).offsetFromUtc() != off
            || QDateTime::fromSecsSinceEpoch(b + 1, Qt::LocalTime).offsetFromUtc() != off)
            return false;
        *offset = off;
        return true;
    }

    qint64 m_day = std::numeric_limits<qint64>::min();
    bool m_plain = false;
    qint64 m_offset = 0;
};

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
    LocalToUtc toUtc;
    for (int i = 0; i < n; ++i) {
        d.times[i] = toUtc.convert(store.times.at(i));
        d.temperatures[i] = store.temperatures.at(i);
        d.humidities[i] = store.humidities.at(i);
    }
    d.marks.reserve(int(store.marks.size()));
    for (const MarkRecord* mark : store.marks) {
        if (!mark)
            continue;
        DownloadMark m;
        m.time = toUtcSeconds(mark->time);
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

QDateTime Download::toLocalDateTime(qint64 utcSeconds)
{
    if (utcSeconds == kInvalidTime)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime);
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
