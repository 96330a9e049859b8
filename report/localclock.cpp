/*
 * Turns UTC instants into local wall-clock text and spreadsheet day numbers. isoText, plainText
 * and serialDay each ask offsetAt for the zone's offset. offsetAt keeps that offset together with
 * the UTC stretch it holds for, so a run of samples in time order costs one zone lookup per
 * transition. The shifted seconds then go through putLocal and civilFromDays, which use plain
 * integer arithmetic and no QDateTime. Because every lookup may change the cache, these methods
 * are not const; describe reads the zone directly and leaves the cache alone.
 */
#include "localclock.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// Days from 1899-12-30, the spreadsheet's day 0, to 1970-01-01.
constexpr double kSerialDayOfEpoch = 25569.0;

// Division that rounds toward minus infinity, so times before 1970 land in the right day:
// floorDiv(-1, 86400) is -1, where plain division gives 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Civil date of a day count from 1970-01-01 (proleptic Gregorian).
void civilFromDays(qint64 z, int& y, int& m, int& d)
{
    // Shifts the count so that years start on 1 March, which puts the leap day at the end of a
    // year. era counts whole 400-year cycles of 146097 days, and the year is moved on by one for
    // January and February.
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

char* put2(char* p, int v)
{
    *p++ = char('0' + v / 10);
    *p++ = char('0' + v % 10);
    return p;
}

// "yyyy-MM-dd?HH:mm:ss" into p (19 characters); returns the end.
char* putLocal(char* p, qint64 localSeconds, char separator)
{
    // Splits local seconds into a day count and the seconds of that day. For -1 this gives day -1
    // and 86399 seconds, printed as 1969-12-31 23:59:59.
    const qint64 days = floorDiv(localSeconds, kSecondsPerDay);
    const int secs = int(localSeconds - days * kSecondsPerDay);
    int y, m, d;
    civilFromDays(days, y, m, d);
    // Only four digits fit the fixed width, so a year outside 0 to 9999 prints as 0000.
    if (y < 0 || y > 9999)
        y = 0;
    *p++ = char('0' + y / 1000);
    *p++ = char('0' + y / 100 % 10);
    p = put2(p, y % 100);
    *p++ = '-';
    p = put2(p, m);
    *p++ = '-';
    p = put2(p, d);
    *p++ = separator;
    p = put2(p, secs / 3600);
    *p++ = ':';
    p = put2(p, secs / 60 % 60);
    *p++ = ':';
    p = put2(p, secs % 60);
    return p;
}

} // namespace

LocalClock::LocalClock() : m_zone(QTimeZone::systemTimeZone())
{
}

LocalClock::LocalClock(const QTimeZone& zone) : m_zone(zone)
{
}

int LocalClock::offsetAt(qint64 utcSeconds)
{
    // The first range, [1, 0), is empty, so the first call always looks the offset up. A time
    // before m_from, as with samples out of order, looks it up again and moves the range.
    if (utcSeconds >= m_from && utcSeconds < m_to)
        return m_offset;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    if (!m_zone.isValid()) {
        // No zone data at all: Qt's own local time is the best there is, one sample at a time.
        m_offset = at.toLocalTime().offsetFromUtc();
        // The cached range is never set on this path, so with an invalid zone every call takes it.
        return m_offset;
    }
    m_offset = m_zone.offsetFromUtc(at);
    // The offset holds from this instant up to the zone's next transition. Samples come in
    // time order, so the stretch ahead is the one that pays.
    m_from = utcSeconds;
    m_to = std::numeric_limits<qint64>::max();
    // With transition data the range ends at the zone's next transition, or at the end of time
    // when there is none. Without it, 5400 seconds keeps the offset until 7200, the next whole UTC
    // hour.
    if (m_zone.hasTransitions()) {
        const QTimeZone::OffsetData next = m_zone.nextTransition(at);
        if (next.atUtc.isValid())
            m_to = next.atUtc.toSecsSinceEpoch();
    } else {
        // A zone without transition data: trust the offset for an hour, the shortest step
        // any zone changes by.
        m_to = (floorDiv(utcSeconds, 3600) + 1) * 3600;
    }
    return m_offset;
}

QByteArray LocalClock::isoText(qint64 utcSeconds)
{
    if (utcSeconds == kInvalidTime)
        return QByteArray();
    const int offset = offsetAt(utcSeconds);
    char buf[32];
    char* p = putLocal(buf, utcSeconds + offset, 'T');
    // Minutes are truncated toward zero before the sign is split off, so -12600 seconds gives -210
    // minutes and "-03:30".
    const int minutes = offset / 60;
    const int absMinutes = minutes < 0 ? -minutes : minutes;
    *p++ = minutes < 0 ? '-' : '+';
    p = put2(p, absMinutes / 60);
    *p++ = ':';
    p = put2(p, absMinutes % 60);
    return QByteArray(buf, int(p - buf));
}

QByteArray LocalClock::plainText(qint64 utcSeconds)
{
    if (utcSeconds == kInvalidTime)
        return QByteArray();
    char buf[32];
    char* p = putLocal(buf, localSeconds(utcSeconds), ' ');
    return QByteArray(buf, int(p - buf));
}

double LocalClock::serialDay(qint64 utcSeconds)
{
    if (utcSeconds == kInvalidTime)
        return std::nan("");
    // A local time of 12:00 on 1970-01-01 gives 25569 + 0.5 = 25569.5. The floor keeps the
    // fraction positive before 1970.
    const qint64 local = localSeconds(utcSeconds);
    const qint64 days = floorDiv(local, kSecondsPerDay);
    return double(days) + kSerialDayOfEpoch + double(local - days * kSecondsPerDay) / double(kSecondsPerDay);
}

QString LocalClock::offsetText(int offsetSeconds)
{
    const int minutes = offsetSeconds / 60;
    const int absMinutes = minutes < 0 ? -minutes : minutes;
    return QStringLiteral("UTC%1%2:%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absMinutes / 60, 2, 10, QLatin1Char('0'))
        .arg(absMinutes % 60, 2, 10, QLatin1Char('0'));
}

QString LocalClock::describe(qint64 utcSeconds) const
{
    // Without an instant, the offset of the current moment is described.
    const QDateTime at = utcSeconds == kInvalidTime ? QDateTime::currentDateTimeUtc()
                                                  : QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    const int offset = m_zone.isValid() ? m_zone.offsetFromUtc(at) : at.toLocalTime().offsetFromUtc();
    const QString id = m_zone.isValid() ? QString::fromUtf8(m_zone.id()) : QString();
    // A zone whose id is empty or starts with UTC gets only the offset text, such as "UTC+01:00".
    if (id.isEmpty() || id.startsWith(QLatin1String("UTC")))
        return offsetText(offset);
    return QStringLiteral("%1, %2").arg(id, offsetText(offset));
}
