#pragma once

#include "loglink_global.h"

#include <QDateTime>
#include <QList>

class QIODevice;

// Reading the sample file that a logger keeps on its storage volume: a header line, then rows of
// "yyyy/MM/dd  hh:mm:ss,temperature,humidity". Pure functions over the file's content; finding
// the file is the import's job.
namespace SampleCsv {

// The date-time format of the first column (two spaces between date and time): the logger's wall
// clock, which keeps one offset from UTC (its time-zone setting) and no daylight saving.
LOGLINK_EXPORT extern const char* const kTimeFormat;

// Where the rows go: three parallel lists, appended to in file order. Times are the logger's wall
// clock as written, held as QDateTime of spec Qt::UTC (the fields are the wall clock; the instant is
// that wall clock minus the logger's offset, which the file does not say).
struct LOGLINK_EXPORT Columns
{
    QList<QDateTime>* times = nullptr;
    QList<double>* temperatures = nullptr;
    QList<double>* humidities = nullptr;
};

struct LOGLINK_EXPORT Summary
{
    int rows = 0;            // rows appended
    int unreadable = 0;      // of those, rows whose time or a number could not be read (kept as an
                             // invalid time and a NaN value, no reading)
    bool fahrenheit = false; // the header marked the temperatures as degrees Fahrenheit
};

// Reads the whole device from its current position to the end, decoded as a default text
// stream decodes it (a byte-order mark selects UTF-8, UTF-16 or UTF-32, otherwise the locale's
// codec), and appends every row with at least three fields. A time that does not match the
// format is appended as an invalid date-time, a number that does not convert (or converts to
// "nan" or an infinity) as NaN. Temperatures of a Fahrenheit file are converted to degrees Celsius
// and rounded to hundredths, the logger's resolution.
LOGLINK_EXPORT Summary appendRows(QIODevice* device, const Columns& columns);

// The same result through the general conversions alone (text stream, split,
// QDateTime::fromString, QString::toDouble), row by row. Slow; kept to check the fast reader.
LOGLINK_EXPORT Summary appendRowsPlain(QIODevice* device, const Columns& columns);

} // namespace SampleCsv
