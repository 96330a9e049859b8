// The sample file reader. A logger's file holds up to hundreds of thousands of rows of one fixed
// shape, so rows of that shape are read straight from the bytes; anything else in a field goes
// through the general conversions (QDateTime::fromString, QString::toDouble), which stay the
// definition of the result.
#include "samplecsv.h"
#include "loglink_log.h"
#include "textcodec.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>

namespace SampleCsv {

const char* const kTimeFormat = "yyyy/MM/dd  hh:mm:ss";

namespace {

constexpr ushort kFahrenheitSign = 0x2109;
// A text stream looks for a byte-order mark in its first read, which is this long.
constexpr int kStreamChunk = 16384;

const QString& timeFormat()
{
    static const QString format = QString::fromLatin1(kTimeFormat);
    return format;
}

QDateTime generalTime(const QString& field)
{
    return QDateTime::fromString(field, timeFormat());
}

double generalNumber(const QString& field, bool* readable)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    // An overflow reports failure too, with an infinite value; "nan" and "inf" convert but are no
    // readings either. Such a value is kept as NaN, never as a number that could pass for a reading.
    *readable = ok && std::isfinite(value);
    return *readable ? value : std::numeric_limits<double>::quiet_NaN();
}

// The logger measures in hundredths of a degree Celsius: a converted reading is rounded back to
// that step, so 46.4 °F is the 8.00 °C it was, not 7.9999999999999991.
double celsiusFromFahrenheit(double value)
{
    return std::round((value - 32) / 1.8 * 100.0) / 100.0;
}

// ---------------------------------------------------------------------------------------------
// Local time without a zone conversion per row.
//
// A local-time QDateTime costs a call into the C library's zone code, which re-reads the zone
// file on every call when TZ is unset. Within a stretch of wall-clock time that has one UTC
// offset and no transition nearby, two local date-times differ only by their local
// milliseconds, which Qt keeps in the upper 56 bits of its compact form (the low byte holds
// zone kind, validity and daylight flags). So one date-time per day (or per hour on a transition
// day) is made the ordinary way and the others are derived from it. Every stretch is checked
// against date-times made the ordinary way before it is used; where the check fails (a
// transition near, or a Qt build laid out otherwise), rows take the general conversion.
// Where the compact form is not used (any Qt but 5.15), a row of a checked stretch is made from
// its instant, the stretch's first instant plus the row's seconds, by public API alone.
class LocalTimes
{
public:
    bool make(int year, int month, int day, int hour, int minute, int second, QDateTime* out);

private:
    struct Stretch
    {
        bool plain = false;
        quint64 base = 0;   // compact form of the stretch's first second
        qint64 epochMs = 0; // its instant
    };

    Stretch check(const QDate& date, int firstHour, int hours) const;
    Stretch dayStretch(qint64 dayNumber, const QDate& date);
    Stretch hourStretch(qint64 dayNumber, const QDate& date, int hour);

