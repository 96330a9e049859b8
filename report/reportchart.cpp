/*
 * Draws the report chart with QPainter, and provides the exported helpers the chart is built on:
 * rounded value scales, the time span of the valid samples, and the reduction of a series to
 * per-column first, minimum, maximum and last values. draw() reads the download, summary and clock
 * from the ReportContent and lays out the legend, the plot rectangle and the axes. It then passes
 * each series through minMaxColumns and linePath, so a path has at most four points per column
 * however many samples there are. Every value reaches the plot already in the display unit. The
 * painter state is saved on entry and restored on both ways out.
 */
#include "reportchart.h"

#include "reportcontent.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Each axis, its labels, title, legend entry and limit lines use the colour of its series, so a
// reader can match a scale to its line.
const QColor kTemperatureColour(0xC6, 0x28, 0x28);
const QColor kHumidityColour(0x15, 0x65, 0xC0);
const QColor kGridColour(0xDD, 0xDD, 0xDD);
const QColor kAxisColour(0x55, 0x55, 0x55);

struct Range
{
    double lo = 0, hi = 1, step = 1;
    // Maps a value to a y coordinate with lo at the rectangle's bottom and hi at its top; with lo
    // 10 and hi 30, 20 lands at the vertical middle. It needs hi different from lo, which
    // niceRange ensures.
    double y(double v, const QRectF& r) const { return r.bottom() - (v - lo) / (hi - lo) * r.height(); }
};

// A scale of about `ticks` steps of 1, 2, 2.5 or 5 times a power of ten that covers [lo, hi].
Range niceRange(double lo, double hi, int ticks)
{
    // Non-finite bounds fall back to 0..1, so an axis can still be drawn.
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0;
        hi = 1;
    }
    // A flat series gets one unit either side: 20..20 becomes 19..21, raw is 2 / 6 = 0.33, mag is
    // 0.1, the first multiple not below raw is 5, so the step is 0.5 and the scale runs 19..21.
    if (hi - lo < 1e-9) {
        lo -= 1;
        hi += 1;
    }
    // Worked case: lo 12.3, hi 27.8, 6 ticks gives raw 2.58 and mag 1; 1, 2 and 2.5 are below raw,
    // so the step is 5, and the bounds snap outward to 10..30.
    const double raw = (hi - lo) / ticks;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag * 10;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (mag * m >= raw) {
            step = mag * m;
            break;
        }
    }
    Range r;
    r.step = step;
    r.lo = std::floor(lo / step) * step;
    r.hi = std::ceil(hi / step) * step;
    // Keeps the scale at least one step tall.
    if (r.hi - r.lo < step)
        r.hi = r.lo + step;
    return r;
}

// No decimals for whole steps; otherwise enough to show the step's first significant digit, capped
// at 3. A step of 0.5 gives 1 and 0.02 gives 2. The 1e-9 stops an exact power such as 0.1 from
// being rounded up to one decimal too many.
int decimalsFor(double step)
{
    if (step >= 1)
        return 0;
    return std::min(3, int(std::ceil(-std::log10(step) - 1e-9)));
}

// Widens [lo, hi] to take in v. A NaN limit means no limit and leaves the range unchanged.
void includeValue(double& lo, double& hi, double v)
{
    if (!std::isfinite(v))
        return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// Builds one polyline. Each non-empty column is a vertical stroke at its centre through first,
// minimum, maximum and last, and it is joined from the previous column's last value. Empty columns
// are skipped, so the line bridges them. A column marked gapBefore starts a new subpath instead.
QPainterPath linePath(const QVector<ChartColumn>& columns, const QRectF& plot, const Range& range)
{
    QPainterPath path;
    bool started = false;
    // Column width in plot units; minMaxColumns always returns at least one column.
    const double w = plot.width() / columns.size();
    for (int c = 0; c < columns.size(); ++c) {
        const ChartColumn& col = columns.at(c);
        if (col.empty)
            continue;
        const double x = plot.left() + (c + 0.5) * w;
        if (!started || col.gapBefore)
            path.moveTo(x, range.y(col.first, plot));
        else
            path.lineTo(x, range.y(col.first, plot));
        path.lineTo(x, range.y(col.minimum, plot));
        path.lineTo(x, range.y(col.maximum, plot));
        path.lineTo(x, range.y(col.last, plot));
        started = true;
    }
    return path;
}

} // namespace

