/*
 * Draws a download's report as an A4 PDF: a summary page with the verdict banner, sections,
 * alarms, marks, integrity record and chart, then pages of the samples table. PdfReport::write
 * first runs drawSummary through a PageWriter in dry-run mode and measures the table with
 * tableLayout, because every footer needs the total page count before the first page is drawn. A
 * second PageWriter then draws for real, page by page, with a progress step before each new page.
 * All geometry is in points, and PageWriter::pt scales it to the writer's device units. The output
 * goes through ExportFile and is committed only when every page was drawn.
 */
#include "pdfreport.h"

#include "exportfile.h"
#include "progressstep.h"
#include "report_log.h"
#include "reportchart.h"
#include "reportcontent.h"

#include <logdesk_version.h>

#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {

// A4 portrait in points, and the frame of every page.
constexpr double kPageW = 595.276;
constexpr double kPageH = 841.89;
constexpr double kMarginX = 40;
constexpr double kTop = 34;
constexpr double kBottom = 30;
constexpr double kHeaderH = 32;
constexpr double kFooterH = 18;
// kBodyTop is 34 + 32 = 66 and kBodyBottom is 841.89 - 30 - 18 = 793.89 points. Everything between
// them is the body a page may fill.
constexpr double kBodyTop = kTop + kHeaderH;
constexpr double kBodyBottom = kPageH - kBottom - kFooterH;
constexpr double kBodyW = kPageW - 2 * kMarginX;

// The samples table.
constexpr double kRowH = 9.2;
constexpr double kTableFont = 6.8;
constexpr double kBlockGap = 10;
constexpr double kCaptionH = 14;

// Space the chart wants on the summary page; with less it gets a page of its own.
constexpr double kChartMinH = 240;
constexpr double kChartMaxH = 340;
constexpr int kMarksShown = 12;

// kAbove and kBelow colour values beyond the high and low limits. The fills colour the verdict
// banner and the integrity line.
const QColor kAbove(0xC0, 0x00, 0x00);
const QColor kBelow(0x00, 0x50, 0xC0);
const QColor kMuted(0x60, 0x60, 0x60);
const QColor kRule(0xB0, 0xB0, 0xB0);
const QColor kShade(0xF2, 0xF2, 0xF2);
const QColor kOkFill(0xE3, 0xF2, 0xE5);
const QColor kOkText(0x1B, 0x5E, 0x20);
const QColor kAlarmFill(0xFD, 0xE3, 0xE3);
const QColor kUnknownFill(0xEC, 0xEC, 0xEC);

// The samples table's geometry, from the font's real widths.
struct TableLayout
{
    // Widths in points of the number, time and value columns, and of one block holding them.
    // Blocks sit side by side on a page.
    double noW = 0, timeW = 0, valueW = 0, blockW = 0;
    int blocks = 3;
    int rows = 0;       // rows per block on one page
    bool humidity = true;
    // Samples on one table page, filled block by block.
    int perPage() const { return blocks * rows; }
};

