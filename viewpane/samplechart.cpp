/*
 * Draws a recording's temperature against time, and its humidity when it has any. The chart adds
 * limit lines and bands, marks, a ringed selected sample and a read-out of the values at a cursor.
 * setSeries hands the values to two LodPyramids and keeps the keys. Each change of the time range,
 * from dragging, the wheel, keys or resetZoom, reaches the rangeChanged handler. That handler
 * clamps the range, and rebuildVisible then asks the pyramids for the points per pixel column and
 * refits the value axes. Chart positions index m_series.keys and the pyramids alike; sampleIndex
 * maps them to the recording's sample numbers, which sampleClicked carries and selectSample takes.
 */
#include "samplechart.h"

#include <qcustomplot.h>

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kTempColour(0xd0, 0x3a, 0x1e);
const QColor kHumColour(0x1e, 0x6f, 0xc8);
// An alpha of 28 out of 255 keeps the bands faint behind the curves.
const QColor kHighBand(0xe0, 0x30, 0x30, 28);
const QColor kLowBand(0x30, 0x60, 0xe0, 28);
// The least height of the plot without its legend, in pixels: axes, their labels and some data.
constexpr int kMinPlotHeight = 180;
// The shortest span the time axis zooms to, in seconds.
constexpr double kMinSpan = 60;
// A band reaches this far beyond its threshold: further than any axis ever shows.
constexpr double kBandReach = 1e6;

// Reads the key as seconds in UTC, rounded to whole seconds, with no local offset. TimeTicker
// reads keys the same way, so the read-out and the axis labels show the same clock.
QString wallClock(double key)
{
    return QDateTime::fromSecsSinceEpoch(qint64(std::llround(key)), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The time axis: ticks a whole number of nice steps (1 minute ... 1 week, then whole weeks)
// from a Monday midnight, the step the smallest whose labels keep a gap between them at the
// axis' present width and label font, at any zoom.
class TimeTicker : public QCPAxisTicker
{
public:
    explicit TimeTicker(QCPAxis* axis)
        : m_axis(axis)
    {
        // Ticks fall on whole multiples of the step counted from this origin. So week steps land
        // on Mondays and day steps on midnights.
        setTickOrigin(4 * 86400.0); // 1970-01-05 00:00, a Monday
    }

    static QDateTime time(double key)
    {
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(key * 1000)), Qt::UTC);
    }
    static QString label(double key) { return time(key).toString(QStringLiteral("MM-dd HH:mm")); }

protected:
    // room is one label's width plus two line heights of gap, and maxTicks is how many of those
    // fit. For example, 800 pixels with a room of 100 allow 8 ticks. A 6-hour range (21600 s) then
    // takes 3600, the first step with at most 8 ticks, since 1800 would give 12. Past the table
    // the step is whole weeks: 10 weeks on 8 ticks gives ceil(1.25) = 2 weeks.
    double getTickStep(const QCPRange& range) override
    {
        static const double kSteps[] = {60, 120, 300, 600, 900, 1800, 3600, 2 * 3600, 3 * 3600,
                                        6 * 3600, 12 * 3600, 86400, 2 * 86400, 7 * 86400};
        const QFontMetrics metrics(m_axis->tickLabelFont());
        const double room = metrics.horizontalAdvance(QStringLiteral("88-88 88:88")) + 2 * metrics.height();
        // The axis rectangle is laid out after the ticks are made: take the plot's width less
        // the margins the rectangle had at the last layout.
        QCPAxisRect* rect = m_axis->axisRect();
        // The margin is never negative, even before the first layout.
        const int margins = std::max(0, rect->outerRect().width() - rect->width());
        // At least one pixel, so a hidden or tiny plot still gets a step.
        const double pixels = std::max(1, m_axis->parentPlot()->viewport().width() - margins);
        const double maxTicks = std::max(1.0, std::floor(pixels / room));
        for (double step : kSteps) {
            if (range.size() / step <= maxTicks)
                return step;
        }
        const double week = 7 * 86400.0;
        return week * std::ceil(range.size() / maxTicks / week);
    }

    // Each week-multiple step gets a sub-tick per day: a 2-week step has 13 sub-ticks. A day or 12
    // hours gets 3 sub-ticks, giving quarters. Three or six hours get 2, giving hourly or 2-hourly
    // thirds. Five, ten and thirty minutes and an hour get 4, giving fifths. Every other step is
    // halved.
    int getSubTickCount(double tickStep) override
    {
        if (std::fmod(tickStep, 7 * 86400.0) == 0)
            return int(tickStep / 86400) - 1; // days
        if (tickStep == 86400 || tickStep == 12 * 3600)
            return 3;
        if (tickStep == 3 * 3600 || tickStep == 6 * 3600)
            return 2;
        if (tickStep == 300 || tickStep == 600 || tickStep == 1800 || tickStep == 3600)
            return 4;
        return 1;
    }

    // The label has no year. createLabelVector adds the year on a second line.
    QString getTickLabel(double tick, const QLocale&, QChar, int) override { return label(tick); }

    // The year once, under the first label, and again where it changes. A label that would reach
    // past either end of the axis stays blank (its tick stays), so every label is inside the plot.
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale&, QChar, int) override
    {
        // lower and upper are the range shrunk by half a label width at each end. For example,
        // with 36 s per pixel and a 60-pixel label, a tick within 30 pixels (1080 s) of an edge
        // loses its label.
        const QCPRange range = m_axis->range();
        const QFontMetrics metrics(m_axis->tickLabelFont());
        const double half = metrics.horizontalAdvance(QStringLiteral("88-88 88:88")) / 2.0;
        const double perPixel = range.size() / std::max(1, m_axis->axisRect()->width());
        const double lower = range.lower + half * perPixel, upper = range.upper - half * perPixel;
        QVector<QString> labels;
        labels.reserve(ticks.size());
        // year 0 means no label has been shown yet. That makes the first shown label carry the
        // year, and the check below reads it as every tick having been blanked.
        int year = 0;
        for (double tick : ticks) {
            if (tick < lower || tick > upper) {
                labels << QString();
                continue;
            }
            QString text = label(tick);
            const int y = time(tick).date().year();
            if (y != year) {
                text += QLatin1Char('\n') + QString::number(y);
                year = y;
            }
            labels << text;
        }
        // A narrow plot where no tick lies far enough inside: the tick nearest the middle keeps
        // its label rather than the axis showing none.
        if (year == 0) {
            int best = -1;
            for (int i = 0; i < ticks.size(); ++i) {
                // Only ticks inside the range are candidates. With none, the axis shows no label.
                if (range.contains(ticks[i])
                    && (best < 0 || std::abs(ticks[i] - range.center()) < std::abs(ticks[best] - range.center())))
                    best = i;
            }
            if (best >= 0)
                labels[best] = label(ticks[best]) + QLatin1Char('\n') + QString::number(time(ticks[best]).date().year());
        }
        return labels;
    }