ChartScale chartScale(double lo, double hi, int ticks)
{
    const Range r = niceRange(lo, hi, ticks);
    ChartScale scale;
    scale.lo = r.lo;
    scale.hi = r.hi;
    scale.step = r.step;
    scale.decimals = decimalsFor(r.step);
    return scale;
}

// Reads only as many samples as the shorter of the two vectors holds. The interval from..to is cut
// into `columns` equal slices, with at least one slice. The span is at least one second, so the
// division below cannot be by zero.
QVector<ChartColumn> minMaxColumns(const QVector<qint64>& times, const QVector<double>& values, qint64 from,
                                   qint64 to, int columns, qint64 gapSeconds)
{
    QVector<ChartColumn> out(qMax(1, columns));
    const int n = int(qMin(times.size(), values.size()));
    const double span = double(qMax<qint64>(1, to - from));
    // The lowest qint64 is both the invalid-time marker and "no previous sample yet", so the first
    // valid sample never counts as a gap.
    qint64 previous = std::numeric_limits<qint64>::min();
    bool gap = false;
    for (int i = 0; i < n; ++i) {
        const qint64 t = times.at(i);
        const double v = values.at(i);
        // Samples with an invalid time or a non-finite value are skipped. They still break the
        // line before the next valid sample.
        if (t == std::numeric_limits<qint64>::min() || !std::isfinite(v)) {
            gap = true;
            continue;
        }
        // A step longer than gapSeconds, or a time going backwards, also breaks the line. The
        // break is kept only when it reaches a column that is still empty. Inside a column that
        // already holds samples it is dropped, because the column is drawn as a single stroke.
        if (previous != std::numeric_limits<qint64>::min() && (t - previous > gapSeconds || t < previous))
            gap = true;
        previous = t;
        // In double until clamped: a clock set back by years puts a sample far outside the range.
        const double at = double(t - from) / span * out.size();
        // With from 0, to 3600 and 10 columns, t = 1800 gives at = 5 and column 5. t = 3600 gives
        // 10 and is clamped to column 9. Any time before from goes to column 0.
        const int c = at <= 0 ? 0 : at >= out.size() - 1 ? int(out.size()) - 1 : int(at);
        ChartColumn& col = out[c];
        if (col.empty) {
            col.empty = false;
            col.gapBefore = gap;
            col.first = col.minimum = col.maximum = v;
        } else {
            col.minimum = std::min(col.minimum, v);
            col.maximum = std::max(col.maximum, v);
        }
        // last follows the order of the input, not the latest time, so it matches where the next
        // column's line starts.
        col.last = v;
        gap = false;
    }
    return out;
}

ChartSpan chartTimeSpan(const QVector<qint64>& times)
{
    ChartSpan span;
    // Takes the minimum and the maximum over all valid times. When no time is valid, both stay 0.
    bool any = false;
    for (const qint64 t : times) {
        if (t == std::numeric_limits<qint64>::min())
            continue;
        span.from = any ? std::min(span.from, t) : t;
        span.to = any ? std::max(span.to, t) : t;
        any = true;
    }
    return span;
}

ReportChart::ReportChart(const ReportContent& content) : m_content(content)
{
}

