#pragma once

#include "report_global.h"

#include <QCoreApplication>
#include <QRectF>
#include <QVector>

class QPainter;
class ReportContent;

// The minimum and maximum of the samples that fall into each of a number of equal time columns,
// with the first and last value, so a line through them looks as the full series would at that
// width. Columns without samples are marked empty; a gap in the recording (missing samples or
// invalid times) breaks the line.
struct REPORT_EXPORT ChartColumn
{
    bool empty = true;
    bool gapBefore = false; // the line must not join this column to the one before
    double first = 0, last = 0, minimum = 0, maximum = 0;
};

REPORT_EXPORT QVector<ChartColumn> minMaxColumns(const QVector<qint64>& times, const QVector<double>& values,
                                                 qint64 from, qint64 to, int columns, qint64 gapSeconds);

// The earliest and the latest valid sample time: the chart's time axis. Not the first and the last
// sample's, as a logger whose clock was set back (a battery change) writes times that go backwards.
struct ChartSpan
{
    qint64 from = 0;
    qint64 to = 0;
};
REPORT_EXPORT ChartSpan chartTimeSpan(const QVector<qint64>& times);

// A value axis of about `ticks` steps of 1, 2, 2.5 or 5 times a power of ten that covers [lo, hi],
// and the decimals its labels need.
struct ChartScale
{
    double lo = 0, hi = 1, step = 1;
    int decimals = 0;
};
REPORT_EXPORT ChartScale chartScale(double lo, double hi, int ticks);

// Draws the download's chart as vector paths: temperature (and humidity on a second axis) over
// local time, the alarm limits as dashed lines with the ranges beyond them tinted, and the marks.
class REPORT_EXPORT ReportChart
{
    Q_DECLARE_TR_FUNCTIONS(ReportChart)
public:
    explicit ReportChart(const ReportContent& content);

    // pt: device units per typographic point, for line widths and fonts.
    void draw(QPainter& painter, const QRectF& area, double pt) const;

private:
    const ReportContent& m_content;
};