// Draws pages one after the other, each with its header and footer.
class PageWriter
{
    Q_DECLARE_TR_FUNCTIONS(PdfReport)
public:
    // totalPages goes into every footer. pt converts points to device units, about 16.67 at the
    // 1200 dpi that write sets.
    PageWriter(QPdfWriter& writer, QPainter& painter, const ReportContent& content, int totalPages)
        : m_writer(writer), p(painter), c(content), m_total(totalPages)
    {
        pt = writer.resolution() / 72.0;
        m_family = PdfReport::fontFamily();
        m_created = tr("Created %1 with Logdesk %2")
                        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                             QStringLiteral(LOGDESK_VERSION));
    }

    double pt = 1;
    QPainter& painterRef() { return p; }

    QFont font(double size, bool bold = false) const
    {
        QFont f(m_family);
        f.setPointSizeF(size);
        f.setBold(bold);
        return f;
    }
    // Every coordinate the drawing helpers take is in points; this is where they become device
    // units.
    QRectF rect(double x, double y, double w, double h) const { return QRectF(x * pt, y * pt, w * pt, h * pt); }
    double advance(const QFont& f, const QString& text) const
    {
        // Measured against the painter's device and divided back into points, so widths match what
        // is drawn.
        return QFontMetricsF(f, p.device()).horizontalAdvance(text) / pt;
    }

    void text(double x, double y, double w, double h, const QString& s, int flags, const QFont& f,
              const QColor& colour = Qt::black)
    {
        // In a dry run nothing is painted, but callers still advance y, which is how the summary's
        // height is measured.
        if (m_dry)
            return;
        p.setFont(f);
        p.setPen(colour);
        const QFontMetricsF fm(f, p.device());
        // Text longer than its box is cut with an ellipsis instead of running into the next
        // column.
        p.drawText(rect(x, y, w, h), flags, fm.elidedText(s, Qt::ElideRight, w * pt));
    }
    void rule(double x1, double y, double x2, const QColor& colour = kRule, double width = 0.5)
    {
        if (m_dry)
            return;
        p.setPen(QPen(colour, width * pt));
        p.drawLine(QPointF(x1 * pt, y * pt), QPointF(x2 * pt, y * pt));
    }

    int page() const { return m_page; }
    // Measures without drawing.
    void setDryRun(bool dry) { m_dry = dry; }
    void fill(double x, double y, double w, double h, const QColor& colour)
    {
        if (!m_dry)
            p.fillRect(rect(x, y, w, h), colour);
    }

    void newPage()
    {
        // The writer already holds a page once painting begins, so only the second and later pages
        // ask for a new one.
        if (m_page > 0)
            m_writer.newPage();
        ++m_page;
        // Each page is framed as soon as it begins, so the footer shows the page number just
        // counted.
        drawFrame();
    }

private:
    void drawFrame()
    {
        const QFont title = font(12, true);
        const QFont small = font(7.5);
        const double right = kMarginX + kBodyW;
        // The title box and the logger-line box overlap in the middle; each is aligned to its own
        // side.
        text(kMarginX, kTop, kBodyW * 0.6, 16, c.title(), Qt::AlignLeft | Qt::AlignVCenter, title);
        text(kMarginX + kBodyW * 0.4, kTop, kBodyW * 0.6, 16, c.loggerLine(), Qt::AlignRight | Qt::AlignVCenter,
             font(9, true));
        const QString description = c.download().device.description;
        text(kMarginX, kTop + 16, kBodyW, 11, description, Qt::AlignRight | Qt::AlignVCenter, small, kMuted);
        rule(kMarginX, kTop + kHeaderH - 4, right, Qt::black, 0.8);

        // The footer rule sits 6 points below the body's bottom edge.
        const double fy = kPageH - kBottom - kFooterH + 6;
        rule(kMarginX, fy, right);
        text(kMarginX, fy + 2, kBodyW * 0.5, 10, c.timeZoneLine(), Qt::AlignLeft | Qt::AlignVCenter, small, kMuted);
        text(kMarginX + kBodyW * 0.3, fy + 2, kBodyW * 0.4, 10, m_created, Qt::AlignHCenter | Qt::AlignVCenter, small,
             kMuted);
        text(kMarginX + kBodyW * 0.7, fy + 2, kBodyW * 0.3, 10, tr("page %1 of %2").arg(m_page).arg(m_total),
             Qt::AlignRight | Qt::AlignVCenter, small);
    }

    QPdfWriter& m_writer;
    QPainter& p;
    const ReportContent& c;
    int m_total;
    int m_page = 0;
    QString m_family;
    QString m_created;
    bool m_dry = false;
};

// Returns the y below the section: a 16-point heading, 11.5 points per line and 8 points of space.
// Four lines starting at 100 end at 170.
double drawSection(PageWriter& w, const ReportSection& s, double x, double y, double width)
{
    w.text(x, y, width, 12, s.title, Qt::AlignLeft | Qt::AlignVCenter, w.font(9, true));
    w.rule(x, y + 13, x + width);
    y += 16;
    const QFont label = w.font(7.8);
    const QFont value = w.font(7.8);
    // Labels take 42 percent of the column and values the rest.
    const double labelW = width * 0.42;
    for (const ReportLine& line : s.lines) {
        w.text(x, y, labelW - 4, 11.5, line.label, Qt::AlignLeft | Qt::AlignVCenter, label, kMuted);
        w.text(x + labelW, y, width - labelW, 11.5, line.text, Qt::AlignLeft | Qt::AlignVCenter, value);
        y += 11.5;
    }
    return y + 8;
}