void ReportChart::draw(QPainter& p, const QRectF& area, double pt) const
{
    const Download& d = m_content.download();
    const Summary& s = m_content.summary();
    const RecordedClock& clock = m_content.clock();
    // Every humidity element below depends on this flag: the legend entries, the right-hand axis,
    // the limit lines and the series.
    const bool humidity = d.hasHumidity() && s.humidity.isValid();

    p.save();
    QFont font = p.font();
    font.setPointSizeF(7);
    p.setFont(font);
    // Measured for the painter's device, so text sizes are in the same device units as pt.
    const QFontMetricsF fm(font, p.device());
    const double lineH = fm.height();

    // Legend above the plot.
    const double legendH = lineH * 1.6;
    double lx = area.left();
    // Each legend item is a short line in the series' colour and pen style, followed by its text.
    // lx then moves past the text for the next item. Limit entries appear only when at least one
    // limit is finite.
    auto legendItem = [&](const QColor& colour, Qt::PenStyle style, const QString& text) {
        p.setPen(QPen(colour, 1.2 * pt, style));
        const double y = area.top() + legendH / 2;
        p.drawLine(QPointF(lx, y), QPointF(lx + 18 * pt, y));
        p.setPen(kAxisColour);
        p.drawText(QRectF(lx + 22 * pt, area.top(), 400 * pt, legendH), Qt::AlignLeft | Qt::AlignVCenter, text);
        lx += 22 * pt + fm.horizontalAdvance(text) + 12 * pt;
    };
    legendItem(kTemperatureColour, Qt::SolidLine, m_content.temperatureHeader());
    if (humidity)
        legendItem(kHumidityColour, Qt::SolidLine, m_content.humidityHeader());
    if (std::isfinite(m_content.highTemperatureLimit()) || std::isfinite(m_content.lowTemperatureLimit()))
        legendItem(kTemperatureColour, Qt::DashLine, tr("Temperature limits"));
    if (humidity && (std::isfinite(m_content.highHumidityLimit()) || std::isfinite(m_content.lowHumidityLimit())))
        legendItem(kHumidityColour, Qt::DashLine, tr("Humidity limits"));

    // The axis band holds a label as wide as "-000.0", a gap and the rotated title. Humidity takes
    // the same band on the right; without humidity there is a 6 pt margin. Below the plot, 2.6
    // line heights are left for time labels of two lines.
    const double axisW = fm.horizontalAdvance(QStringLiteral("-000.0")) + 6 * pt + lineH;
    QRectF plot(area.left() + axisW, area.top() + legendH + 4 * pt, area.width() - axisW - (humidity ? axisW : 6 * pt),
                area.height() - legendH - 4 * pt - lineH * 2.6);

    // Without a valid first time or a valid temperature there is nothing to scale. Only the frame
    // and a message are drawn, and the state is restored before returning to keep save and restore
    // balanced.
    if (s.firstTime == Download::kInvalidTime || !s.temperature.isValid()) {
        p.setPen(kAxisColour);
        p.drawRect(plot);
        p.drawText(plot, Qt::AlignCenter, tr("No samples with a valid time to draw."));
        p.restore();
        return;
    }

    // The temperature range is in the display unit and is widened to include the limits, so the
    // limit lines and tints fall inside the plot.
    double tlo = m_content.displayTemperature(s.temperature.minimum);
    double thi = m_content.displayTemperature(s.temperature.maximum);
    includeValue(tlo, thi, m_content.highTemperatureLimit());
    includeValue(tlo, thi, m_content.lowTemperatureLimit());
    const Range tr_ = niceRange(tlo, thi, 6);
    Range hr;
    if (humidity) {
        double hlo = s.humidity.minimum, hhi = s.humidity.maximum;
        includeValue(hlo, hhi, m_content.highHumidityLimit());
        includeValue(hlo, hhi, m_content.lowHumidityLimit());
        // The humidity range is clamped to 0..100 after the limits are added, then rounded out by
        // niceRange.
        hr = niceRange(std::max(0.0, hlo), std::min(100.0, hhi), 6);
    }

    // Grid and value axes.
    p.setPen(QPen(kGridColour, 0.4 * pt));
    const int tDecimals = decimalsFor(tr_.step);
    // Half a step of slack lets the tick at hi survive the rounding that builds up in v. Only
    // temperature draws grid lines; the humidity labels sit at their own tick heights on the right
    // edge.
    for (double v = tr_.lo; v <= tr_.hi + tr_.step / 2; v += tr_.step) {
        const double y = tr_.y(v, plot);
        p.setPen(QPen(kGridColour, 0.4 * pt));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(kTemperatureColour);
        p.drawText(QRectF(plot.left() - axisW, y - lineH / 2, axisW - 4 * pt, lineH), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', tDecimals));
    }
    if (humidity) {
        const int hDecimals = decimalsFor(hr.step);
        p.setPen(kHumidityColour);
        for (double v = hr.lo; v <= hr.hi + hr.step / 2; v += hr.step) {
            const double y = hr.y(v, plot);
            p.drawText(QRectF(plot.right() + 4 * pt, y - lineH / 2, axisW, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(v, 'f', hDecimals));
        }
    }

    // Axis titles, turned to run along the axes.
    auto verticalTitle = [&](const QString& text, double x, const QColor& colour) {
        p.save();
        p.setPen(colour);
        // Moves the origin to the axis edge at the plot's vertical centre and turns it -90°, so
        // the title reads from bottom to top, centred along the plot height.
        p.translate(x, plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-plot.height() / 2, -lineH / 2, plot.height(), lineH), Qt::AlignCenter, text);
        p.restore();
    };
    verticalTitle(m_content.temperatureHeader(), area.left() + lineH / 2, kTemperatureColour);
    if (humidity)
        verticalTitle(m_content.humidityHeader(), area.right() - lineH / 2, kHumidityColour);

    // Time axis: steps of whole local minutes, hours or days.
    const ChartSpan timeSpan = chartTimeSpan(d.times);
    const qint64 from = timeSpan.from;
    // The span is at least one second wide, so xOf cannot divide by zero when every sample has the
    // same time.
    const qint64 to = std::max(timeSpan.to, timeSpan.from + 1);
    const qint64 span = to - from;
    static const qint64 kSteps[] = {60, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400,
                                    172800, 432000, 604800, 1209600, 2592000, 7776000, 31536000};
    qint64 step = kSteps[std::size(kSteps) - 1];
    // Picks the first step, in seconds, that fits into the span at most 7 times. For one day of
    // data, 86400 / 10800 = 8 is too many and 21600 gives 4, so ticks fall every six hours. Longer
    // spans keep the largest step.
    for (qint64 candidate : kSteps) {
        if (span / candidate <= 7) {
            step = candidate;
            break;
        }
    }
    auto xOf = [&](qint64 t) { return plot.left() + double(t - from) / double(span) * plot.width(); };
    const int offset = clock.offset();
    const qint64 localFrom = from + offset;
    // Ticks fall on multiples of the step in local time: the start is shifted by the offset,
    // rounded up to a multiple, and shifted back. With offset 3600, from 1000 and step 3600, local
    // 4600 rounds up to 7200, which is drawn at UTC 3600.
    qint64 tick = (localFrom / step + (localFrom % step != 0 ? 1 : 0)) * step;
    QString lastDate;
    for (; tick - offset <= to; tick += step) {
        const qint64 utc = tick - offset;
        const double x = xOf(utc);
        // The half-unit tolerance keeps ticks that lie exactly on the plot's edges.
        if (x < plot.left() - 0.5 || x > plot.right() + 0.5)
            continue;
        p.setPen(QPen(kGridColour, 0.4 * pt));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        // Date and time are cut from plainText at fixed character positions, so this depends on
        // that text's fixed layout.
        const QString text = QString::fromLatin1(clock.plainText(utc));
        const QString date = text.mid(5, 5);
        QString label = step >= 86400 ? date : text.mid(11, 5);
        // Steps under a day are labelled with the time. The date goes on a second line whenever it
        // differs from the previous tick's date, and always on the first tick, since lastDate
        // starts empty.
        if (step < 86400 && date != lastDate)
            label += QLatin1Char('\n') + date;
        lastDate = date;
        p.setPen(kAxisColour);
        p.drawText(QRectF(x - 40 * pt, plot.bottom() + 2 * pt, 80 * pt, lineH * 2.4), Qt::AlignHCenter | Qt::AlignTop,
                   label);
    }

    p.save();
    // The clip is slightly larger than the plot, so strokes along its edges keep their full width
    // while tints, limits and series stay off the axes.
    p.setClipRect(plot.adjusted(-0.5 * pt, -0.5 * pt, 0.5 * pt, 0.5 * pt));

    // The ranges beyond the temperature limits, tinted.
    const double high = m_content.highTemperatureLimit();
    const double low = m_content.lowTemperatureLimit();
    // The high tint runs from the plot's top down to the high limit, and the low tint from the low
    // limit down to the bottom. The low alpha keeps the series visible through them.
    if (std::isfinite(high))
        p.fillRect(QRectF(plot.topLeft(), QPointF(plot.right(), tr_.y(high, plot))), QColor(0xC6, 0x28, 0x28, 22));
    if (std::isfinite(low))
        p.fillRect(QRectF(QPointF(plot.left(), tr_.y(low, plot)), plot.bottomRight()), QColor(0x15, 0x65, 0xC0, 22));
    auto limitLine = [&](double v, const Range& r, const QColor& colour) {
        if (!std::isfinite(v))
            return;
        p.setPen(QPen(colour, 0.8 * pt, Qt::DashLine));
        const double y = r.y(v, plot);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    };
    limitLine(high, tr_, kTemperatureColour);
    limitLine(low, tr_, kTemperatureColour);
    if (humidity) {
        // Humidity limits are drawn lighter than the humidity line.
        limitLine(m_content.highHumidityLimit(), hr, kHumidityColour.lighter(130));
        limitLine(m_content.lowHumidityLimit(), hr, kHumidityColour.lighter(130));
    }

    // The series: one column per half point of width.
    const int columns = std::max(10, int(plot.width() / (0.5 * pt)));
    // Samples further apart than three intervals count as a gap, and the threshold is never under
    // 60 s. An interval of 300 s gives 900 s; an interval of zero or below is taken as 1, giving
    // 60 s.
    const qint64 gap = std::max<qint64>(3LL * std::max(1, s.intervalSeconds), 60);
    // minMaxColumns works in plotted values, so the temperatures are converted to the display unit
    // first.
    QVector<double> shown(d.temperatures.size());
    std::transform(d.temperatures.cbegin(), d.temperatures.cend(), shown.begin(),
                   [&](double c) { return m_content.displayTemperature(c); });
    if (humidity) {
        // Humidity is painted first, so the temperature line lies on top of it.
        p.setPen(QPen(kHumidityColour, 0.8 * pt));
        p.setBrush(Qt::NoBrush);
        p.drawPath(linePath(minMaxColumns(d.times, d.humidities, from, to, columns, gap), plot, hr));
    }
    p.setPen(QPen(kTemperatureColour, 0.9 * pt));
    p.setBrush(Qt::NoBrush);
    p.drawPath(linePath(minMaxColumns(d.times, shown, from, to, columns, gap), plot, tr_));

    // Marks: small triangles on the temperature line.
    p.setPen(QPen(Qt::black, 0.5 * pt));
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    for (const DownloadMark& mark : d.marks) {
        // Marks without a valid time, or outside the time axis, are not drawn.
        if (mark.time == Download::kInvalidTime || mark.time < from || mark.time > to)
            continue;
        // The triangle's tip sits on the mark's temperature and its base 5 pt above, so it points
        // down at the value.
        const QPointF at(xOf(mark.time), tr_.y(m_content.displayTemperature(mark.temperature), plot));
        QPainterPath tri;
        tri.moveTo(at);
        tri.lineTo(at + QPointF(-3 * pt, -5 * pt));
        tri.lineTo(at + QPointF(3 * pt, -5 * pt));
        tri.closeSubpath();
        p.drawPath(tri);
    }
    // Ends the clip before the frame is drawn, so the frame keeps its full width on top of
    // everything inside.
    p.restore();

    p.setPen(QPen(kAxisColour, 0.6 * pt));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.restore();
}
