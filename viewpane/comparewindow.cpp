/*
 * A dialog that charts several downloads' temperatures on one plot and summarises them in a table
 * below it. Each download becomes a Series: fixed wall-clock keys plus a LodPyramid over its
 * temperatures. placeKeys() maps the wall keys onto the axis for the chosen alignment, sets the
 * ticker, label, limit lines and range. Each x range change, and each change of the plot's width,
 * calls rebuild(), which decimates every series to the visible columns and fits the y axis around
 * the data and the limit lines. A language change redoes every text, the table and the keys, and
 * the constructor relies on that to fill them the first time.
 */
#include "comparewindow.h"

#include "lodpyramid.h"
#include "viewdata.h"

#include <comparereport.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct Series
{
    // wall never changes after construction. keys are recomputed from it by placeKeys on each
    // alignment change. step is LodPyramid::regularStep of keys, passed back to columnsFor. graph
    // belongs to the plot.
    std::vector<double> wall;   // wall-clock keys of the recording's own clock (seconds counted as UTC)
    double toAxisClock = 0;     // added to them for the real-time axis (Comparison::axisClock)
    std::vector<double> keys;   // on the shared axis
    LodPyramid values;
    double step = 0;
    QCPGraph* graph = nullptr;
};

// Time since start on the axis: "3 d 04:00".
class SinceStartTicker : public QCPAxisTicker
{
protected:
    double getTickStep(const QCPRange& range) override
    {
        // Picks the smallest step that gives at most 8 ticks. A 10-day range (864000 s) gives 10
        // ticks at 1 day but 5 at 2 days, so the step is 2 days.
        static const double kSteps[] = {60, 300, 900, 1800, 3600, 3 * 3600, 6 * 3600, 12 * 3600, 86400, 2 * 86400,
                                        7 * 86400, 14 * 86400, 28 * 86400};
        for (double s : kSteps)
            if (range.size() / s <= 8)
                return s;
        // Past the list, multiples of 28 days: a 400-day range needs 50 days per tick, 50/28
        // rounds up to 2, so the step is 56 days.
        return 28 * 86400 * std::ceil(range.size() / 8 / (28 * 86400));
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        // Tick 273600 s gives 3 days and 14400 s left, which shows as "3 d 04:00".
        const qint64 s = qint64(std::llround(tick));
        const qint64 days = s / 86400, rest = std::abs(s % 86400);
        const QString clock = QStringLiteral("%1:%2").arg(rest / 3600, 2, 10, QLatin1Char('0')).arg((rest % 3600) / 60, 2, 10, QLatin1Char('0'));
        return days ? CompareWindow::tr("%1 d %2").arg(days).arg(clock) : clock;
    }
};

} // namespace

class CompareWindowPrivate
{
public:
    Comparison comparison;
    CompareAlignment alignment = CompareAlignment::RealTime;
    std::vector<Series> series;
    QLabel* title = nullptr;
    QLabel* unitNote = nullptr;
    QLabel* alignLabel = nullptr;
    QComboBox* align = nullptr;
    QPushButton* exportButton = nullptr;
    QCustomPlot* plot = nullptr;
    QTableWidget* table = nullptr;
    QList<QCPAbstractItem*> limitItems;
    // Set while a range change runs rebuild(), so a range change raised during it starts no nested
    // rebuild.
    bool inRange = false;
    // -1 matches no real width, so the first afterLayout always rebuilds.
    int builtWidth = -1; // the chart's width in pixels when its columns were last computed

    void fillTable();
    void placeKeys();
    void drawLimits();
};

