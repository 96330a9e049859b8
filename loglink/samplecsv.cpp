// The sample file reader. A logger's file holds up to hundreds of thousands of rows of one fixed
// shape, so rows of that shape are read straight from the bytes; anything else in a field goes
// through the general conversions (QDateTime::fromString, QString::toDouble), which stay the
// definition of the result.
#include "samplecsv.h"
#include "loglink_log.h"
#include "textcodec.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace SampleCsv {

const char* const kTimeFormat = "yyyy/MM/dd  hh:mm:ss";

namespace {

constexpr ushort kFahrenheitSign = 0x2109;
// A text stream looks for a byte-order mark in its first read, which is this long.
constexpr int kStreamChunk = 16384;
// The piece of a sample file read at a time.
constexpr int kPieceBytes = 1 << 20;

const QString& timeFormat()
{
    static const QString format = QString::fromLatin1(kTimeFormat);
    return format;
}

// The date and the time of day parsed apart (at the format's two spaces) and joined as a wall
// clock: parsing the whole field would give a local time of this PC, invalid in its
// daylight-saving gap.
QDateTime generalTime(const QString& field)
{
    static const QString separator = QStringLiteral("  ");
    static const QString dateFormat = timeFormat().left(timeFormat().indexOf(separator));
    static const QString timeOfDayFormat = timeFormat().mid(timeFormat().indexOf(separator) + separator.size());
    const int at = field.indexOf(separator);
    if (at < 0)
        return QDateTime();
    const QDate date = QDate::fromString(field.left(at), dateFormat);
    const QTime time = QTime::fromString(field.mid(at + separator.size()), timeOfDayFormat);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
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

// The logger's wall clock. The logger keeps one offset from UTC and no daylight saving, so its
// calendar values are carried as they are: a QDateTime of spec Qt::UTC whose fields are the wall
// clock (the download subtracts the logger's offset to get instants). No zone of this PC is ever
// consulted, so no row falls into a daylight-saving gap or overlap and the result is the same on
// every PC; and the instant is computed from the fields by arithmetic, with no zone lookup, the
// same on every Qt version.

constexpr qint64 kSecondsPerDay = 86400;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
qint64 daysFromCivil(int year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yoe = year - era * 400;
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

QDateTime wallClock(int year, int month, int day, int hour, int minute, int second)
{
    const qint64 secs = daysFromCivil(year, month, day) * kSecondsPerDay + (hour * 60 + minute) * 60 + second;
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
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

// "yyyy/MM/dd  hh:mm:ss" with every digit present and every value in range; other years take the
// general conversion.
template <typename C>
bool fastTime(const C* p, const C* end, QDateTime* out)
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
    *out = wallClock(year, month, day, hour, minute, second);
    return true;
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
    if (!fastTime(p, comma1, &time)) {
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

// Bytes of an ASCII-compatible encoding read from a device that can seek, a piece at a time: the
// file is never held whole next to the lists it fills (32 MB for a million rows). The rows are
// counted in a first pass, so the lists are reserved once. The same rows as readBytes over the
// whole content: every line but the last is handed over with its line break in the buffer, so a
// field is decoded exactly as there.
Summary readBytePieces(QIODevice* device, const TextCodec::Decoder& decoder, const Columns& columns)
{
    const qint64 start = device->pos();
    // One buffer for every piece: a fresh one per read would be fresh pages to fault in each time.
    // Reserved, so that emptying it keeps the allocation; room for a piece and the line cut off
    // before it.
    QByteArray data;
    data.reserve(2 * kPieceBytes);
    data.resize(kPieceBytes);
    int lineBreaks = 0;
    for (qint64 n = 0; (n = device->read(data.data(), kPieceBytes)) > 0;)
        lineBreaks += int(std::count(data.constData(), data.constData() + n, '\n'));
    data.resize(0);
    if (!device->seek(start))
        return readBytes(QByteArray(), decoder, columns);

    bool atEnd = false;
    auto more = [&] {
        const int kept = data.size();
        data.resize(kept + kPieceBytes);
        const qint64 n = device->read(data.data() + kept, kPieceBytes);
        data.resize(kept + int(qMax<qint64>(0, n)));
        atEnd = n <= 0;
    };
    // The header line whole; a file without a line break is read as one piece.
    while (!atEnd && data.indexOf('\n') < 0)
        more();
    if (data.indexOf('\n') < 0)
        return readBytes(data, decoder, columns);

    const bool utf8 = decoder.isUtf8();
    Summary summary;
    {
        const uchar* p = reinterpret_cast<const uchar*>(data.constData());
        const uchar* const end = p + data.size();
        if (utf8 && data.startsWith("\xEF\xBB\xBF"))
            p += 3;
        const uchar* const lineEnd = findUnit(p, end, uchar('\n'));
        if (hasNonAscii(p, lineEnd))
            summary.fahrenheit = ByteText{&decoder, utf8, end}(p, lineEnd).contains(QChar(kFahrenheitSign));
        data.remove(0, int(lineEnd + 1 - reinterpret_cast<const uchar*>(data.constData())));
    }
    reserveRows(columns, lineBreaks);
    RowSink sink(columns, summary.fahrenheit);
    for (;;) {
        const uchar* const base = reinterpret_cast<const uchar*>(data.constData());
        const uchar* const end = base + data.size();
        const ByteText byteText{&decoder, utf8, end};
        const uchar* p = base;
        for (const uchar* lineEnd = findUnit(p, end, uchar('\n')); lineEnd != end;
             lineEnd = findUnit(p, end, uchar('\n'))) {
            sink.row(p, lineEnd, byteText);
            p = lineEnd + 1;
        }
        if (atEnd) {
            // The last line, after the last line break (empty when the file ends with one).
            if (utf8 && hasNonAscii(p, end)) {
                const QString line = decoder.decodePiece(reinterpret_cast<const char*>(p), int(end - p));
                sink.row(line.utf16(), line.utf16() + line.size(), UnitText());
            } else {
                sink.row(p, end, byteText);
            }
            break;
        }
        data.remove(0, int(p - base));
        more();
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
    if ((decoder.isUtf8() || decoder.isByteWise()) && !device->isSequential())
        summary = readBytePieces(device, decoder, columns);
    else if (decoder.isUtf8() || decoder.isByteWise())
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
