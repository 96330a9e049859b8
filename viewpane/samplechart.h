#pragma once

#include "chartseries.h"
#include "lodpyramid.h"
#include "viewpane_global.h"

#include <QWidget>

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QCPAbstractItem;
class QLabel;
class QToolButton;

// Temperature and humidity over time on two value axes, limits as labelled lines (the
// temperature's over shaded out-of-range bands), the marks, and a read-out at the cursor. Wheel,
// drag and the keyboard (+, -, Ctrl+arrows, Home) zoom and pan the time axis; the arrows and
// Page Up/Down move the read-out, which a screen reader hears as the chart's description. The plot never holds more than about two
// points per pixel column: each change of the visible range takes them from the pyramids.
class VIEWPANE_EXPORT SampleChart : public QWidget
{
    Q_OBJECT
public:
    explicit SampleChart(QWidget* parent = nullptr);

    void setSeries(ChartSeries series);
    // The series shown: its keys, limits and marks (its values are held by the chart's pyramids).
    const ChartSeries& series() const { return m_series; }
    bool hasHumidity() const { return m_humLod.size() > 0; }
    // Marks the sample (by its index in the download) and brings it into view.
    void selectSample(int sampleIndex);
    // The marked sample, -1 when none.
    int selectedSample() const;
    // Shows the whole recording.
    void resetZoom();
    void zoomBy(double factor);     // < 1 zooms in, around the centre
    void panBy(double fraction);    // of the visible span; negative to the left
    QCustomPlot* plot() const { return m_plot; }
    // Points the plot holds now (for tests and benchmarks).
    int plottedPoints() const;
    // "High 30.0 °C": the label at the end of a limit line.
    static QString limitLabel(bool high, double value, const QString& unit);

signals:
    void sampleClicked(int sampleIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void rebuildVisible();
    void clampRange();
    void updateValueAxes();
    void updateThresholds();
    void layoutLegend();
    void showReadout(double key);
    // The keyboard's read-out: by samples, by screens, to one sample (key index).
    void stepReadout(int samples);
    void stepScreen(int screens);
    void moveReadoutTo(int keyIndex);
    int nearestKey(double key) const;

    QCustomPlot* m_plot;
    QLabel* m_readout;
    QToolButton* m_reset;
    QCPGraph* m_tempGraph;
    QCPGraph* m_humGraph;
    QCPGraph* m_markGraph;
    QCPGraph* m_selTemp;
    QCPGraph* m_selHum;
    QCPGraph* m_tempLimitKey; // legend entries only
    QCPGraph* m_highBandKey;
    QCPGraph* m_lowBandKey;
    QCPGraph* m_humLimitKey;
    QCPItemStraightLine* m_cursor;
    QList<QCPAbstractItem*> m_thresholdItems;
    ChartSeries m_series;
    LodPyramid m_tempLod;
    LodPyramid m_humLod;
    double m_keyStep = 0; // the keys' spacing when even (the usual case), else 0
    int m_selected = -1; // key index
    bool m_inRangeChange = false;
};