CompareWindow::CompareWindow(Comparison comparison, QWidget* parent)
    : QDialog(parent), d(new CompareWindowPrivate)
{
    d->comparison = std::move(comparison);
    setObjectName(QStringLiteral("dlgCompare"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 760);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    d->title = new QLabel(this);
    d->title->setObjectName(QStringLiteral("lblCompareTitle"));
    QFont tf = d->title->font();
    tf.setBold(true);
    d->title->setFont(tf);
    d->alignLabel = new QLabel(this);
    d->align = new QComboBox(this);
    d->align->setObjectName(QStringLiteral("cbbAlignment"));
    d->alignLabel->setBuddy(d->align);
    d->exportButton = new QPushButton(this);
    d->exportButton->setObjectName(QStringLiteral("btnComparePdf"));
    top->addWidget(d->title, 1);
    top->addWidget(d->alignLabel);
    top->addWidget(d->align);
    top->addWidget(d->exportButton);
    layout->addLayout(top);
    d->unitNote = new QLabel(this);
    d->unitNote->setObjectName(QStringLiteral("lblCompareUnit"));
    d->unitNote->setWordWrap(true);
    layout->addWidget(d->unitNote);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    d->plot = new QCustomPlot(split);
    d->plot->setObjectName(QStringLiteral("comparePlot"));
    d->plot->setMinimumHeight(240);
    d->plot->setFocusPolicy(Qt::StrongFocus);
    d->table = new QTableWidget(split);
    d->table->setObjectName(QStringLiteral("tblCompare"));
    d->table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->table->verticalHeader()->hide();
    d->table->setMinimumHeight(120);
    split->addWidget(d->plot);
    split->addWidget(d->table);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    QCustomPlot* plot = d->plot;
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->axisRect()->setRangeDrag(Qt::Horizontal);
    plot->axisRect()->setRangeZoom(Qt::Horizontal);
    plot->setNoAntialiasingOnDrag(true);
    plot->setPlottingHint(QCP::phFastPolylines, true);

    for (int i = 0; i < d->comparison.items.size(); ++i) {
        const ComparedDownload& item = d->comparison.items.at(i);
        const ChartSeries cs = chartSeriesFor(item.download, item.summary);
        Series s;
        s.wall = cs.keys;
        // Difference between the axis clock's offset and the recording's, in the keys' seconds. A
        // recording at UTC+08:00 on a UTC+01:00 axis gets -25200, so 12:00 recorded shows as
        // 05:00, the same instant.
        s.toAxisClock = double(d->comparison.axisClock().offset() - item.download.recordedOffset());
        s.values = LodPyramid(cs.temperature);
        s.graph = plot->addGraph();
        // A cosmetic pen without antialiasing: the dashes stay on the painter's fast path, so ten
        // series replot about as fast as one.
        QPen pen(CompareReport::colour(i), 0, CompareReport::dash(i));
        pen.setCosmetic(true);
        s.graph->setPen(pen);
        s.graph->setAntialiased(false);
        // Adaptive sampling is off because rebuild() already hands over at most a few points per
        // column.
        s.graph->setAdaptiveSampling(false);
        s.graph->setName(CompareReport::seriesName(item));
        d->series.push_back(std::move(s));
    }
    // The key of the series: widgets beside the chart rather than the chart's own legend, which
    // would lay out and draw every name again on each replot of a pan or zoom.
    auto* key = new QWidget(this);
    key->setObjectName(QStringLiteral("wgtCompareKey"));
    auto* keyGrid = new QGridLayout(key);
    keyGrid->setContentsMargins(4, 0, 4, 0);
    keyGrid->setHorizontalSpacing(8);
    keyGrid->setVerticalSpacing(2);
    const int n = d->comparison.items.size();
    // Up to 3 series take one per row, 4 to 6 take two, and more take three. Seven series fill
    // rows 0 to 2.
    const int perRow = n > 6 ? 3 : n > 3 ? 2 : 1;
    const qreal dpr = devicePixelRatioF();
    for (int i = 0; i < n; ++i) {
        // Scaled by the device pixel ratio so the dash sample stays sharp on high-density screens.
        QPixmap sample(QSize(36, 12) * dpr);
        sample.setDevicePixelRatio(dpr);
        sample.fill(Qt::transparent);
        {
            QPainter p(&sample);
            p.setPen(QPen(CompareReport::colour(i), 1.5, CompareReport::dash(i)));
            p.drawLine(QPointF(1, 6), QPointF(35, 6));
        }
        auto* line = new QLabel(key);
        line->setPixmap(sample);
        auto* name = new QLabel(CompareReport::seriesName(d->comparison.items.at(i)), key);
        name->setTextFormat(Qt::PlainText);
        name->setAccessibleName(name->text());
        line->setAccessibleName(name->text());
        // Each entry takes two grid columns, sample then name. With perRow 2, series 4 lands in
        // row 2, columns 0 and 1.
        keyGrid->addWidget(line, i / perRow, 2 * (i % perRow));
        keyGrid->addWidget(name, i / perRow, 2 * (i % perRow) + 1);
    }
    // The last name column stretches, so the entries stay packed to the left.
    keyGrid->setColumnStretch(2 * perRow - 1, 1);
    layout->insertWidget(layout->indexOf(split), key);
    // Fires on pan and zoom, and on the setRange calls in placeKeys.
    connect(plot->xAxis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), this, [this] {
        if (d->inRange)
            return;
        d->inRange = true;
        rebuild();
        d->inRange = false;
    });
    // The columns follow the chart's width: computed before the window was first laid out, they
    // were a handful and the series showed as a single bar until the user panned.
    connect(plot, &QCustomPlot::afterLayout, this, [this] {
        if (d->plot->axisRect()->width() != d->builtWidth)
            rebuild();
    });
    connect(d->align, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { setAlignment(index == 1 ? CompareAlignment::SinceStart : CompareAlignment::RealTime); });
    connect(d->exportButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Export the comparison"), QString(),
                                                          tr("PDF files (*.pdf)"));
        if (!path.isEmpty())
            exportPdf(path);
    });

    QEvent language(QEvent::LanguageChange);
    // Called directly rather than posted, so the dialog is complete when the constructor returns.
    changeEvent(&language); // the texts, the table and the keys
}

