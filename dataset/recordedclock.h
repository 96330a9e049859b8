#pragma once

#include "dataset_global.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <limits>

class Download;
struct HistoryEntry;

// A recording's times as its logger's clock showed them. The logger keeps one offset from UTC (its
// time-zone setting) and no daylight saving, so the wall clock of an instant (UTC seconds since
// 1970, as a download holds them; the lowest value of qint64 stands for an invalid time) is the
// instant plus that offset, whatever this PC's zone. Texts are made by arithmetic, never through the
// C library's zone lookup, so formatting a million samples costs no zone file reads. The views, the
// reports, the exports and the command line all show times through this one class.
class DATASET_EXPORT RecordedClock
{
public:
    explicit RecordedClock(int offsetSeconds = 0) : m_offset(offsetSeconds) {}
    // The clock a download's samples are shown in (Download::recordedOffset).
    static RecordedClock of(const Download& download);
    // The same clock for a History entry, read without its samples.
    static RecordedClock of(const HistoryEntry& entry);

    static constexpr qint64 kInvalidTime = std::numeric_limits<qint64>::min();

    int offset() const { return m_offset; }
    qint64 wallSeconds(qint64 utcSeconds) const { return utcSeconds + m_offset; }

    // "yyyy-MM-ddTHH:mm:ss+hh:mm" (ISO 8601 with the offset, for programs); empty for kInvalidTime.
    QByteArray isoText(qint64 utcSeconds) const;
    // "yyyy-MM-dd HH:mm:ss" of the wall clock; empty for kInvalidTime.
    QByteArray plainText(qint64 utcSeconds) const;
    // The spreadsheet's day number (days since 1899-12-30, fraction for the time of day) of the
    // wall clock; NaN for kInvalidTime.
    double serialDay(qint64 utcSeconds) const;
    // The wall clock as a date-time at this offset, for formats of the caller's own (its date() and
    // time() are the wall clock); invalid for kInvalidTime.
    QDateTime dateTime(qint64 utcSeconds) const;

    // "UTC+08:00", the label shown beside recorded times.
    QString offsetText() const { return offsetText(m_offset); }
    static QString offsetText(int offsetSeconds);

private:
    int m_offset;
};