    QHash<qint64, Stretch> m_days;
    QHash<qint64, Stretch> m_hours;
    int m_lastDayKey = -1;
    QDate m_lastDate;
    qint64 m_lastDay = 0;
    Stretch m_lastStretch;
};

// Copying bits into a QDateTime is outside what Qt promises and tied to its private compact form.
// It was checked exact on Qt 5.15 only (daylight-saving changes in ten zones, random files,
// several codecs), so only there is it compiled; any other Qt takes the general conversion for
// every row. Where compiled, the run-time checks of every stretch still guard it.
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(5, 16, 0)
#define LOGDESK_COMPACT_DATETIME 1
constexpr bool kCompactDateTime = sizeof(QDateTime) == sizeof(quint64);
#else
constexpr bool kCompactDateTime = false;
#endif
// A transition this close to a stretch makes it ineligible: it covers the overlaps and gaps of
// every zone in use (one or two hours, at most three).
constexpr int kMarginSecs = 3 * 3600;

quint64 compactForm(const QDateTime& dateTime)
{
    quint64 bits = 0;
#ifdef LOGDESK_COMPACT_DATETIME
    std::memcpy(&bits, static_cast<const void*>(&dateTime), sizeof bits);
#else
    Q_UNUSED(dateTime)
#endif
    return bits;
}

QDateTime localAt(const QDate& date, int secsOfDay)
{
    // Wall-clock arithmetic: UTC has no transitions.
    const QDateTime wall = QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(secsOfDay);
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

LocalTimes::Stretch LocalTimes::check(const QDate& date, int firstHour, int hours) const
{
    Stretch stretch;
    const int firstSec = firstHour * 3600;
    const int lastSec = firstSec + hours * 3600 - 1;
    const QDateTime first = localAt(date, firstSec);
    const QDateTime last = localAt(date, lastSec);
    const QDateTime before = localAt(date, firstSec - kMarginSecs);
    const QDateTime after = localAt(date, lastSec + kMarginSecs);
    if (!first.isValid() || !last.isValid() || !before.isValid() || !after.isValid())
        return stretch;
    const quint64 base = compactForm(first);
    if (kCompactDateTime) {
        if ((base & 1) == 0) // not the compact form
            return stretch;
        if (compactForm(last) != base + (quint64(lastSec - firstSec) * 1000 << 8))
            return stretch;
    } else if (last.toMSecsSinceEpoch() - first.toMSecsSinceEpoch() != qint64(lastSec - firstSec) * 1000) {
        return stretch;
    }
    const int offset = first.offsetFromUtc();
    if (last.offsetFromUtc() != offset || before.offsetFromUtc() != offset || after.offsetFromUtc() != offset)
        return stretch;
    stretch.plain = true;
    stretch.base = base;
    stretch.epochMs = first.toMSecsSinceEpoch();
    return stretch;
}

LocalTimes::Stretch LocalTimes::dayStretch(qint64 dayNumber, const QDate& date)
{
    auto it = m_days.constFind(dayNumber);
    if (it == m_days.constEnd())
        it = m_days.insert(dayNumber, check(date, 0, 24));
    return it.value();
}

LocalTimes::Stretch LocalTimes::hourStretch(qint64 dayNumber, const QDate& date, int hour)
{
    const qint64 key = dayNumber * 24 + hour;
    auto it = m_hours.constFind(key);
    if (it == m_hours.constEnd())
        it = m_hours.insert(key, check(date, hour, 1));
    return it.value();
}

bool LocalTimes::make(int year, int month, int day, int hour, int minute, int second, QDateTime* out)
{
    // Rows come in time order: most share the day of the row before.
    const int dayKey = (year * 100 + month) * 100 + day;
    if (dayKey != m_lastDayKey) {
        m_lastDate = QDate(year, month, day);
        m_lastDay = m_lastDate.toJulianDay();
        m_lastStretch = dayStretch(m_lastDay, m_lastDate);
        m_lastDayKey = dayKey;
    }
    Stretch stretch = m_lastStretch;
    int secs = (hour * 60 + minute) * 60 + second;
    if (!stretch.plain) {
        // A transition day: hours clear of the transition still take the short way.
        stretch = hourStretch(m_lastDay, m_lastDate, hour);
        if (!stretch.plain)
            return false;
        secs = minute * 60 + second;
    }
#ifdef LOGDESK_COMPACT_DATETIME
    if (kCompactDateTime) {
        // The target holds the compact form of a default QDateTime, so nothing is leaked.
        const quint64 bits = stretch.base + (quint64(secs) * 1000 << 8);
        std::memcpy(static_cast<void*>(out), &bits, sizeof bits);
        return true;
    }
#endif
    *out = QDateTime::fromMSecsSinceEpoch(stretch.epochMs + qint64(secs) * 1000, Qt::LocalTime);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Fields of one fixed shape, read from code units: bytes of an ASCII-compatible encoding, or
// UTF-16 units of decoded text. Each returns false for anything it does not take, and the
// caller then uses the general conversion.

template <typename C>
inline bool isDigit(C c)
{
    return c >= C('0') && c <= C('9');
}

template <typename C>
inline bool isAsciiSpace(C c)
{
    return c == C(' ') || (c >= C('\t') && c <= C('\r'));
}

template <typename C>
inline int twoDigits(const C* p)
{
    return int(p[0] - C('0')) * 10 + int(p[1] - C('0'));
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// "yyyy/MM/dd  hh:mm:ss" with every digit present and every value in range. Years are kept to
// a span where local time is well defined by the zone data.
template <typename C>
bool fastTime(const C* p, const C* end, LocalTimes& localTimes, QDateTime* out)
{
    static const char shape[] = "9999/99/99  99:99:99";
    constexpr int length = int(sizeof shape) - 1;
    if (end - p != length)
        return false;
    for (int i = 0; i < length; ++i) {
        if (shape[i] == '9') {
            if (!isDigit(p[i]))
                return false;
        } else if (p[i] != C(shape[i])) {
            return false;
        }
    }
    const int year = twoDigits(p) * 100 + twoDigits(p + 2);
    const int month = twoDigits(p + 5);
    const int day = twoDigits(p + 8);
    const int hour = twoDigits(p + 12);
    const int minute = twoDigits(p + 15);
    const int second = twoDigits(p + 18);
    if (year < 1971 || year > 2099 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)
        || hour > 23 || minute > 59 || second > 59)
        return false;
    return localTimes.make(year, month, day, hour, minute, second, out);
}

// Decimal numbers with optional sign and fraction, up to 15 digits, surrounded by optional ASCII
// white space. The digits fit a double exactly and so does the power of ten, so one division
// gives the correctly rounded value, as the general conversion does.
template <typename C>
bool fastNumber(const C* p, const C* end, double* out)
{
    static const double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int maxDigits = 15;
    while (p < end && isAsciiSpace(*p))
        ++p;
    while (end > p && isAsciiSpace(end[-1]))
        --end;
    if (p == end)
        return false;
    bool negative = false;
    if (*p == C('-') || *p == C('+')) {
        negative = *p == C('-');
        ++p;
    }
    quint64 mantissa = 0;
    int digits = 0;
    const C* const intStart = p;
    while (p < end && isDigit(*p)) {
        if (++digits > maxDigits)
            return false;
        mantissa = mantissa * 10 + quint64(*p - C('0'));
        ++p;
    }
    if (p == intStart)
        return false;
    int scale = 0;
    if (p < end && *p == C('.')) {
        ++p;
        const C* const fracStart = p;
        while (p < end && isDigit(*p)) {
            if (++digits > maxDigits)
                return false;
            mantissa = mantissa * 10 + quint64(*p - C('0'));
            ++scale;
            ++p;
        }
        if (p == fracStart)
            return false;
    }
    if (p != end)
        return false;
    const double value = double(mantissa) / powersOfTen[scale];
    *out = negative ? -value : value;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rows

// How a field's code units become text for the general conversions.
struct ByteText
{
    const TextCodec::Decoder* decoder; // an ASCII-compatible encoding decoded byte by byte, or UTF-8
    bool utf8;
    const uchar* dataEnd;
    QString operator()(const uchar* p, const uchar* end) const
    {
        const char* chars = reinterpret_cast<const char*>(p);
        const int size = int(end - p);
        // As inside a stream: a byte-order mark here is a character, and a broken sequence at
        // the end of the field is ended by the delimiter that follows it.
        if (!utf8 || end == dataEnd)
            return decoder->decodePiece(chars, size);
        QString text = decoder->decodePiece(chars, size + 1);
        text.chop(1);
        return text;
    }
};

struct UnitText
{
    QString operator()(const ushort* p, const ushort* end) const
    {
        return QString::fromRawData(reinterpret_cast<const QChar*>(p), int(end - p));
    }
};

class RowSink
{
public:
    RowSink(const Columns& columns, bool fahrenheit)
        : m_columns(columns)
        , m_fahrenheit(fahrenheit)
    {
    }

    template <typename C, typename Text>
    void row(const C* p, const C* end, const Text& text);

    int rows() const { return m_rows; }
    int unreadable() const { return m_unreadable; }

private:
    template <typename C, typename Text>
    double number(const C* p, const C* end, const Text& text, bool* readable)
    {
        double value = 0;
        if (!fastNumber(p, end, &value)) {
            bool ok = false;
            value = generalNumber(text(p, end), &ok);
            *readable = *readable && ok;
        }
        return value;
    }

    Columns m_columns;
    bool m_fahrenheit;
    LocalTimes m_localTimes;
    int m_rows = 0;
    int m_unreadable = 0;
};

template <typename C>
inline const C* findUnit(const C* p, const C* end, C unit)
{
    while (p < end && *p != unit)
        ++p;
    return p;
}

template <>
inline const uchar* findUnit(const uchar* p, const uchar* end, uchar unit)
{
    const void* found = std::memchr(p, unit, size_t(end - p));
    return found ? static_cast<const uchar*>(found) : end;
}

template <typename C>
inline const C* findComma(const C* p, const C* end)
{
    // Fields are a few characters long: a plain loop beats a library call here.
    while (p < end && *p != C(','))
        ++p;
    return p;
}

template <typename C, typename Text>
void RowSink::row(const C* p, const C* end, const Text& text)
{
    // Fields after the third are ignored; fewer than three fields skip the row.
    const C* const comma1 = findComma(p, end);
    if (comma1 == end)
        return;
    const C* const comma2 = findComma(comma1 + 1, end);
    if (comma2 == end)
        return;
    const C* const fieldEnd = findComma(comma2 + 1, end);

    QDateTime time;
    bool readable = true;
    if (!fastTime(p, comma1, m_localTimes, &time)) {
        time = generalTime(text(p, comma1));
        readable = time.isValid();
    }
    double temperature = number(comma1 + 1, comma2, text, &readable);
    if (m_fahrenheit)
        temperature = celsiusFromFahrenheit(temperature);
    const double humidity = number(comma2 + 1, fieldEnd, text, &readable);

    m_columns.times->append(time);
    m_columns.temperatures->append(temperature);
    m_columns.humidities->append(humidity);
    ++m_rows;
    if (!readable)
        ++m_unreadable;
}

template <typename C>
int countUnit(const C* p, const C* end, C unit)
{
    int count = 0;
    for (;;) {
        p = findUnit(p, end, unit);
        if (p == end)
            return count;
        ++count;
        ++p;
    }
}

void reserveRows(const Columns& columns, int rows)
{
    // One allocation per list instead of repeated growth keeps the peak low for big files.
    columns.times->reserve(columns.times->size() + rows);
    columns.temperatures->reserve(columns.temperatures->size() + rows);
    columns.humidities->reserve(columns.humidities->size() + rows);
}

// Decoded text: header, then rows split at '\n'.
Summary readUnits(const QString& text, const Columns& columns)
{
    const ushort* p = text.utf16();
    const ushort* const end = p + text.size();
    const ushort* lineEnd = findUnit(p, end, ushort('\n'));
    Summary summary;
    summary.fahrenheit = findUnit(p, lineEnd, kFahrenheitSign) != lineEnd;
    reserveRows(columns, countUnit(lineEnd, end, ushort('\n')));
    RowSink sink(columns, summary.fahrenheit);
    const UnitText unitText;
    while (lineEnd != end) {
        p = lineEnd + 1;
        lineEnd = findUnit(p, end, ushort('\n'));
        sink.row(p, lineEnd, unitText);
    }
    summary.rows = sink.rows();
    summary.unreadable = sink.unreadable();
    return summary;
}

bool hasNonAscii(const uchar* p, const uchar* end)
{
    for (; p < end; ++p) {
        if (*p >= 0x80)
            return true;
    }
    return false;
}

// Bytes of an ASCII-compatible encoding. '\n' and ',' are single bytes in it that never belong
// to another character, and a UTF-8 decoder that meets a broken sequence starts again at the next
// byte, so splitting the bytes splits the text at the same places.
Summary readBytes(const QByteArray& bytes, const TextCodec::Decoder& decoder, const Columns& columns)
{
    const bool utf8 = decoder.isUtf8();
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* const end = p + bytes.size();
    const ByteText byteText{&decoder, utf8, end};
    if (utf8 && bytes.startsWith("\xEF\xBB\xBF"))
        p += 3;

    // A stream decoder keeps an unfinished UTF-8 sequence at the very end to itself and never
    // emits it, unlike a one-shot decode, so an unterminated last line is decoded as a stream
    // would when it holds anything but ASCII.
    auto lastLine = [&](const uchar* from) {
        return decoder.decodePiece(reinterpret_cast<const char*>(from), int(end - from));
    };

    const uchar* lineEnd = findUnit(p, end, uchar('\n'));
    Summary summary;
    if (hasNonAscii(p, lineEnd)) {
        const QString header = lineEnd == end && utf8 ? lastLine(p) : byteText(p, lineEnd);
        summary.fahrenheit = header.contains(QChar(kFahrenheitSign));
    }
    reserveRows(columns, countUnit(lineEnd, end, uchar('\n')));
    RowSink sink(columns, summary.fahrenheit);
    while (lineEnd != end) {
        p = lineEnd + 1;
        lineEnd = findUnit(p, end, uchar('\n'));
        if (lineEnd == end && utf8 && hasNonAscii(p, end)) {
            const QString line = lastLine(p);
            sink.row(line.utf16(), line.utf16() + line.size(), UnitText());
        } else {
            sink.row(p, lineEnd, byteText);
        }
    }
    summary.rows = sink.rows();
    summary.unreadable = sink.unreadable();
    return summary;
}

} // namespace

Summary appendRows(QIODevice* device, const Columns& columns)
{
    // The encoding a default text stream would choose.
    const TextCodec::Decoder decoder = TextCodec::Decoder::forText(device->peek(kStreamChunk));
    Summary summary;
    if (decoder.isUtf8() || decoder.isByteWise())
        summary = readBytes(device->readAll(), decoder, columns);
    else
        summary = readUnits(decoder.readAll(device), columns);
    qCDebug(lcLoglink).noquote() << "SampleCsv::appendRows" << decoder.name() << summary.rows << "unreadable"
                                 << summary.unreadable << (summary.fahrenheit ? "fahrenheit" : "celsius");
    return summary;
}

Summary appendRowsPlain(QIODevice* device, const Columns& columns)
{
    const TextCodec::Decoder decoder = TextCodec::Decoder::forText(device->peek(kStreamChunk));
    const QStringList lines = decoder.readAll(device).split(QLatin1Char('\n'));
    Summary summary;
    summary.fahrenheit = lines.first().contains(QChar(kFahrenheitSign));
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char(','));
        if (fields.size() < 3)
            continue;
        bool temperatureOk = false;
        bool humidityOk = false;
        double temperature = generalNumber(fields.at(1), &temperatureOk);
        if (summary.fahrenheit)
            temperature = celsiusFromFahrenheit(temperature);
        const QDateTime time = generalTime(fields.at(0));
        columns.times->append(time);
        columns.temperatures->append(temperature);
        columns.humidities->append(generalNumber(fields.at(2), &humidityOk));
        ++summary.rows;
        if (!time.isValid() || !temperatureOk || !humidityOk)
            ++summary.unreadable;
    }
    return summary;
}

} // namespace SampleCsv