CompareWindow::~CompareWindow() = default;

const Comparison& CompareWindow::comparison() const { return d->comparison; }
CompareAlignment CompareWindow::alignment() const { return d->alignment; }
QCustomPlot* CompareWindow::plot() const { return d->plot; }
// at() throws std::out_of_range for an index with no series.
const std::vector<double>& CompareWindow::keysOf(int i) const { return d->series.at(size_t(i)).keys; }

void CompareWindow::setAlignment(CompareAlignment alignment)
{
    d->alignment = alignment;
    // Keeps the combo in step when the alignment is set from code rather than by the user.
    d->align->setCurrentIndex(alignment == CompareAlignment::SinceStart ? 1 : 0);
    d->placeKeys();
}

void CompareWindowPrivate::placeKeys()
{
    // Opposite sentinels that stay crossed when every series is empty. No year text is set and the
    // range is left unchanged in that case.
    double from = 1e300, to = -1e300;
    for (Series& s : series) {
        // Real time: wall-clock keys of the axis' clock, the same instant on the same key; since
        // start: seconds from the recording's first sample.
        const double shift = alignment == CompareAlignment::SinceStart ? (s.wall.empty() ? 0 : -s.wall.front())
                                                                       : s.toAxisClock;
        // Since start, keys 1000, 1060 and 1120 become 0, 60 and 120.
        s.keys.resize(s.wall.size());
        for (size_t k = 0; k < s.wall.size(); ++k)
            s.keys[k] = s.wall[k] + shift;
        // Recomputed because the keys moved.
        s.step = LodPyramid::regularStep(s.keys);
        if (!s.keys.empty()) {
            from = std::min(from, s.keys.front());
            to = std::max(to, s.keys.back());
        }
    }
    if (alignment == CompareAlignment::RealTime) {
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
        // UTC spec because the keys are wall times counted as UTC, so the ticks show the clock
        // unchanged.
        ticker->setDateTimeSpec(Qt::UTC);
        ticker->setDateTimeFormat(QStringLiteral("MM-dd HH:mm"));
        plot->xAxis->setTicker(ticker);
    } else {
        plot->xAxis->setTicker(QSharedPointer<SinceStartTicker>::create());
    }
    // The year once, in the axis' title, instead of under every tick.
    QString years;
    if (from <= to) {
        const int first = QDateTime::fromSecsSinceEpoch(qint64(from), Qt::UTC).date().year();
        const int last = QDateTime::fromSecsSinceEpoch(qint64(to), Qt::UTC).date().year();
        // When the first and last years differ they are joined by a dash; the axis clock's offset
        // text follows either way. Since start computes this too, but the label ignores it.
        years = first == last ? QString::number(first) : QStringLiteral("%1–%2").arg(first).arg(last);
        years += QStringLiteral(", ") + comparison.axisClock().offsetText();
    }
    plot->xAxis->setLabel(alignment == CompareAlignment::RealTime ? CompareWindow::tr("Time (%1)").arg(years)
                                                                  : CompareWindow::tr("Time since start"));
    // Limits come before the range is set, so a rebuild started by setRange already finds the
    // limit lines for the y range.
    drawLimits();
    // A single instant gets ±30 s so the axis range is never zero width.
    if (from < to)
        plot->xAxis->setRange(from, to);
    else if (from == to)
        plot->xAxis->setRange(from - 30, to + 30);
}