private:
    QCPAxis* m_axis;
};

} // namespace

SampleChart::SampleChart(QWidget* parent)
    : QWidget(parent)
    , m_plot(new QCustomPlot(this))
    , m_readout(new QLabel(this))
    , m_reset(new QToolButton(this))
{
    m_plot->setObjectName(QStringLiteral("samplePlot"));
    // Strong focus lets the plot take keyboard focus, so its keys reach eventFilter.
    m_plot->setFocusPolicy(Qt::StrongFocus);
    m_plot->setMinimumSize(240, kMinPlotHeight);
    // The filter handles keys, resizes and the mouse leaving the plot.
    m_plot->installEventFilter(this);
    m_readout->setObjectName(QStringLiteral("lblReadout"));
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_readout->setWordWrap(true);
    m_reset->setObjectName(QStringLiteral("btnResetZoom"));
    connect(m_reset, &QToolButton::clicked, this, &SampleChart::resetZoom);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 2, 6, 0);
    top->addWidget(m_readout, 1);
    top->addWidget(m_reset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_plot, 1);

    m_plot->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TimeTicker(m_plot->xAxis)));
    m_plot->yAxis2->setVisible(true);
    m_plot->yAxis->setLabelColor(kTempColour);
    m_plot->yAxis->setTickLabelColor(kTempColour);
    m_plot->yAxis2->setLabelColor(kHumColour);
    m_plot->yAxis2->setTickLabelColor(kHumColour);

    m_tempGraph = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
    m_tempGraph->setPen(QPen(kTempColour, 1));
    m_humGraph = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis2);
    m_humGraph->setPen(QPen(kHumColour, 1));
    // The pyramids already give at most two points per pixel column.
    m_tempGraph->setAdaptiveSampling(false);
    m_humGraph->setAdaptiveSampling(false);
    // Marks are drawn at their temperature as diamonds, with no line between them.
    m_markGraph = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
    m_markGraph->setLineStyle(QCPGraph::lsNone);
    m_markGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond, QPen(Qt::black), QBrush(QColor(0xff, 0xc0, 0x20)), 11));
    // These one-point graphs ring the selected sample on each curve and stay out of the legend.
    m_selTemp = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
    m_selTemp->setLineStyle(QCPGraph::lsNone);
    m_selTemp->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kTempColour, 2), QBrush(Qt::white), 9));
    m_selHum = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis2);
    m_selHum->setLineStyle(QCPGraph::lsNone);
    m_selHum->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kHumColour, 2), QBrush(Qt::white), 9));
    for (QCPGraph* g : {m_selTemp, m_selHum})
        g->removeFromLegend();
    // Legend entries without data that explain the limit lines and the shading.
    m_tempLimitKey = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
    m_tempLimitKey->setPen(QPen(kTempColour, 1, Qt::DashLine));
    m_highBandKey = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
    m_highBandKey->setPen(Qt::NoPen);
    // The legend swatch uses the band colour at alpha 90 instead of 28, so it shows at icon size.
    m_highBandKey->setBrush(QColor(kHighBand.red(), kHighBand.green(), kHighBand.blue(), 90));
    m_lowBandKey = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
    m_lowBandKey->setPen(Qt::NoPen);
    m_lowBandKey->setBrush(QColor(kLowBand.red(), kLowBand.green(), kLowBand.blue(), 90));
    m_humLimitKey = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis2);
    m_humLimitKey->setPen(QPen(kHumColour, 1, Qt::DashLine));
    for (QCPGraph* g : {m_tempLimitKey, m_highBandKey, m_lowBandKey, m_humLimitKey})
        g->removeFromLegend();

    // A vertical line at the read-out's sample. showReadout places it, and the mouse leaving the
    // plot hides it.
    m_cursor = new QCPItemStraightLine(m_plot);
    m_cursor->setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DashLine));
    m_cursor->setVisible(false);

    // The legend in a row of its own above the plot, where it hides no data.
    m_plot->legend->setVisible(true);
    m_plot->legend->setBorderPen(Qt::NoPen);
    m_plot->legend->setBrush(Qt::NoBrush);
    m_plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    m_plot->plotLayout()->insertRow(0);
    m_plot->plotLayout()->addElement(0, 0, m_plot->legend);
    // A tiny stretch factor keeps the legend row at its least height, so the plot row takes the
    // rest.
    m_plot->plotLayout()->setRowStretchFactor(0, 0.001);
    m_plot->legend->setMargins(QMargins(0, 2, 0, 0));
    // Drag and wheel zoom move the time axis only. The value axes are set by updateValueAxes.
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    m_plot->axisRect()->setRangeDrag(Qt::Horizontal);
    m_plot->axisRect()->setRangeZoom(Qt::Horizontal);
    m_plot->axisRect()->setRangeZoomAxes(m_plot->xAxis, nullptr);
    m_plot->axisRect()->setRangeDragAxes(m_plot->xAxis, nullptr);
    m_plot->setNoAntialiasingOnDrag(true);
    m_plot->setPlottingHint(QCP::phFastPolylines, true);

    connect(m_plot->xAxis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), this, [this] {
        // clampRange may set the range again, which emits rangeChanged while the flag is still
        // set. The flag ends that nested call at once.
        if (m_inRangeChange)
            return;
        m_inRangeChange = true;
        clampRange();
        rebuildVisible();
        m_inRangeChange = false;
    });
    connect(m_plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
        if (m_series.keys.empty())
            return;
        showReadout(m_plot->xAxis->pixelToCoord(e->pos().x()));
    });
    // A click (a press and release without a drag) picks the nearest sample.
    connect(m_plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) {
        // The press position is stored so the release can tell a click from a drag.
        m_plot->setProperty("pressX", e->pos().x());
    });
    connect(m_plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) {
        if (m_series.keys.empty() || e->button() != Qt::LeftButton)
            return;
        // More than 3 pixels of travel counts as a drag, which moved the range, not as a click.
        if (std::abs(m_plot->property("pressX").toInt() - e->pos().x()) > 3)
            return;
        const int k = nearestKey(m_plot->xAxis->pixelToCoord(e->pos().x()));
        if (k < 0)
            return;
        // nearestKey gives a chart position. selectSample and the signal both take the recording's
        // sample index.
        selectSample(m_series.sampleIndex[size_t(k)]);
        emit sampleClicked(m_series.sampleIndex[size_t(k)]);
    });
    retranslate();
}

