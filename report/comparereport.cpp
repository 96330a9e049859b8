/*
 * Turns a comparison of downloads into labels, a side-by-side summary table and a one-page
 * landscape PDF. Each download's position in the comparison picks its colour, its dash and its
 * table column, so the same index ties a header cell to its chart line. rows() builds one
 * ReportContent per download and fills each row by asking every content for its cell. writePdf
 * opens an ExportFile, paints the title, the optional unit note, the table and the chart, then
 * commits the file. If the painter cannot start, it discards the file instead.
 */
#include "comparereport.h"

#include "exportfile.h"
#include "pdfreport.h"
#include "reportchart.h"
#include "reportcontent.h"

#include <logdesk_version.h>

#include <QDateTime>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>

namespace {

// Eight colours, picked by index modulo 8. Because 8 and the five dashes below share no factor, a
// colour and dash pair repeats only every 40 series. For example, index 8 reuses colour 0 but with
// dash 3.
const QColor kColours[] = {QColor(0xd0, 0x3a, 0x1e), QColor(0x1e, 0x6f, 0xc8), QColor(0x2e, 0x8b, 0x3c),
                           QColor(0x8e, 0x44, 0xad), QColor(0xe0, 0x8a, 0x00), QColor(0x00, 0x8b, 0x8b),
                           QColor(0x5d, 0x4a, 0x3a), QColor(0xc2, 0x18, 0x7a)};
const Qt::PenStyle kDashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};

// Returns "–" when the alarm kind does not apply to this download and "off" when it applies but is
// disabled. Otherwise it gives the verdict. The "ALARM" text goes through the same tr() call as
// isAlarmCell, so the comparison still matches after translation.
QString alarmVerdict(const ReportContent& c, AlarmKind kind)
{
    const AlarmStats& a = c.summary().alarm(kind);
    if (!a.applies)
        return QStringLiteral("–");
    if (!a.enabled)
        return CompareReport::tr("off");
    return a.verdict == Verdict::Alarm ? CompareReport::tr("ALARM") : CompareReport::tr("OK");
}

// Whole days, then hours and minutes zero-padded; seconds are dropped. For example, 93784 s is 1
// day with 7384 s left, which is 2 h and 184 s, shown as "1 d 02:03". Under a day, only the clock
// part appears.
QString durationWords(qint64 seconds)
{
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    const QString clock = QStringLiteral("%1:%2").arg(rest / 3600, 2, 10, QLatin1Char('0')).arg((rest % 3600) / 60, 2, 10, QLatin1Char('0'));
    return days > 0 ? CompareReport::tr("%1 d %2").arg(days).arg(clock) : clock;
}

} // namespace

// The device id is padded to three digits, so 7 becomes "ID 007". An empty serial number or
// description is left out, along with its separator.
QString CompareReport::seriesName(const ComparedDownload& item)
{
    const DeviceParam& d = item.download.device;
    QStringList parts;
    parts << QStringLiteral("ID %1").arg(uint(d.deviceId), 3, 10, QLatin1Char('0'));
    if (!d.serialNumber.isEmpty())
        parts << d.serialNumber;
    if (!d.description.isEmpty())
        parts << d.description;
    return parts.join(QStringLiteral(" · "));
}

// The index wraps around the table; for example, index 9 gives colour 1.
QColor CompareReport::colour(int index)
{
    return kColours[index % int(sizeof kColours / sizeof kColours[0])];
}

Qt::PenStyle CompareReport::dash(int index)
{
    // Colour and dash change together, so two series never look alike, in colour or in grey.
    return kDashes[index % int(sizeof kDashes / sizeof kDashes[0])];
}

// The first cell is empty and sits over the label column, followed by one name per download. The
// size is therefore the item count plus one, which writePdf uses as its column count.
QStringList CompareReport::header(const Comparison& comparison)
{
    QStringList h{QString()};
    for (const ComparedDownload& item : comparison.items)
        h << seriesName(item);
    return h;
}

// A unit of 0 is Celsius; any other value is shown as Fahrenheit.
QString CompareReport::unitText(const Comparison& comparison)
{
    return comparison.unit == 0 ? QStringLiteral("°C") : QStringLiteral("°F");
}