void CompareWindowPrivate::drawLimits()
{
    // Earlier lines and labels are removed first, so repeated calls do not stack them.
    for (QCPAbstractItem* item : qAsConst(limitItems))
        plot->removeItem(item);
    limitItems.clear();
    const bool differ = comparison.limitsDiffer();
    QList<QPair<int, double>> labelled; // one label for limits that coincide
    for (int i = 0; i < comparison.items.size(); ++i) {
        // When all downloads share their limits, only the first one's are drawn, in one shared
        // red. Otherwise each download's limits are drawn in its series colour.
        if (!differ && i > 0)
            break;
        const ComparedDownload& item = comparison.items.at(i);
        const QColor c = differ ? CompareReport::colour(i) : QColor(0xd0, 0x3a, 0x1e);
        for (AlarmKind kind : {AlarmKind::HighTemperature, AlarmKind::LowTemperature}) {
            const AlarmStats& a = item.summary.alarm(kind);
            if (!a.enabled)
                continue;
            // Thresholds are stored in Celsius and converted to the comparison's unit.
            const double v = celsiusToUnit(a.threshold, comparison.unit);
            auto* line = new QCPItemStraightLine(plot);
            // x in axis-rect ratio, from 0 to 1, so the line spans the full width at any range; y
            // stays in plot coordinates.
            line->point1->setTypeX(QCPItemPosition::ptAxisRectRatio);
            line->point2->setTypeX(QCPItemPosition::ptAxisRectRatio);
            line->point1->setCoords(0, v);
            line->point2->setCoords(1, v);
            line->setPen(QPen(c, 1, Qt::DashLine));
            limitItems << line;
            // A limit of the same kind and value as one already labelled still gets its line, but
            // no second label.
            if (labelled.contains(qMakePair(int(kind), v)))
                continue;
            labelled << qMakePair(int(kind), v);
            auto* label = new QCPItemText(plot);
            label->setClipAxisRect(plot->axisRect());
            label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
            // Each download's labels stand further left than the one before: limits of different
            // downloads a few degrees apart would otherwise be written over each other.
            label->position->setCoords(1.0 - 0.2 * (i % 4), v);
            // Above the line, low limits too: below it, a low limit at the foot of the plot was cut off.
            label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
            label->setColor(c);
            const QString number = QString::number(v, 'f', 1);
            const QString unit = CompareReport::unitText(comparison);
            label->setText(kind == AlarmKind::HighTemperature ? CompareWindow::tr("High %1 %2").arg(number, unit)
                                                              : CompareWindow::tr("Low %1 %2").arg(number, unit));
            limitItems << label;
        }
    }
}