void SampleChart::retranslate()
{
    m_reset->setText(tr("Show all"));
    m_reset->setToolTip(tr("Show the whole recording (Home)"));
    m_reset->setAccessibleName(tr("Show the whole recording"));
    m_plot->setAccessibleName(tr("Chart of temperature and humidity"));
    m_plot->setAccessibleDescription(tr("Left and right arrows move the read-out by one sample, Page Up and Page Down by "
                                        "a screen; + and - zoom, Ctrl and the arrows pan, Home shows everything"));
    m_plot->setToolTip(tr("Arrows: read-out sample by sample; Page Up/Down: by a screen; + and -: zoom; Home: "
                          "everything"));
    m_readout->setAccessibleName(tr("Values at the cursor"));
    m_plot->xAxis->setLabel(m_series.timeZone.isEmpty() ? tr("Time") : tr("Time (%1)").arg(m_series.timeZone));
    // A series without a unit shows °C on the axis.
    const QString unit = m_series.temperatureUnit.isEmpty() ? QStringLiteral("°C") : m_series.temperatureUnit;
    m_plot->yAxis->setLabel(tr("Temperature (%1)").arg(unit));
    m_plot->yAxis2->setLabel(tr("Humidity (%RH)"));
    m_tempGraph->setName(tr("Temperature"));
    m_humGraph->setName(tr("Humidity"));
    m_markGraph->setName(tr("Marks"));
    m_tempLimitKey->setName(tr("Temperature limits"));
    m_highBandKey->setName(tr("Above the high temperature limit"));
    m_lowBandKey->setName(tr("Below the low temperature limit"));
    m_humLimitKey->setName(tr("Humidity limits"));
    // The hint is shown only when the read-out is empty or there is no data. A read-out that shows
    // values is left as it is.
    if (m_readout->text().isEmpty() || m_series.keys.empty())
        m_readout->setText(tr("Move the mouse over the chart to read the values"));
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

QString SampleChart::limitLabel(bool high, double value, const QString& unit)
{
    const QString number = QString::number(value, 'f', 1);
    // One decimal place: a high limit of 25 with °C gives "High 25.0 °C".
    return high ? tr("High %1 %2").arg(number, unit) : tr("Low %1 %2").arg(number, unit);
}

void SampleChart::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The limit labels carry translated text, so they are rebuilt as well.
        updateThresholds();
    }
    QWidget::changeEvent(event);
}

