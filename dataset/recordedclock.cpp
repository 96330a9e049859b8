/*
 * Formats UTC second counts as a logger's fixed-offset wall clock by integer arithmetic alone.
 * putLocal splits local seconds into days and a time of day, civilFromDays turns the day count
 * into a calendar date, and put2 writes the two-digit fields into a stack buffer. isoText,
 * plainText and serialDay share this path, while dateTime and offsetText rely on Qt. Each output
 * treats kInvalidTime as no time.
 */
#include "recordedclock.h"

#include "download.h"
#include "historystore.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// Days from 1899-12-30, the spreadsheet's day 0, to 1970-01-01.
constexpr double kSerialDayOfEpoch = 25569.0;

// C++ division truncates toward zero; this rounds down instead, so -1 / 86400 gives -1, the day
// before the epoch, rather than 0.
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
    // Years are counted from March, as mp shows, so a leap day is the last day of its year and m
    // <= 2 moves January and February into the next calendar year. The era division rounds down
    // for negative counts.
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
    // Example: -1 gives day -1 and 86399 seconds, written 1969-12-31 23:59:59.
    const qint64 days = floorDiv(localSeconds, kSecondsPerDay);
    const int secs = int(localSeconds - days * kSecondsPerDay);
    int y, m, d;
    civilFromDays(days, y, m, d);
    // A year outside 0..9999 would need more than four digits and break the 19-character layout,
    // so it prints as 0000.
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

RecordedClock RecordedClock::of(const Download& download)
{
    return RecordedClock(download.recordedOffset());
}

RecordedClock RecordedClock::of(const HistoryEntry& entry)
{
    return RecordedClock(entry.recordedOffset());
}

QByteArray RecordedClock::isoText(qint64 utcSeconds) const
{
    if (utcSeconds == kInvalidTime)
        return QByteArray();
    const int offset = m_offset;
    char buf[32];
    char* p = putLocal(buf, utcSeconds + offset, 'T');
    // The suffix is in whole minutes: an offset of -12600 gives -210 minutes and "-03:30". Any
    // leftover seconds still shift the time but are not shown.
    const int minutes = offset / 60;
    const int absMinutes = minutes < 0 ? -minutes : minutes;
    *p++ = minutes < 0 ? '-' : '+';
    p = put2(p, absMinutes / 60);
    *p++ = ':';
    p = put2(p, absMinutes % 60);
    return QByteArray(buf, int(p - buf));
}

QByteArray RecordedClock::plainText(qint64 utcSeconds) const
{
    if (utcSeconds == kInvalidTime)
        return QByteArray();
    char buf[32];
    char* p = putLocal(buf, wallSeconds(utcSeconds), ' ');
    return QByteArray(buf, int(p - buf));
}

double RecordedClock::serialDay(qint64 utcSeconds) const
{
    if (utcSeconds == kInvalidTime)
        return std::nan("");
    const qint64 local = wallSeconds(utcSeconds);
    const qint64 days = floorDiv(local, kSecondsPerDay);
    // Example: at offset 0, UTC 43200 is day 0 plus half a day, so the result is 25569.5.
    return double(days) + kSerialDayOfEpoch + double(local - days * kSecondsPerDay) / double(kSecondsPerDay);
}

QDateTime RecordedClock::dateTime(qint64 utcSeconds) const
{
    if (utcSeconds == kInvalidTime)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::OffsetFromUTC, m_offset);
}

QString RecordedClock::offsetText(int offsetSeconds)
{
    const int minutes = offsetSeconds / 60;
    const int absMinutes = minutes < 0 ? -minutes : minutes;
    return QStringLiteral("UTC%1%2:%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absMinutes / 60, 2, 10, QLatin1Char('0'))
        .arg(absMinutes % 60, 2, 10, QLatin1Char('0'));
}