QString CompareReport::unitNote(const Comparison& comparison)
{
    if (!comparison.unitsDiffer())
        return QString();
    return tr("Every temperature in %1, the first download's unit; some downloads were recorded in the other unit.")
        .arg(unitText(comparison));
}

// Any cell whose text equals the translated "ALARM" matches, whichever row it is in.
bool CompareReport::isAlarmCell(const QString& cell)
{
    return cell == tr("ALARM");
}

// The ReportContent objects are built once and shared by every row lambda. If any download has
// humidity, the humidity rows are added for all downloads. Downloads without valid humidity
// statistics then show "–" in those rows.
QVector<QStringList> CompareReport::rows(const Comparison& comparison)
{
    QVector<QStringList> out;
    QVector<std::shared_ptr<ReportContent>> contents;
    bool humidity = false;
    for (const ComparedDownload& item : comparison.items) {
        contents << std::make_shared<ReportContent>(item.download, item.summary);
        humidity |= item.download.hasHumidity();
    }
    auto row = [&](const QString& label, const std::function<QString(const ReportContent&)>& cell) {
        QStringList r{label};
        for (const auto& c : contents)
            r << cell(*c);
        out << r;
    };
    // Appends "at <time>" in the download's own clock, unless the time is the invalid marker. In
    // that case only the value is shown.
    auto valueAt = [](const ReportContent& c, const QString& value, qint64 time) {
        return time == Download::kInvalidTime ? value : tr("%1 at %2").arg(value, c.timeText(time));
    };
    row(tr("Samples"), [](const ReportContent& c) { return QString::number(c.summary().count); });
    row(tr("First sample"), [](const ReportContent& c) { return c.timeText(c.summary().firstTime); });
    row(tr("Last sample"), [](const ReportContent& c) { return c.timeText(c.summary().lastTime); });
    // Each download's times are its own logger's clock; loggers may be set to different zones.
    row(tr("Logger's clock"), [](const ReportContent& c) { return c.clock().offsetText(); });
    row(tr("Duration"), [](const ReportContent& c) { return durationWords(c.summary().durationSeconds()); });
    row(tr("Minimum temperature"), [&](const ReportContent& c) {
        const QuantityStats& t = c.summary().temperature;
        return t.isValid() ? valueAt(c, c.temperatureText(t.minimum) + QLatin1Char(' ') + c.temperatureUnit(), t.minimumTime)
                           : QStringLiteral("–");
    });
    row(tr("Maximum temperature"), [&](const ReportContent& c) {
        const QuantityStats& t = c.summary().temperature;
        return t.isValid() ? valueAt(c, c.temperatureText(t.maximum) + QLatin1Char(' ') + c.temperatureUnit(), t.maximumTime)
                           : QStringLiteral("–");
    });
    row(tr("Average temperature"), [](const ReportContent& c) {
        const QuantityStats& t = c.summary().temperature;
        return t.isValid() ? c.temperatureText(t.average) + QLatin1Char(' ') + c.temperatureUnit() : QStringLiteral("–");
    });
    row(tr("Mean kinetic temperature"), [](const ReportContent& c) {
        return c.summary().mktValid ? c.temperatureText(c.summary().mkt) + QLatin1Char(' ') + c.temperatureUnit()
                                    : QStringLiteral("–");
    });
    if (humidity) {
        row(tr("Minimum humidity"), [&](const ReportContent& c) {
            const QuantityStats& h = c.summary().humidity;
            return h.isValid() ? valueAt(c, ReportContent::humidityText(h.minimum) + QStringLiteral(" %RH"), h.minimumTime)
                               : QStringLiteral("–");
        });
        row(tr("Maximum humidity"), [&](const ReportContent& c) {
            const QuantityStats& h = c.summary().humidity;
            return h.isValid() ? valueAt(c, ReportContent::humidityText(h.maximum) + QStringLiteral(" %RH"), h.maximumTime)
                               : QStringLiteral("–");
        });
        row(tr("Average humidity"), [](const ReportContent& c) {
            const QuantityStats& h = c.summary().humidity;
            return h.isValid() ? ReportContent::humidityText(h.average) + QStringLiteral(" %RH") : QStringLiteral("–");
        });
    }
    // Alarm kinds at or after HighHumidity in the enum order are skipped when no download has
    // humidity. This matches the humidity rows above.
    for (int k = 0; k < kAlarmKindCount; ++k) {
        const AlarmKind kind = AlarmKind(k);
        if (kind >= AlarmKind::HighHumidity && !humidity)
            continue;
        row(ReportContent::alarmName(kind), [kind](const ReportContent& c) { return alarmVerdict(c, kind); });
    }
    row(tr("Verdict"), [](const ReportContent& c) { return c.verdictText(); });
    return out;
}