void SampleChart::setSeries(ChartSeries series)
{
    m_series = std::move(series);
    // The pyramids take the values over (sharing the download's columns where the series does) and
    // the series keeps the keys: the samples are held once.
    m_tempLod = LodPyramid(std::move(m_series.temperature));
    m_humLod = LodPyramid(std::move(m_series.humidity));
    // The vectors are emptied explicitly rather than relying on what a move leaves behind.
    m_series.temperature = {};
    m_series.humidity = {};
    // The step is found once per series, so each rebuild can place the pixel columns by arithmetic
    // when the keys are evenly spaced.
    m_keyStep = LodPyramid::regularStep(m_series.keys);
    // Positions from the previous series mean nothing here, so the selection and the cursor are
    // cleared.
    m_selected = -1;
    m_selTemp->data()->clear();
    m_selHum->data()->clear();
    m_cursor->setVisible(false);

    const bool hum = hasHumidity();
    m_plot->yAxis2->setVisible(hum);
    m_humGraph->setVisible(hum);
    if (hum)
        m_humGraph->addToLegend();
    else
        m_humGraph->removeFromLegend();

    QVector<double> mk, mv;
    for (const ChartSeries::Mark& m : qAsConst(m_series.marks)) {
        mk.append(m.key);
        mv.append(m.temperature);
    }
    m_markGraph->setData(mk, mv);
    if (mk.isEmpty())
        m_markGraph->removeFromLegend();
    else
        m_markGraph->addToLegend();

    // The read-out is cleared so that retranslate puts the hint back.
    m_readout->clear();
    retranslate();
    // The legend entries are settled by the humidity and mark choices above and by
    // updateThresholds before layoutLegend measures them. resetZoom comes last to fit and draw the
    // new data.
    updateThresholds();
    layoutLegend();
    resetZoom();
}