// Whether the record is still what was saved, its fingerprint, and a block per sign-off.
double drawRecord(PageWriter& w, const ReportContent& c, double y)
{
    w.text(kMarginX, y, kBodyW, 12, c.integrityTitle(), Qt::AlignLeft | Qt::AlignVCenter, w.font(9, true));
    w.rule(kMarginX, y + 13, kMarginX + kBodyW);
    y += 16;
    const ReportRecord& r = c.record();
    // The text is green only when the record is stored and its integrity state is intact. A
    // modified record is red on a red fill, and anything else is muted.
    const bool intact = r.stored && r.integrity.state == IntegrityState::Intact;
    if (c.isModified())
        w.fill(kMarginX, y, kBodyW, 13, kAlarmFill);
    w.text(kMarginX + 3, y, kBodyW - 6, 13, c.integrityText(), Qt::AlignLeft | Qt::AlignVCenter, w.font(8.5, true),
           c.isModified() ? kAbove : (intact ? kOkText : kMuted));
    y += 15;
    const double labelW = kBodyW * 0.21;
    w.text(kMarginX, y, labelW - 4, 11.5, c.fingerprintLabel(), Qt::AlignLeft | Qt::AlignVCenter, w.font(7.8), kMuted);
    w.text(kMarginX + labelW, y, kBodyW - labelW, 11.5, c.fingerprintText(), Qt::AlignLeft | Qt::AlignVCenter,
           w.font(7.4));
    y += 11.5 + 8;
    // A record that is not stored has no sign-offs to show, so the record ends after the
    // fingerprint.
    if (!r.stored)
        return y;

    w.text(kMarginX, y, kBodyW, 12, c.signOffsTitle(), Qt::AlignLeft | Qt::AlignVCenter, w.font(9, true));
    w.rule(kMarginX, y + 13, kMarginX + kBodyW);
    y += 16;
    if (r.signOffs.isEmpty()) {
        w.text(kMarginX, y, kBodyW, 11.5, c.noSignOffsText(), Qt::AlignLeft | Qt::AlignVCenter, w.font(7.8), kMuted);
        return y + 11.5 + 8;
    }
    for (const SignOff& o : r.signOffs) {
        const QVector<ReportLine> lines = c.signOffLines(o);
        // Each sign-off is a block with a 2-point bar down its left edge, as tall as its lines
        // plus 6 points.
        const double h = lines.size() * 11.5 + 6;
        w.fill(kMarginX, y, 2, h, kMuted);
        double ly = y + 3;
        for (const ReportLine& line : lines) {
            w.text(kMarginX + 8, ly, labelW - 10, 11.5, line.label, Qt::AlignLeft | Qt::AlignVCenter, w.font(7.8), kMuted);
            w.text(kMarginX + labelW, ly, kBodyW - labelW, 11.5, line.text, Qt::AlignLeft | Qt::AlignVCenter,
                   w.font(7.8, line.label == lines.first().label));
            ly += 11.5;
        }
        y += h + 6;
    }
    return y + 4;
}