void CompareWindow::rebuild()
{
    const QCPRange r = d->plot->xAxis->range();
    // Many series lie over each other: a wider column per series still shows each envelope (every
    // minimum and maximum is kept) and keeps the points drawn, and so the replot, about those of
    // three downloads whatever their number: a column a pixel wide up to three series, four
    // pixels for ten.
    const int pixelsPerColumn = std::max(1, int(d->series.size() + 2) / 3);
    d->builtWidth = d->plot->axisRect()->width();
    // With a 900-pixel axis and 10 series this gives 225 columns; it is at least 1 even on a tiny
    // plot.
    const int columns = std::max(1, d->builtWidth / pixelsPerColumn);
    double lo = 1e300, hi = -1e300;
    for (Series& s : d->series) {
        const LodPyramid::Columns cols = LodPyramid::columnsFor(s.keys, r.lower, r.upper, columns, s.step);
        QVector<double> k, v;
        s.values.decimate(s.keys, cols, &k, &v);
        s.graph->setData(k, v, true);
        // The y range follows only the decimated values in view. Non-finite values, such as gaps,
        // are skipped.
        for (double x : qAsConst(v)) {
            if (std::isfinite(x)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
    // Limit lines are included so that they stay in view; their text labels are ignored.
    for (const QCPAbstractItem* item : qAsConst(d->limitItems)) {
        if (auto* line = qobject_cast<const QCPItemStraightLine*>(item)) {
            const double v = line->point1->coords().y();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (lo <= hi) {
        // Pads 8 % of the span, at least 0.08: a flat line at 20 shows 19.92 to 20.08.
        const double pad = std::max(hi - lo, 1.0) * 0.08;
        d->plot->yAxis->setRange(lo - pad, hi + pad);
    }
    // Queued, so several rebuilds in one event loop pass share a single replot.
    d->plot->replot(QCustomPlot::rpQueuedReplot);
}

void CompareWindowPrivate::fillTable()
{
    const QStringList head = CompareReport::header(comparison);
    const QVector<QStringList> rows = CompareReport::rows(comparison);
    table->clear();
    table->setColumnCount(head.size());
    table->setRowCount(rows.size());
    table->setHorizontalHeaderLabels(head);
    for (int c = 1; c < head.size(); ++c)
        table->horizontalHeaderItem(c)->setForeground(CompareReport::colour(c - 1));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            if (c == 0) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            // Cells CompareReport counts as alarms are shown in red.
            if (CompareReport::isAlarmCell(rows[r][c]))
                item->setForeground(QColor(0xc0, 0x10, 0x10));
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    // After sizing to the contents, the user may still drag the column widths.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

void CompareWindow::exportPdf(const QString& path)
{
    // The PDF is written synchronously, so the wait cursor covers the whole write.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportResult result = CompareReport::writePdf(d->comparison, d->alignment, path);
    QApplication::restoreOverrideCursor();
    if (result.ok)
        QMessageBox::information(this, windowTitle(), tr("The comparison was saved as %1.").arg(QDir::toNativeSeparators(path)));
    else
        QMessageBox::warning(this, windowTitle(), tr("The comparison could not be saved: %1").arg(result.errorText));
}

void CompareWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Compare downloads"));
        d->title->setText(tr("%1 downloads compared").arg(d->comparison.items.size()));
        d->unitNote->setText(CompareReport::unitNote(d->comparison));
        d->unitNote->setVisible(!d->unitNote->text().isEmpty());
        d->alignLabel->setText(tr("Align on:"));
        const int index = d->align->currentIndex();
        // clear() resets the index, so the earlier one is restored. The first time the combo is
        // empty, and -1 becomes 0, which is real time.
        d->align->clear();
        d->align->addItems({tr("Real time"), tr("Time since start")});
        d->align->setCurrentIndex(std::max(0, index));
        d->align->setAccessibleName(tr("Align the downloads on real time or on the time since each start"));
        d->exportButton->setText(tr("Export PDF…"));
        d->exportButton->setAccessibleName(tr("Export the comparison as PDF"));
        d->plot->setAccessibleName(tr("Chart of the compared downloads' temperatures"));
        d->table->setAccessibleName(tr("Summaries of the compared downloads"));
        d->plot->yAxis->setLabel(tr("Temperature (%1)").arg(CompareReport::unitText(d->comparison)));
        d->fillTable();
        // placeKeys redoes the ticker, the axis label and the limit labels in the new language; it
        // is skipped while there are no series.
        if (!d->series.empty())
            d->placeKeys();
    }
    QDialog::changeEvent(event);
}