void SampleChart::updateThresholds()
{
    // Items from the previous call are removed first, so repeated calls on a language change or a
    // new series do not stack up lines.
    for (QCPAbstractItem* item : qAsConst(m_thresholdItems))
        m_plot->removeItem(item);
    m_thresholdItems.clear();

    // A dashed line at each limit, labelled at one end; a faint band over everything beyond
    // a temperature limit. Humidity limits are lines only: a band belongs to one axis, and a
    // humidity curve must never seem to lie in a temperature band.
    auto add = [this](QCPAxis* axis, double value, bool high) {
        const bool temperature = axis == m_plot->yAxis;
        if (temperature) {
        auto* band = new QCPItemRect(m_plot);
        band->setClipAxisRect(m_plot->axisRect());
        for (QCPItemPosition* p : {band->topLeft, band->bottomRight}) {
            p->setAxes(m_plot->xAxis, axis);
            p->setTypeX(QCPItemPosition::ptAxisRectRatio);
            p->setTypeY(QCPItemPosition::ptPlotCoords);
        }
        // The band spans the plot's full width (ratio 0 to 1) and reaches kBandReach units outward
        // from the limit. For example, a high limit of 8 covers 8 to 1000008.
        band->topLeft->setCoords(0, high ? value + kBandReach : value);
        band->bottomRight->setCoords(1, high ? value : value - kBandReach);
        band->setPen(Qt::NoPen);
        band->setBrush(high ? kHighBand : kLowBand);
        // The band sits on the background layer, behind the curves.
        band->setLayer(QStringLiteral("background"));
        m_thresholdItems << band;
        }

        auto* line = new QCPItemStraightLine(m_plot);
        for (QCPItemPosition* p : {line->point1, line->point2}) {
            p->setAxes(m_plot->xAxis, axis);
            p->setTypeX(QCPItemPosition::ptAxisRectRatio);
            p->setTypeY(QCPItemPosition::ptPlotCoords);
        }
        line->point1->setCoords(0, value);
        line->point2->setCoords(1, value);
        const QColor c = temperature ? kTempColour : kHumColour;
        // High limits are dashed and low limits dash-dotted, so the two can be told apart without
        // their labels.
        line->setPen(QPen(c, 1, high ? Qt::DashLine : Qt::DashDotLine));
        line->setClipAxisRect(m_plot->axisRect());

        auto* label = new QCPItemText(m_plot);
        label->setClipAxisRect(m_plot->axisRect());
        label->position->setAxes(m_plot->xAxis, axis);
        label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        label->position->setTypeY(QCPItemPosition::ptPlotCoords);
        // At the end of the line by its own axis (temperature left, humidity right), so the two
        // never cover each other; above a high limit's line, below a low one's.
        label->position->setCoords(temperature ? 0 : 1, value);
        label->setPositionAlignment((temperature ? Qt::AlignLeft : Qt::AlignRight)
                                    | (high ? Qt::AlignBottom : Qt::AlignTop));
        label->setPadding(QMargins(4, 1, 4, 1));
        label->setColor(c);
        label->setBrush(QColor(255, 255, 255, 200));
        const QString unit = temperature ? m_series.temperatureUnit : QStringLiteral("%RH");
        label->setText(limitLabel(high, value, unit));
        label->setObjectName(QStringLiteral("limitLabel"));
        m_thresholdItems << line << label;
    };
    const bool hum = hasHumidity();
    const bool tempLimits = m_series.hasHighTemp || m_series.hasLowTemp;
    const bool humLimits = hum && (m_series.hasHighHum || m_series.hasLowHum);
    auto legendEntry = [](QCPGraph* g, bool on) {
        if (on)
            g->addToLegend();
        else
            g->removeFromLegend();
    };
    legendEntry(m_tempLimitKey, tempLimits);
    legendEntry(m_highBandKey, m_series.hasHighTemp);
    legendEntry(m_lowBandKey, m_series.hasLowTemp);
    legendEntry(m_humLimitKey, humLimits);
    if (m_series.hasHighTemp)
        add(m_plot->yAxis, m_series.highTemp, true);
    if (m_series.hasLowTemp)
        add(m_plot->yAxis, m_series.lowTemp, false);
    // Humidity limits are skipped for a series without humidity, even when they are set.
    if (hasHumidity()) {
        if (m_series.hasHighHum)
            add(m_plot->yAxis2, m_series.highHum, true);
        if (m_series.hasLowHum)
            add(m_plot->yAxis2, m_series.lowHum, false);
    }
}

