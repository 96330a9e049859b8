/*
 * Builds and checks the logger's frames (5A A5, a length byte, the payload, a 16-bit byte sum) and
 * reads and writes its little-endian integers. Converts between calendar fields and naive seconds
 * counted from 2000-01-01 with whole-day arithmetic, using 400-year eras of 146097 days and years
 * that start in March, so leap days fall at a year's end. The six-byte time fields on the wire go
 * through fromNaive and isValid.
 */
#include "simwire.h"

#include <QDateTime>

namespace SimWire {

quint16 checksum(const char* data, int len)
{
    quint16 sum = 0;
    // The sum wraps modulo 65536 through the 16-bit cast.
    for (int i = 0; i < len; ++i)
        sum = quint16(sum + quint8(data[i]));
    return sum;
}

QByteArray frame(const QByteArray& payload)
{
    Q_ASSERT(payload.size() <= kMaxPayload);
    QByteArray out;
    out.reserve(payload.size() + kHeaderSize + kChecksumSize);
    appendU8(out, kHeader0);
    appendU8(out, kHeader1);
    // The length is a single byte, which is why the payload size is asserted against kMaxPayload.
    appendU8(out, quint8(payload.size()));
    out.append(payload);
    // The checksum covers the header and length bytes as well as the payload, and is appended low
    // byte first.
    appendU16(out, checksum(out.constData(), out.size()));
    return out;
}

bool checksumMatches(const QByteArray& frame)
{
    // A frame shorter than header plus checksum cannot be checked and counts as a mismatch; the
    // length byte itself is not compared with the frame's size.
    if (frame.size() < kHeaderSize + kChecksumSize)
        return false;
    const int body = frame.size() - kChecksumSize;
    return checksum(frame.constData(), body) == readU16(frame, body);
}

void appendU8(QByteArray& out, quint8 v)
{
    out.append(char(v));
}

void appendU16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void appendU32(QByteArray& out, quint32 v)
{
    appendU16(out, quint16(v & 0xFFFF));
    // Low half first, so 0x12345678 goes out as 78 56 34 12.
    appendU16(out, quint16(v >> 16));
}

quint16 readU16(const QByteArray& in, int offset)
{
    return quint16(quint8(in.at(offset)) | (quint8(in.at(offset + 1)) << 8));
}

namespace {

// Days from 2000-01-01 to the given date on the proleptic Gregorian calendar.
qint64 daysFromCivil(int y, int m, int d)
{
    // January and February count as months of the previous year; 2000-01-01 traces to 10957 days
    // after 1970-01-01, giving 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 - 10957; // 10957 days from 1970 to 2000
}

int daysInMonth(int y, int m)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

} // namespace

qint64 toNaive(const CalendarTime& t)
{
    return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

CalendarTime fromNaive(qint64 naive)
{
    qint64 days = naive / 86400;
    qint64 secs = naive % 86400;
    // Division truncates toward zero, so negative values are floored by hand: -1 becomes day -1 at
    // 86399 s, 1999-12-31 23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    const qint64 z = days + 10957 + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    CalendarTime t;
    t.day = int(doy - (153 * mp + 2) / 5 + 1);
    t.month = int(mp < 10 ? mp + 3 : mp - 9);
    // The year is moved forward again for January and February, undoing the March-based count.
    t.year = int(yoe + era * 400 + (t.month <= 2));
    t.hour = int(secs / 3600);
    t.minute = int(secs / 60 % 60);
    t.second = int(secs % 60);
    return t;
}

bool isValid(const CalendarTime& t)
{
    // The year is not range-checked; only month, day and time of day are.
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) && t.hour >= 0
        && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

qint64 naiveNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return toNaive({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
}

void appendTime(QByteArray& out, qint64 naive)
{
    if (naive < 0) {
        // Six zero bytes cannot be a valid time, because the month and day would be 0.
        out.append(6, '\0');
        return;
    }
    const CalendarTime t = fromNaive(naive);
    appendU8(out, quint8(t.year - 2000));
    appendU8(out, quint8(t.month));
    appendU8(out, quint8(t.day));
    appendU8(out, quint8(t.hour));
    appendU8(out, quint8(t.minute));
    appendU8(out, quint8(t.second));
}

bool readTime(const QByteArray& in, int offset, qint64* naive)
{
    CalendarTime t;
    // One byte of year covers 2000 to 2255.
    t.year = 2000 + quint8(in.at(offset));
    t.month = quint8(in.at(offset + 1));
    t.day = quint8(in.at(offset + 2));
    t.hour = quint8(in.at(offset + 3));
    t.minute = quint8(in.at(offset + 4));
    t.second = quint8(in.at(offset + 5));
    if (!isValid(t))
        return false;
    *naive = toNaive(t);
    return true;
}

} // namespace SimWire