ExportResult CompareReport::writePdf(const Comparison& comparison, CompareAlignment alignment, const QString& path)
{
    ExportResult result;
    ExportFile file(path);
    if (!file.open()) {
        result.errorText = file.errorString();
        return result;
    }
    // The painter draws into the ExportFile's device, so nothing reaches the final path until
    // commit().
    QPdfWriter writer(file.device());
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 1200 dpi, one point is 1200 / 72 ≈ 16.67 device units. All sizes below are written in
    // points times pt.
    writer.setResolution(1200);
    writer.setTitle(tr("Comparison of %1 downloads").arg(comparison.items.size()));
    writer.setCreator(QStringLiteral("Logdesk %1").arg(QStringLiteral(LOGDESK_VERSION)));
    QPainter p;
    // If painting cannot start, the half-made file is discarded so no empty PDF is left at the
    // path.
    if (!p.begin(&writer)) {
        file.discard();
        result.errorText = tr("The PDF report %1 could not be started.").arg(path);
        return result;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const double pt = writer.resolution() / 72.0;
    const QString family = PdfReport::fontFamily();
    auto font = [&](double size, bool bold = false) {
        QFont f(family);
        f.setPointSizeF(size);
        f.setBold(bold);
        return f;
    };
    // The page margins are zero, so the 36 pt margin is applied by hand to every rectangle.
    const double pageW = writer.width(), pageH = writer.height();
    const double margin = 36 * pt;
    double y = margin;

    p.setFont(font(14, true));
    p.setPen(Qt::black);
    const QString title = alignment == CompareAlignment::RealTime ? tr("Comparison of downloads, on real time")
                                                                  : tr("Comparison of downloads, on time since start");
    p.drawText(QRectF(margin, y, pageW - 2 * margin, 22 * pt), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += 26 * pt;
    const QString note = unitNote(comparison);
    if (!note.isEmpty()) {
        p.setFont(font(9));
        p.drawText(QRectF(margin, y, pageW - 2 * margin, 14 * pt), Qt::AlignLeft | Qt::AlignVCenter, note);
        y += 18 * pt;
    }

    // The summaries table.
    const QStringList head = header(comparison);
    const QVector<QStringList> body = rows(comparison);
    const int columns = head.size();
    const double labelW = 110 * pt;
    // The width after the label column is split evenly among the downloads. The max(1, …) keeps
    // the division defined when the comparison has no items and only the label column exists.
    const double colW = (pageW - 2 * margin - labelW) / std::max(1, columns - 1);
    // More than six columns means more than five downloads; the font then shrinks from 7.5 pt to 6
    // pt.
    const QFont cellFont = font(columns > 6 ? 6 : 7.5);
    const QFont headFont = font(columns > 6 ? 6 : 7.5, true);
    // Each row is 2.2 font heights tall, which leaves room for a wrapped second line in narrow
    // columns.
    const double rowH = QFontMetricsF(cellFont, &writer).height() * 2.2;
    // Captures y by reference, so each call draws at the current height and then moves it down one
    // row. In the heading, every download column gets a short stroke in its series colour and
    // dash, which makes the table header the chart's legend.
    auto drawRow = [&](const QStringList& cells, const QFont& f, bool heading) {
        double x = margin;
        for (int c = 0; c < cells.size(); ++c) {
            const double w = c == 0 ? labelW : colW;
            const QRectF cell(x + 2 * pt, y, w - 4 * pt, rowH);
            if (heading && c > 0) {
                p.setPen(QPen(colour(c - 1), 2 * pt, dash(c - 1)));
                p.drawLine(QPointF(x + 2 * pt, y + rowH - 2 * pt), QPointF(x + w - 2 * pt, y + rowH - 2 * pt));
            }
            p.setPen(isAlarmCell(cells.at(c)) ? QColor(0xc0, 0x10, 0x10) : QColor(Qt::black));
            p.setFont(f);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, cells.at(c));
            x += w;
        }
        y += rowH;
        p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 0.5 * pt));
        p.drawLine(QPointF(margin, y), QPointF(pageW - margin, y));
    };
    drawRow(head, headFont, true);
    for (const QStringList& r : body)
        drawRow(r, cellFont, false);
    y += 12 * pt;

    // The chart: every download's temperature as min/max per column, limits as dashed lines.
    const QRectF area(margin + 40 * pt, y, pageW - 2 * margin - 50 * pt, std::max(120 * pt, pageH - margin - y - 30 * pt));
    // The ranges start at opposite extremes so the first download sets them. If no download has a
    // first sample, from stays above to and the chart is skipped.
    qint64 from = std::numeric_limits<qint64>::max(), to = std::numeric_limits<qint64>::min();
    double lo = 1e300, hi = -1e300;
    const bool differ = comparison.limitsDiffer();
    const RecordedClock axisClock = comparison.axisClock();
    const quint8 unit = comparison.unit;
    // Only enabled high and low temperature thresholds are returned, converted to the comparison's
    // unit.
    auto limitsOf = [unit](const Summary& s) {
        QVector<double> out;
        for (AlarmKind kind : {AlarmKind::HighTemperature, AlarmKind::LowTemperature})
            if (s.alarm(kind).enabled)
                out << celsiusToUnit(s.alarm(kind).threshold, unit);
        return out;
    };
    for (const ComparedDownload& item : comparison.items) {
        // Shifts each download's times by its axis offset for the chosen alignment, so every
        // series is placed on the same time axis.
        const qint64 offset = Comparison::axisOffset(item.download, alignment);
        if (item.summary.firstTime == Download::kInvalidTime)
            continue;
        from = std::min(from, item.summary.firstTime - offset);
        to = std::max(to, item.summary.lastTime - offset);
        if (item.summary.temperature.isValid()) {
            lo = std::min(lo, celsiusToUnit(item.summary.temperature.minimum, unit));
            hi = std::max(hi, celsiusToUnit(item.summary.temperature.maximum, unit));
            // Limits widen the value range so their dashed lines fall inside the chart.
            for (double limit : limitsOf(item.summary)) {
                lo = std::min(lo, limit);
                hi = std::max(hi, limit);
            }
        }
    }
    // The chart is drawn only for a time span longer than zero and at least one valid temperature.
    // A single shared instant, or no temperatures at all, leaves the page with just the table.
    if (from < to && lo <= hi) {
        // Round values on the axis, as on the download's own chart.
        const ChartScale scale = chartScale(lo, hi, 5);
        lo = scale.lo;
        hi = scale.hi;
        auto px = [&](double key) { return area.left() + (key - from) / double(to - from) * area.width(); };
        auto py = [&](double v) { return area.bottom() - (v - lo) / (hi - lo) * area.height(); };
        p.setPen(QPen(Qt::black, 0.6 * pt));
        p.drawRect(area);
        p.setFont(font(7));
        // The step / 1000 tolerance keeps floating-point rounding from dropping the top label when
        // lo + i·step lands a hair above hi.
        for (int i = 0; lo + i * scale.step <= hi + scale.step / 1000; ++i) {
            const double v = lo + i * scale.step;
            p.drawText(QRectF(margin, py(v) - 6 * pt, 36 * pt, 12 * pt), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(v, 'f', scale.decimals));
        }
        // Five time labels are placed at 0, ¼, ½, ¾ and the full span. Real-time labels are cut to
        // their first 16 characters, which drops the seconds. Since-start labels use
        // durationWords.
        for (int i = 0; i <= 4; ++i) {
            const double key = from + double(to - from) * i / 4;
            const QString label = alignment == CompareAlignment::RealTime
                ? QString::fromLatin1(axisClock.plainText(qint64(key)).left(16))
                : durationWords(qint64(key));
            // The end labels stay inside the chart's width.
            const double left = i == 0 ? px(key) : i == 4 ? px(key) - 100 * pt : px(key) - 50 * pt;
            p.drawText(QRectF(left, area.bottom() + 2 * pt, 100 * pt, 12 * pt),
                       (i == 0 ? Qt::AlignLeft : i == 4 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignTop, label);
        }
        // One column per point of chart width, never fewer than one.
        const int cols = std::max(1, int(area.width() / pt));
        // Clipping keeps paths and limit lines inside the chart frame. restore() lifts the clip
        // before the caption is drawn.
        p.save();
        p.setClipRect(area);
        for (int i = 0; i < comparison.items.size(); ++i) {
            const ComparedDownload& item = comparison.items.at(i);
            const qint64 offset = Comparison::axisOffset(item.download, alignment);
            // A shifted copy of the sample times; the invalid-time marker is left unshifted so it
            // keeps its meaning.
            QVector<qint64> times = item.download.times;
            for (qint64& t : times)
                if (t != Download::kInvalidTime)
                    t -= offset;
            QVector<double> values(item.download.temperatures.size());
            for (int k = 0; k < values.size(); ++k)
                values[k] = celsiusToUnit(item.download.temperatures.at(k), unit);
            // The column range is the shared from/to, so every download's columns line up on the
            // same x positions. The last argument is three sample intervals, at least 3; for
            // example, 180 for a 60-second interval.
            const QVector<ChartColumn> columnsOf = minMaxColumns(times, values, from, to, cols, 3 * std::max(1, item.download.sampleInterval()));
            QPainterPath path;
            bool open = false;
            for (int k = 0; k < columnsOf.size(); ++k) {
                const ChartColumn& col = columnsOf.at(k);
                if (col.empty)
                    continue; // narrower than a sample interval: the line runs on to the next sample
                const double x = area.left() + (k + 0.5) * area.width() / columnsOf.size();
                // A new subpath starts at the first drawn column and after a gap, so no line
                // bridges missing data. Each column then traces first → minimum → maximum → last,
                // a vertical stroke joined to its neighbours.
                if (!open || col.gapBefore)
                    path.moveTo(x, py(col.first));
                else
                    path.lineTo(x, py(col.first));
                path.lineTo(x, py(col.minimum));
                path.lineTo(x, py(col.maximum));
                path.lineTo(x, py(col.last));
                open = true;
            }
            p.setPen(QPen(colour(i), 1.0 * pt, dash(i)));
            p.drawPath(path);
            // When all downloads share the same limits, only the first download's limits are
            // drawn, in red. When the limits differ, each download's limits are drawn in its own
            // colour.
            if (differ || i == 0) {
                p.setPen(QPen(differ ? colour(i) : QColor(0xc0, 0x10, 0x10), 0.7 * pt, Qt::DashLine));
                for (double limit : limitsOf(item.summary))
                        p.drawLine(QPointF(area.left(), py(limit)), QPointF(area.right(), py(limit)));
            }
        }
        p.restore();
        p.setFont(font(7.5));
        p.setPen(Qt::black);
        const QString unitText = unit == 0 ? QStringLiteral("°C") : QStringLiteral("°F");
        p.drawText(QRectF(area.left(), area.bottom() + 14 * pt, area.width(), 12 * pt), Qt::AlignHCenter,
                   alignment == CompareAlignment::RealTime
                       ? tr("Temperature (%1); dashed straight lines: alarm limits; times in %2")
                             .arg(unitText, axisClock.offsetText())
                       : tr("Temperature (%1); dashed straight lines: alarm limits").arg(unitText));
    }
    // The painter must end before commit(), so the PDF is complete in the device when the file is
    // kept.
    p.end();
    if (!file.commit()) {
        result.errorText = file.errorString();
        return result;
    }
    result.ok = true;
    // The table and chart always share a single page.
    result.pages = 1;
    return result;
}