// As many legend entries to a row as fit the plot's width, each in full.
void SampleChart::layoutLegend()
{
    QCPLegend* legend = m_plot->legend;
    const QFontMetrics metrics(legend->font());
    int widest = 0;
    for (int i = 0; i < legend->itemCount(); ++i) {
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(i)))
            widest = std::max(widest, metrics.horizontalAdvance(item->plottable()->name()));
    }
    // entry is the widest name plus the icon, its padding, two average characters and 10 pixels.
    // For example, 200 + 32 + 7 + 14 + 10 = 263. A plot 800 pixels wide then holds (800 − 10) /
    // 263 = 3 entries per row.
    const int entry = widest + legend->iconSize().width() + legend->iconTextPadding() + 2 * metrics.averageCharWidth()
        + 10;
    const int columns = std::max(1, (m_plot->width() - 10) / std::max(1, entry));
    // The legend is refilled only on a change. Refilling places the entries again, columns first,
    // at the new wrap.
    if (legend->wrap() != columns) {
        legend->setWrap(columns);
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    }
    // The plot area itself keeps its height below however many rows the legend takes.
    const int rows = (legend->itemCount() + columns - 1) / columns;
    m_plot->setMinimumHeight(kMinPlotHeight + rows * (metrics.height() + 4));
}

void SampleChart::resetZoom()
{
    // With no data, the axis gets a unit range, the curves are emptied and the plot is redrawn at
    // once.
    if (m_series.keys.empty()) {
        m_plot->xAxis->setRange(0, 1);
        m_tempGraph->data()->clear();
        m_humGraph->data()->clear();
        m_plot->replot();
        return;
    }
    double from = m_series.keys.front(), to = m_series.keys.back();
    // A recording shorter than a minute is widened by half a minute on each side. clampRange then
    // trims the view to one minute, starting half a minute before the first sample.
    if (to - from < kMinSpan) {
        from -= kMinSpan / 2;
        to += kMinSpan / 2;
    }
    m_plot->xAxis->setRange(from, to);
    // This call is needed even though setRange emits rangeChanged, because an unchanged range
    // emits nothing and a new series would not be drawn.
    rebuildVisible();
}

