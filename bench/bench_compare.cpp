// Benchmark of comparing downloads: the replot of ten downloads of 100,000 samples on one chart
// against the replot of one of them, each series drawn from its own min/max pyramid.
#include <comparewindow.h>
#include <samplechart.h>
#include <viewdata.h>

#include <comparison.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSamples = 100000;
constexpr int kReplots = 30;

// One download of a fridge: a sample every 30 s, a slow wave with noise, its own start.
ComparedDownload fridge(int index)
{
    ComparedDownload item;
    Download& d = item.download;
    d.device.model = 1;
    d.device.interval = 30;
    d.device.deviceId = quint8(index + 1);
    d.device.serialNumber = QStringLiteral("BENCH-%1").arg(index);
    d.device.highTemp = 8;
    d.device.lowTemp = 2;
    d.device.htAlarmMode = 1;
    d.device.ltAlarmMode = 1;
    const qint64 start = 1767225600 + qint64(index) * 3600;
    d.times.reserve(kSamples);
    d.temperatures.reserve(kSamples);
    d.humidities.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        d.times.append(start + qint64(i) * 30);
        const double noise = ((quint32(i + index * 7919) * 2654435761u) >> 30) * 0.05 - 0.05;
        d.temperatures.append(std::round((5 + 3 * std::sin(i / 900.0 + index) + noise) * 10) / 10);
        d.humidities.append(50);
    }
    item.summary = Summary::compute(d);
    return item;
}

// Best time of a pan step and an immediate replot, as a drag does.
double replotSeconds(CompareWindow* window)
{
    QCustomPlot* plot = window->plot();
    plot->xAxis->scaleRange(0.5, plot->xAxis->range().center());
    QApplication::processEvents();
    double best = 1e9;
    for (int i = 0; i < kReplots; ++i) {
        QElapsedTimer clock;
        clock.start();
        plot->xAxis->moveRange(plot->xAxis->range().size() * (i % 2 ? -0.05 : 0.05));
        plot->replot(QCustomPlot::rpImmediateRefresh);
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Comparison one, ten;
    for (int i = 0; i < 10; ++i) {
        ComparedDownload item = fridge(i);
        if (i == 0)
            one.items.append(item);
        ten.items.append(std::move(item));
    }
    double seconds[2] = {0, 0};
    int points[2] = {0, 0};
    int slot = 0;
    for (Comparison* c : {&one, &ten}) {
        auto* window = new CompareWindow(*c);
        window->resize(1200, 760);
        window->show();
        QApplication::processEvents();
        seconds[slot] = replotSeconds(window);
        for (int g = 0; g < window->plot()->graphCount(); ++g)
            points[slot] += window->plot()->graph(g)->dataCount();
        window->close();
        QApplication::processEvents();
        ++slot;
    }
    // The same download in the data view's chart (temperature and humidity), as a user sees one.
    double viewSeconds = 0;
    {
        SampleChart chart;
        chart.resize(1200, 600);
        chart.show();
        const ComparedDownload& item = one.items.first();
        chart.setSeries(chartSeriesFor(item.download, item.summary));
        chart.resetZoom();
        chart.zoomBy(0.5);
        QApplication::processEvents();
        viewSeconds = 1e9;
        for (int i = 0; i < kReplots; ++i) {
            QElapsedTimer clock;
            clock.start();
            chart.panBy(i % 2 ? -0.05 : 0.05);
            chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
            viewSeconds = std::min(viewSeconds, clock.nsecsElapsed() / 1e9);
        }
    }
    std::printf("| measure | value |\n|---|---:|\n");
    std::printf("| replot after a pan, the data view's chart of 1 download | %.2f ms |\n", viewSeconds * 1e3);
    std::printf("| replot after a pan, 1 download of %d samples | %.2f ms (%d points plotted) |\n", kSamples,
                seconds[0] * 1e3, points[0]);
    std::printf("| replot after a pan, 10 downloads of %d samples | %.2f ms (%d points plotted) |\n", kSamples,
                seconds[1] * 1e3, points[1]);
    std::printf("| ratio to the comparison of 1 | %.2fx |\n", seconds[1] / seconds[0]);
    std::printf("| ratio to the data view of 1 (goal: under 2x) | %.2fx |\n", seconds[1] / viewSeconds);
    return 0;
}
