#pragma once

// The fast sample reader against the general conversions, for the tests and the fuzz target: both
// read the same bytes and must give the same times (instant, timeSpec(), validity, wall-clock
// fields) and the same numbers to the bit.
#include "samplecsv.h"

#include <QBuffer>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cmath>
#include <cstring>

struct SampleReading
{
    SampleCsv::Summary summary;
    QList<QDateTime> times;
    QList<double> temperatures;
    QList<double> humidities;
};

// Reads the content with the fast reader, or with the general conversions when plain is set.
inline SampleReading readSamples(const QByteArray& content, bool plain)
{
    SampleReading reading;
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    const SampleCsv::Columns columns{&reading.times, &reading.temperatures, &reading.humidities};
    reading.summary = plain ? SampleCsv::appendRowsPlain(&buffer, columns) : SampleCsv::appendRows(&buffer, columns);
    return reading;
}

// Equal to the bit; any NaN equals any other.
inline bool sameSampleNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

inline QString describeSampleTime(const QDateTime& t)
{
    return QStringLiteral("%1 valid=%2 timeSpec=%3 msecs=%4 offset=%5")
        .arg(t.toString(Qt::ISODateWithMs))
        .arg(t.isValid())
        .arg(int(t.timeSpec()))
        .arg(t.isValid() ? t.toMSecsSinceEpoch() : 0)
        .arg(t.isValid() ? t.offsetFromUtc() : 0);
}

// Empty when both readings of the content agree, else the first difference.
inline QString sampleReadingDifference(const QByteArray& content)
{
    const SampleReading fast = readSamples(content, false);
    const SampleReading plain = readSamples(content, true);
    if (fast.summary.rows != plain.summary.rows || fast.times.size() != plain.times.size())
        return QStringLiteral("rows %1, expected %2").arg(fast.summary.rows).arg(plain.summary.rows);
    if (fast.temperatures.size() != plain.temperatures.size() || fast.humidities.size() != plain.humidities.size())
        return QStringLiteral("column lengths differ");
    if (fast.summary.fahrenheit != plain.summary.fahrenheit)
        return QStringLiteral("fahrenheit flag differs");
    if (fast.summary.unreadable != plain.summary.unreadable)
        return QStringLiteral("unreadable rows %1, expected %2").arg(fast.summary.unreadable).arg(plain.summary.unreadable);
    for (int i = 0; i < plain.times.size(); ++i) {
        const QDateTime& a = fast.times.at(i);
        const QDateTime& b = plain.times.at(i);
        if (a.isValid() != b.isValid() || a.timeSpec() != b.timeSpec() || a != b || a.date() != b.date()
            || a.time() != b.time() || (a.isValid() && a.offsetFromUtc() != b.offsetFromUtc()))
            return QStringLiteral("row %1 time %2, expected %3").arg(i).arg(describeSampleTime(a), describeSampleTime(b));
        if (!sameSampleNumber(fast.temperatures.at(i), plain.temperatures.at(i)))
            return QStringLiteral("row %1 temperature %2, expected %3")
                .arg(i)
                .arg(fast.temperatures.at(i), 0, 'g', 17)
                .arg(plain.temperatures.at(i), 0, 'g', 17);
        if (!sameSampleNumber(fast.humidities.at(i), plain.humidities.at(i)))
            return QStringLiteral("row %1 humidity %2, expected %3")
                .arg(i)
                .arg(fast.humidities.at(i), 0, 'g', 17)
                .arg(plain.humidities.at(i), 0, 'g', 17);
    }
    return QString();
}