// The verdict banner, the sections in two columns, the alarm table and the marks. Returns where
// the page's free space begins.
double drawSummary(PageWriter& w, const ReportContent& c, double y)
{
    const double bannerH = 26;
    // The banner's colour follows the verdict: alarm, unknown, or within limits.
    w.fill(kMarginX, y, kBodyW, bannerH, c.isAlarm() ? kAlarmFill : c.isUnknown() ? kUnknownFill : kOkFill);
    const QString verdict = c.verdictLabel() + QLatin1String(": ") + c.verdictText();
    w.text(kMarginX + 8, y, kBodyW * 0.45, bannerH, verdict, Qt::AlignLeft | Qt::AlignVCenter, w.font(13, true),
           c.isAlarm() ? kAbove : c.isUnknown() ? kMuted : kOkText);
    const Summary& s = c.summary();
    // Without a valid first time, only the count is given.
    const QString period = s.firstTime == Download::kInvalidTime
                               ? PdfReport::tr("%n samples", nullptr, s.count)
                               : PdfReport::tr("%n samples, %1 to %2", nullptr, s.count)
                                     .arg(c.timeText(s.firstTime), c.timeText(s.lastTime));
    w.text(kMarginX + kBodyW * 0.4, y, kBodyW * 0.6 - 8, bannerH, period, Qt::AlignRight | Qt::AlignVCenter,
           w.font(8));
    y += bannerH + 10;

    const QVector<ReportSection> sections = c.sections();
    const double colW = (kBodyW - 18) / 2;
    // The logger and its settings on the left, the recording and its figures on the right.
    double left = y, right = y;
    // The first half, rounded up, goes to the left column: 5 sections put 3 on the left and 2 on
    // the right.
    const int half = (int(sections.size()) + 1) / 2;
    for (int i = 0; i < sections.size(); ++i) {
        if (i < half)
            left = drawSection(w, sections.at(i), kMarginX, left, colW);
        else
            right = drawSection(w, sections.at(i), kMarginX + colW + 18, right, colW);
    }
    // What follows starts below the longer column.
    y = std::max(left, right) + 2;
    if (s.clockJumped()) {
        w.text(kMarginX, y, kBodyW, 12, c.clockJumpText(), Qt::AlignLeft | Qt::AlignVCenter, w.font(7.8, true),
               kAbove);
        y += 12 + 8;
    }

    const QVector<ReportAlarmRow> alarms = c.alarmRows();
    if (!alarms.isEmpty()) {
        w.text(kMarginX, y, kBodyW, 12, PdfReport::tr("Alarms"), Qt::AlignLeft | Qt::AlignVCenter, w.font(9, true));
        y += 15;
        // Relative widths of the alarm table's nine columns; cells beyond the ninth are not drawn.
        static const double kWeights[] = {1.25, 0.8, 0.95, 0.65, 0.75, 0.7, 1.15, 1.35, 0.6};
        double total = 0;
        for (double x : kWeights)
            total += x;
        const QStringList header = c.alarmHeader();
        const double rowH = 12;
        w.fill(kMarginX, y, kBodyW, rowH + 2, kShade);
        auto drawRow = [&](const QStringList& cells, const QFont& font, const ReportAlarmRow* row) {
            double x = kMarginX;
            for (int i = 0; i < cells.size() && i < int(std::size(kWeights)); ++i) {
                const double cw = kBodyW * kWeights[i] / total;
                QColor colour = Qt::black;
                QFont f = font;
                // The last cell of an enabled row carries its verdict, in bold and in the
                // verdict's colour. A disabled row is muted except for its first cell.
                if (row && i == cells.size() - 1 && row->enabled) {
                    colour = row->alarm ? kAbove : row->unknown ? kMuted : kOkText;
                    f.setBold(true);
                }
                if (row && !row->enabled && i > 0)
                    colour = kMuted;
                w.text(x + 3, y, cw - 5, rowH + 2, cells.at(i), Qt::AlignLeft | Qt::AlignVCenter, f, colour);
                x += cw;
            }
            // The lambda moves the shared y, so rows stack in call order.
            y += rowH + 2;
        };
        drawRow(header, w.font(7.2, true), nullptr);
        for (const ReportAlarmRow& row : alarms) {
            drawRow(row.cells, w.font(7.2), &row);
            w.rule(kMarginX, y, kMarginX + kBodyW, kShade);
        }
        y += 10;
    }

    const Download& d = c.download();
    if (!d.marks.isEmpty()) {
        w.text(kMarginX, y, kBodyW, 12, PdfReport::tr("Marks (%1)").arg(d.marks.size()),
               Qt::AlignLeft | Qt::AlignVCenter, w.font(9, true));
        y += 15;
        // At most 12 marks are listed, column by column: 5 marks give 3 rows, marks 1 to 3 on the
        // left and marks 4 and 5 on the right.
        const int shown = std::min(int(d.marks.size()), kMarksShown);
        const double colW = kBodyW / 2;
        const int rows = (shown + 1) / 2;
        for (int i = 0; i < shown; ++i) {
            const DownloadMark& m = d.marks.at(i);
            QString line = c.timeText(m.time) + QLatin1String("   ") + c.temperatureText(m.temperature)
                           + QLatin1Char(' ') + c.temperatureUnit();
            if (d.hasHumidity())
                line += QLatin1String("   ") + ReportContent::humidityText(m.humidity) + QLatin1Char(' ')
                        + ReportContent::humidityUnit();
            w.text(kMarginX + (i / rows) * colW, y + (i % rows) * 11, colW - 6, 11, line,
                   Qt::AlignLeft | Qt::AlignVCenter, w.font(7.5));
        }
        y += rows * 11;
        // Marks beyond those shown are counted rather than listed.
        if (d.marks.size() > shown) {
            w.text(kMarginX, y, kBodyW, 11,
                   PdfReport::tr("%n more marks in the spreadsheet export.", nullptr, int(d.marks.size()) - shown),
                   Qt::AlignLeft | Qt::AlignVCenter, w.font(7.5), kMuted);
            y += 11;
        }
        y += 8;
    }
    // The integrity record follows the marks, and its end is where the chart may begin.
    return drawRecord(w, c, y);
}

