#pragma once

#include "report_global.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <limits>

// The local wall-clock time of UTC instants (seconds since 1970, as a download holds them; the
// lowest value of qint64 stands for an invalid time), fast over long runs of samples: the zone's offset
// is looked up once per stretch up to the zone's next transition, and dates are formatted by
// arithmetic instead of one QDateTime per sample.
class REPORT_EXPORT LocalClock
{
public:
    LocalClock(); // the system's zone
    explicit LocalClock(const QTimeZone& zone);

    static constexpr qint64 kInvalidTime = std::numeric_limits<qint64>::min();

    // Offset of local time from UTC at the instant, in seconds.
    int offsetAt(qint64 utcSeconds);
    qint64 localSeconds(qint64 utcSeconds) { return utcSeconds + offsetAt(utcSeconds); }

    // "yyyy-MM-ddTHH:mm:ss+hh:mm" (ISO 8601 with the offset); empty for kInvalidTime.
    QByteArray isoText(qint64 utcSeconds);
    // "yyyy-MM-dd HH:mm:ss" in local time; empty for kInvalidTime.
    QByteArray plainText(qint64 utcSeconds);
    // The spreadsheet's day number (days since 1899-12-30, fraction for the time of day) of the
    // local time; NaN for kInvalidTime.
    double serialDay(qint64 utcSeconds);

    // "UTC+08:00"
    static QString offsetText(int offsetSeconds);
    // The zone for people: "Europe/Berlin, UTC+01:00" at the given instant, or at now.
    QString describe(qint64 utcSeconds = kInvalidTime) const;

    const QTimeZone& zone() const { return m_zone; }

private:
    QTimeZone m_zone;
    qint64 m_from = 1; // the cached offset holds for [m_from, m_to), UTC seconds
    qint64 m_to = 0;
    int m_offset = 0;
};