void SampleChart::zoomBy(double factor)
{
    // 0.5 halves the visible span about its centre and 2.0 doubles it. clampRange, reached through
    // rangeChanged, keeps the result on the recording.
    m_plot->xAxis->scaleRange(factor, m_plot->xAxis->range().center());
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void SampleChart::panBy(double fraction)
{
    // fraction is a share of the visible span, so 0.1 moves the view by a tenth of a screen.
    m_plot->xAxis->moveRange(m_plot->xAxis->range().size() * fraction);
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// Keeps the view on the recording: no zooming out beyond it, no panning off it, and no
// zooming in below a minute.
void SampleChart::clampRange()
{
    if (m_series.keys.empty())
        return;
    const double first = m_series.keys.front(), last = m_series.keys.back();
    const double full = std::max(last - first, kMinSpan);
    QCPRange r = m_plot->xAxis->range();
    // For example, keys from 0 to 3600 and a view of [3000, 5000]: the size 2000 stays. The lower
    // edge is clamped to at most 0 + 3600 − 2000 = 1600, which gives [1600, 3600].
    double size = std::clamp(r.size(), kMinSpan, full);
    double lower = r.lower;
    // Only a change of size re-centres the view. A plain drag keeps its lower edge until the clamp
    // below.
    if (size != r.size())
        lower = r.center() - size / 2;
    const double lo = last - first < kMinSpan ? first - kMinSpan / 2 : first;
    lower = std::clamp(lower, lo, std::max(lo, lo + full - size));
    if (lower != r.lower || size != r.size())
        m_plot->xAxis->setRange(lower, lower + size);
}

void SampleChart::rebuildVisible()
{
    const QCPRange r = m_plot->xAxis->range();
    // One pixel column per pixel of the axis rectangle, and at least one before the rectangle has
    // a width.
    const int columns = std::max(1, m_plot->axisRect()->width());
    // The columns are found once and used for both curves, which share their keys.
    const LodPyramid::Columns cols = LodPyramid::columnsFor(m_series.keys, r.lower, r.upper, columns, m_keyStep);
    // Antialiasing only where every sample is drawn: a dense envelope gains nothing from it and
    // costs most of the replot.
    m_tempGraph->setAntialiased(cols.raw);
    m_humGraph->setAntialiased(cols.raw);
    QVector<double> k, v;
    m_tempLod.decimate(m_series.keys, cols, &k, &v);
    m_tempGraph->setData(k, v, true);
    if (hasHumidity()) {
        m_humLod.decimate(m_series.keys, cols, &k, &v);
        m_humGraph->setData(k, v, true);
    } else {
        m_humGraph->data()->clear();
    }
    // The axes are fitted after the curves are rebuilt, so they follow the range now in view.
    updateValueAxes();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// The value axes follow the visible samples, and take in a threshold that lies near them so
// that its band shows where the data approaches it.
void SampleChart::updateValueAxes()
{
    const QCPRange r = m_plot->xAxis->range();
    const auto kb = m_series.keys.begin(), ke = m_series.keys.end();
    // a and b bracket the samples whose keys lie in the range, as [a, b).
    const int a = int(std::lower_bound(kb, ke, r.lower) - kb);
    const int b = int(std::upper_bound(kb, ke, r.upper) - kb);
    auto fit = [](QCPAxis* axis, LodPyramid::Extent e, bool hasHigh, double high, bool hasLow, double low,
                  double minSpan) {
        // With no sample in view, the axis is built around the limits. With neither limit it spans
        // 0 to minSpan before padding.
        if (!e.valid) {
            e.min = hasLow ? low : 0;
            e.max = hasHigh ? high : e.min + minSpan;
            e.valid = true;
        }
        const double span = std::max(e.max - e.min, minSpan);
        double lo = e.min, hi = e.max;
        // A limit is taken in when it lies within one span of the data. For example, data from 20
        // to 24 (span 4) takes in a high limit of 27 but not one of 30.
        if (hasHigh && high <= e.max + span && high >= e.min - span) {
            lo = std::min(lo, high);
            hi = std::max(hi, high);
        }
        if (hasLow && low >= e.min - span && low <= e.max + span) {
            lo = std::min(lo, low);
            hi = std::max(hi, low);
        }
        // The padding is 8% of at least minSpan on each side. For example, 20 to 27 gets 0.56
        // added at either end.
        const double pad = std::max(hi - lo, minSpan) * 0.08;
        axis->setRange(lo - pad, hi + pad);
    };
    fit(m_plot->yAxis, m_tempLod.extent(a, b), m_series.hasHighTemp, m_series.highTemp, m_series.hasLowTemp,
        m_series.lowTemp, 1.0);
    if (hasHumidity())
        fit(m_plot->yAxis2, m_humLod.extent(a, b), m_series.hasHighHum, m_series.highHum, m_series.hasLowHum,
            m_series.lowHum, 5.0);
}

int SampleChart::nearestKey(double key) const
{
    const std::vector<double>& keys = m_series.keys;
    if (keys.empty())
        return -1;
    // A key before the first or after the last gives the end sample. Ties go to the earlier key:
    // with keys 10 and 20, a key of 15 gives the position of 10.
    const int i = int(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
    if (i <= 0)
        return 0;
    if (i >= int(keys.size()))
        return int(keys.size()) - 1;
    return key - keys[size_t(i - 1)] <= keys[size_t(i)] - key ? i - 1 : i;
}

void SampleChart::showReadout(double key)
{
    const int k = nearestKey(key);
    if (k < 0)
        return;
    // The cursor snaps to the nearest sample's key, not to the mouse position.
    const double at = m_series.keys[size_t(k)];
    QString text = tr("%1   Temperature %2 %3").arg(wallClock(at))
                       .arg(m_tempLod.value(int(k)), 0, 'f', 1)
                       .arg(m_series.temperatureUnit);
    if (hasHumidity())
        text += tr("   Humidity %1 %RH").arg(m_humLod.value(int(k)), 0, 'f', 1);
    m_readout->setText(text);
    // The line runs through the sample's key. The values 0 and 1 on the value axis only give it a
    // vertical direction, since a straight line crosses the whole rectangle.
    m_cursor->point1->setCoords(at, 0);
    m_cursor->point2->setCoords(at, 1);
    m_cursor->setVisible(true);
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void SampleChart::selectSample(int sampleIndex)
{
    const std::vector<int>& idx = m_series.sampleIndex;
    // sampleIndex is ascending with the keys unless the recorded times went backwards.
    auto it = std::lower_bound(idx.begin(), idx.end(), sampleIndex);
    // When the binary search misses, for example because sampleIndex is not sorted, a linear
    // search is used instead. An unknown index then changes nothing.
    if (it == idx.end() || *it != sampleIndex)
        it = std::find(idx.begin(), idx.end(), sampleIndex);
    if (it == idx.end())
        return;
    m_selected = int(it - idx.begin());
    const double key = m_series.keys[size_t(m_selected)];
    m_selTemp->setData({key}, {m_tempLod.value(m_selected)});
    if (hasHumidity())
        m_selHum->setData({key}, {m_humLod.value(m_selected)});
    const QCPRange r = m_plot->xAxis->range();
    // The view is centred on the sample only when the sample is outside it. setRange then rebuilds
    // the curves through rangeChanged.
    if (!r.contains(key))
        m_plot->xAxis->setRange(key - r.size() / 2, key + r.size() / 2);
    showReadout(key);
}

void SampleChart::stepReadout(int samples)
{
    if (m_series.keys.empty())
        return;
    const int count = int(m_series.keys.size());
    int k = m_selected;
    // With no selection yet, the first step in either direction picks the sample nearest the
    // view's centre. Later steps move by samples and stop at either end.
    if (k < 0)
        k = nearestKey(m_plot->xAxis->range().center());
    else
        k = std::clamp(k + samples, 0, count - 1);
    moveReadoutTo(k);
}

void SampleChart::stepScreen(int screens)
{
    if (m_series.keys.empty())
        return;
    const QCPRange r = m_plot->xAxis->range();
    const double at = m_selected >= 0 ? m_series.keys[size_t(m_selected)] : r.center();
    // The view and the read-out move by the same time, so the selected sample keeps its place on
    // screen. The exception is where clampRange stops the view at the recording's end.
    m_plot->xAxis->moveRange(screens * r.size());
    moveReadoutTo(nearestKey(at + screens * r.size()));
}

void SampleChart::moveReadoutTo(int k)
{
    if (k < 0)
        return;
    const double key = m_series.keys[size_t(k)];
    const QCPRange r = m_plot->xAxis->range();
    if (!r.contains(key)) {
        // A sample to the left of the view lands a tenth of a screen from the left edge. One to
        // the right lands a tenth from the right edge.
        const double lower = key < r.lower ? key - r.size() * 0.1 : key - r.size() * 0.9;
        m_plot->xAxis->setRange(lower, lower + r.size());
    }
    selectSample(m_series.sampleIndex[size_t(k)]);
    emit sampleClicked(m_series.sampleIndex[size_t(k)]);
    // A screen reader says the chart's new description: the values at the read-out.
    m_plot->setAccessibleDescription(m_readout->text());
}

int SampleChart::selectedSample() const
{
    return m_selected >= 0 ? m_series.sampleIndex[size_t(m_selected)] : -1;
}

int SampleChart::plottedPoints() const
{
    return m_tempGraph->dataCount() + m_humGraph->dataCount();
}

bool SampleChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plot) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
                if (key->modifiers() & Qt::ControlModifier)
                    panBy(key->key() == Qt::Key_Left ? -0.1 : 0.1);
                else
                    stepReadout(key->key() == Qt::Key_Left ? -1 : 1);
                // Handled keys return true so that QCustomPlot does not act on them as well.
                return true;
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                stepScreen(key->key() == Qt::Key_PageUp ? -1 : 1);
                return true;
            case Qt::Key_Plus:
            // '=' shares a key with '+' on common layouts, so it zooms in without Shift.
            case Qt::Key_Equal:
            case Qt::Key_Up:
                zoomBy(0.5);
                return true;
            case Qt::Key_Minus:
            case Qt::Key_Down:
                zoomBy(2.0);
                return true;
            case Qt::Key_Home:
                resetZoom();
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::Resize) {
            layoutLegend();
            // The rebuild is queued so it runs after the plot has handled the resize itself, and
            // columnsFor sees the new width.
            QMetaObject::invokeMethod(this, &SampleChart::rebuildVisible, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Leave) {
            m_cursor->setVisible(false);
            m_plot->replot(QCustomPlot::rpQueuedReplot);
        }
    }
    // Every event except a handled key is passed on, so the plot still sees resizes and the mouse
    // leaving.
    return QWidget::eventFilter(watched, event);
}