TableLayout tableLayout(PageWriter& w, const ReportContent& c)
{
    TableLayout t;
    t.humidity = c.hasHumidity();
    const QFont f = w.font(kTableFont);
    // Each column's width comes from a string of the widest text it holds, plus padding.
    t.noW = w.advance(f, QStringLiteral("000000")) + 2;
    t.timeW = w.advance(f, QStringLiteral("0000-00-00 00:00:00")) + 8;
    t.valueW = w.advance(f, QStringLiteral("-000.0 \u25B2")) + 4;
    t.blockW = t.noW + t.timeW + t.valueW * (t.humidity ? 2 : 1);
    // Fits as many blocks as possible with a 10-point gap between them, at least 1 and at most 4.
    // A block 160 points wide gives int(525.276 / 170) = 3.
    t.blocks = std::clamp(int((kBodyW + kBlockGap) / (t.blockW + kBlockGap)), 1, 4);
    // Rows per block fill the body below the caption and the header row: int(700.69 / 9.2) = 76,
    // so three blocks hold 228 samples a page.
    t.rows = int((kBodyBottom - kBodyTop - kCaptionH - kRowH - 4) / kRowH);
    return t;
}

// One page of the samples table, from sample `first`.
void drawSamplePage(PageWriter& w, const ReportContent& c, const TableLayout& t, int first)
{
    const Download& d = c.download();
    const Summary& s = c.summary();
    const int n = d.count();
    // The page holds samples first to last - 1; the final page may be short.
    const int last = std::min(n, first + t.perPage());
    QPainter& p = w.painterRef();

    const QString caption = PdfReport::tr("Samples %1 to %2 of %3").arg(first + 1).arg(last).arg(n)
                            + QLatin1String("    ") + PdfReport::tr("\u25B2 above the high limit, \u25BC below the low limit");
    w.text(kMarginX, kBodyTop, kBodyW, kCaptionH - 2, caption, Qt::AlignLeft | Qt::AlignVCenter, w.font(7.5),
           kMuted);

    const AlarmStats& ht = s.alarm(AlarmKind::HighTemperature);
    const AlarmStats& lt = s.alarm(AlarmKind::LowTemperature);
    const AlarmStats& hh = s.alarm(AlarmKind::HighHumidity);
    const AlarmStats& lh = s.alarm(AlarmKind::LowHumidity);
    // A limit marks values only when it applies to this logger and is enabled.
    auto on = [](const AlarmStats& a) { return a.applies && a.enabled; };

    const QFont f = w.font(kTableFont);
    const QFont bold = w.font(kTableFont, true);
    const QFontMetricsF fm(f, p.device());
    const QFontMetricsF fmBold(bold, p.device());
    const double pt = w.pt;
    // The leftover width is shared out between the blocks, so the last block ends at the right
    // margin.
    const double spacing = (t.blocks > 1) ? (kBodyW - t.blocks * t.blockW) / (t.blocks - 1) : 0;
    const double top = kBodyTop + kCaptionH;
    // Baseline offset in points that centres the font's height within a row.
    const double baseline = (kRowH - fm.height() / pt) / 2 + fm.ascent() / pt;

    // Right-aligned numbers; a value beyond a limit in colour and bold with its arrow.
    auto value = [&](double x, double y, double width, const QString& s, int mark) {
        const QFont& vf = mark ? bold : f;
        const QFontMetricsF& vm = mark ? fmBold : fm;
        QString shown = s;
        if (mark)
            shown += mark > 0 ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
        p.setFont(vf);
        p.setPen(mark > 0 ? kAbove : mark < 0 ? kBelow : QColor(Qt::black));
        // Right-aligned 3 points inside the column by subtracting the text's width from the
        // column's right edge.
        p.drawText(QPointF((x + width - 3) * pt - vm.horizontalAdvance(shown), (y + baseline) * pt), shown);
    };

    for (int b = 0; b < t.blocks; ++b) {
        // Block b holds the next t.rows samples, so a page reads down one block and then the next.
        const int from = first + b * t.rows;
        // A short last page leaves the remaining blocks empty.
        if (from >= last)
            break;
        const int to = std::min(last, from + t.rows);
        const double x = kMarginX + b * (t.blockW + spacing);
        double y = top;

        // These calls paint through the painter directly, not through PageWriter's dry-run checks.
        p.fillRect(w.rect(x, y, t.blockW, kRowH + 2), kShade);
        w.text(x, y, t.noW - 3, kRowH + 2, c.indexHeader(), Qt::AlignRight | Qt::AlignVCenter, bold);
        w.text(x + t.noW + 4, y, t.timeW, kRowH + 2, c.timeHeader(), Qt::AlignLeft | Qt::AlignVCenter, bold);
        w.text(x + t.noW + t.timeW, y, t.valueW - 3, kRowH + 2, c.temperatureUnit(), Qt::AlignRight | Qt::AlignVCenter,
               bold);
        if (t.humidity)
            w.text(x + t.noW + t.timeW + t.valueW, y, t.valueW - 3, kRowH + 2, ReportContent::humidityUnit(),
                   Qt::AlignRight | Qt::AlignVCenter, bold);
        y += kRowH + 4;

        for (int i = from; i < to; ++i) {
            // Every second row gets a shaded band.
            if ((i - from) % 2 == 1)
                p.fillRect(w.rect(x, y, t.blockW, kRowH), kShade);
            p.setFont(f);
            p.setPen(kMuted);
            const QString no = QString::number(i + 1);
            p.drawText(QPointF((x + t.noW - 3) * pt - fm.horizontalAdvance(no), (y + baseline) * pt), no);
            p.setPen(Qt::black);
            const qint64 time = d.times.at(i);
            // A sample whose time could not be read shows an en dash.
            p.drawText(QPointF((x + t.noW + 4) * pt, (y + baseline) * pt),
                       time == Download::kInvalidTime ? QStringLiteral("\u2013")
                                                      : QString::fromLatin1(c.clock().plainText(time)));
            const double tc = d.temperatures.at(i);
            // Gives 1 above the high limit, -1 below the low limit and 0 otherwise; the high limit
            // is tested first.
            const int tmark = on(ht) && tc > ht.threshold ? 1 : on(lt) && tc < lt.threshold ? -1 : 0;
            value(x + t.noW + t.timeW, y, t.valueW, c.temperatureText(tc), tmark);
            if (t.humidity) {
                const double h = d.humidities.at(i);
                const int hmark = on(hh) && h > hh.threshold ? 1 : on(lh) && h < lh.threshold ? -1 : 0;
                value(x + t.noW + t.timeW + t.valueW, y, t.valueW, ReportContent::humidityText(h), hmark);
            }
            y += kRowH;
        }
    }
}

} // namespace

QString PdfReport::fontFamily()
{
    // One family with Latin and Chinese glyphs, so every text embeds from the same font.
    static const char* const kPreferred[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Microsoft YaHei",
                                             "SimHei", "DejaVu Sans"};
    // The first installed family in the list is used; with none installed, the application's font
    // is used.
    const QStringList families = QFontDatabase().families();
    for (const char* name : kPreferred) {
        const QString family = QString::fromLatin1(name);
        if (families.contains(family))
            return family;
    }
    return QGuiApplication::font().family();
}

ExportResult PdfReport::write(const ReportContent& content, const QString& path, const ExportProgress& progress)
{
    ExportResult result;
    // ExportFile writes into a temporary file beside the target, so only commit() puts the PDF in
    // place.
    ExportFile file(path);
    if (!file.open()) {
        result.errorText = file.errorString();
        return result;
    }

    QPdfWriter writer(file.device());
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    // Zero margins make the page itself the frame that the layout constants assume.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 1200 dpi, one point is 1200 / 72 device units.
    writer.setResolution(1200);
    writer.setTitle(content.title() + QLatin1String(", ") + content.loggerLine());
    writer.setCreator(QStringLiteral("Logdesk %1").arg(QStringLiteral(LOGDESK_VERSION)));

    QPainter painter;
    if (!painter.begin(&writer)) {
        // Discarding first means nothing written so far is kept.
        file.discard();
        result.errorText = tr("The PDF report %1 could not be started.").arg(path);
        return result;
    }
    painter.setRenderHint(QPainter::Antialiasing);

    // Every footer says how many pages there are, so the layout is measured first: the summary
    // once without drawing, the samples table from the font's widths.
    PageWriter measure(writer, painter, content, 0);
    measure.setDryRun(true);
    const double summaryEnd = drawSummary(measure, content, kBodyTop);
    // The chart shares the first page when at least 240 points remain after the summary and an
    // 8-point gap, that is, when the summary ends by 545.89.
    const bool chartOnFirst = kBodyBottom - summaryEnd - 8 >= kChartMinH;
    const TableLayout table = tableLayout(measure, content);
    const int n = content.download().count();
    // Rounds up: 1000 samples at 228 a page take 5 pages, and no samples take none.
    const int samplePages = n > 0 ? (n + table.perPage() - 1) / table.perPage() : 0;
    // One summary page, one chart page when the chart did not fit on it, then the table pages.
    const int total = 1 + (chartOnFirst ? 0 : 1) + samplePages;

    ProgressStep steps(progress, total, 1);
    PageWriter pages(writer, painter, content, total);
    bool cancelled = false;
    pages.newPage();
    const double y = drawSummary(pages, content, kBodyTop);
    ReportChart chart(content);
    if (chartOnFirst) {
        // The chart gets the free space, capped at 340 points.
        const double h = std::min(kChartMaxH, kBodyBottom - y - 8);
        chart.draw(painter, pages.rect(kMarginX, y + 4, kBodyW, h), pages.pt);
    } else if ((cancelled = !steps.step(pages.page())) == false) {
        pages.newPage();
        // On its own page the chart is 60 points taller than the cap on the summary page.
        chart.draw(painter, pages.rect(kMarginX, kBodyTop + 4, kBodyW, kChartMaxH + 60), pages.pt);
    }
    for (int first = 0; first < n && !cancelled; first += table.perPage()) {
        // Each sample page is preceded by a progress step, which can also stop the loop.
        if (!steps.step(pages.page())) {
            cancelled = true;
            break;
        }
        pages.newPage();
        drawSamplePage(pages, content, table, first);
    }
    // The painter is ended before the file is committed or discarded, so the PDF is complete on
    // the device.
    painter.end();

    if (cancelled) {
        // A cancelled export drops what was written.
        file.discard();
        result.cancelled = true;
        result.errorText = tr("The export was cancelled; no file was written.");
        return result;
    }
    if (!file.commit()) {
        result.errorText = file.errorString();
        return result;
    }
    // finish is called only after a successful commit.
    steps.finish();
    result.ok = true;
    result.pages = total;
    result.rows = n;
    qCDebug(lcReport).noquote() << "PdfReport::write" << path << total << "pages";
    return result;
}
