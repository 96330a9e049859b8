// Benchmark of the data view with a million samples: the chart's replot against 10,000 samples
// (and against a plot fed every point), storing and opening a history file against the import of
// the logger's file, the sizes of both files, and the program's peak memory with the samples shown.
//
//   bench_viewpane [--rows N]        the table (default 1000000)
//   bench_viewpane --memory FILE     one download of FILE shown in a view; prints the peak memory
#include <download.h>
#include <historystore.h>
#include <loglink.h>
#include <samplechart.h>
#include <viewdata.h>
#include <viewpane.h>

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kReplots = 30;

qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// A logger file as the logger writes it: one row every 30 seconds, a slow wave with noise of a
// tenth of a degree. sawtooth: a 0.6 degree tooth every 7 samples on top, the worst case for
// the chart (every pixel column spans the whole tooth).
bool writeCsv(const QString& path, int rows, bool sawtooth = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out = "Time,Temperature(\xE2\x84\x83),Humidity(%RH)\r\n";
    out.reserve(rows * 34);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    char line[96];
    for (int i = 0; i < rows; ++i) {
        const QDateTime t = start.addSecs(qint64(i) * 30);
        const QDate d = t.date();
        const QTime c = t.time();
        const double noise = sawtooth ? (i % 7) * 0.1 : ((quint32(i) * 2654435761u) >> 30) * 0.05 - 0.05;
        const double temp = std::round((5 + 3 * std::sin(i / 900.0) + noise) * 10) / 10;
        const double hum = std::round((50 + 20 * std::sin(i / 1500.0)) * 10) / 10;
        std::snprintf(line, sizeof line, "%04d/%02d/%02d  %02d:%02d:%02d,%.1f,%.1f\r\n", d.year(), d.month(), d.day(),
                      c.hour(), c.minute(), c.second(), temp, hum);
        out += line;
    }
    return file.write(out) == out.size();
}

// The download a real one would give for this file: the import through Loglink, then the value.
Download importDownload(const QString& csv, double* seconds)
{
    Loglink link;
    link.setVolumeRoot(QFileInfo(csv).path());
    link.getDeviceParam().model = 1;
    link.getDeviceParam().interval = 30;
    link.getDeviceParam().serialNumber = QStringLiteral("BENCH-1");
    link.getDeviceParam().highTemp = 8;
    link.getDeviceParam().lowTemp = 2;
    link.getDeviceParam().htAlarmMode = 1;
    link.getDeviceParam().ltAlarmMode = 2;
    link.getDataParam().highTemp = 8;
    link.getDataParam().lowTemp = 2;
    link.getDataParam().alarmMode1 = 1;
    link.getDataParam().alarmMode2 = 2;
    link.getDeviceParam().downloadUnit = 0;
    QElapsedTimer clock;
    clock.start();
    link.readStoreDataFromCSV();
    if (seconds)
        *seconds = clock.nsecsElapsed() / 1e9;
    return Download::fromRecords(link.getDeviceParam(), link.getDataParam(), link.getDataStore());
}

// Best time of a pan step plus an immediate replot, the way a drag or an arrow key works (the best
// of 30, so that other load on the machine weighs least).
double replotSeconds(SampleChart* chart)
{
    chart->resetZoom();
    chart->zoomBy(0.5);
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < kReplots; ++i) {
        QElapsedTimer clock;
        clock.start();
        chart->panBy(i % 2 ? -0.05 : 0.05);
        chart->plot()->replot(QCustomPlot::rpImmediateRefresh);
        times.push_back(clock.nsecsElapsed() / 1e9);
    }
    return *std::min_element(times.begin(), times.end());
}

// Best time of a replot with the view unchanged, as when the cursor's read-out moves.
double redrawSeconds(SampleChart* chart)
{
    chart->resetZoom();
    chart->zoomBy(0.5);
    QApplication::processEvents();
    double best = 1e9;
    for (int i = 0; i < kReplots; ++i) {
        QElapsedTimer clock;
        clock.start();
        chart->plot()->replot(QCustomPlot::rpImmediateRefresh);
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}

// The same with a plain plot holding every point.
double stockReplotSeconds(const ChartSeries& s)
{
    QCustomPlot plot;
    plot.resize(1200, 600);
    plot.show();
    QVector<double> k(s.keys.begin(), s.keys.end()), t(s.temperature.begin(), s.temperature.end()),
        h(s.humidity.begin(), s.humidity.end());
    plot.addGraph()->setData(k, t, true);
    plot.addGraph(plot.xAxis, plot.yAxis2)->setData(k, h, true);
    plot.rescaleAxes();
    plot.xAxis->scaleRange(0.5);
    std::vector<double> times;
    for (int i = 0; i < kReplots; ++i) {
        QElapsedTimer clock;
        clock.start();
        plot.xAxis->moveRange(plot.xAxis->range().size() * (i % 2 ? -0.05 : 0.05));
        plot.replot(QCustomPlot::rpImmediateRefresh);
        times.push_back(clock.nsecsElapsed() / 1e9);
    }
    return *std::min_element(times.begin(), times.end());
}

int memoryChild(const QString& csv)
{
    const qint64 before = peakKb();
    {
        Viewpane view(nullptr, Global::Normal);
        view.resize(1400, 900);
        view.show();
        view.showDownload(importDownload(csv, nullptr));
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    }
    std::printf("%lld %lld\n", peakKb(), before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--memory"))
        return memoryChild(args.at(2));
    int rows = 1000000;
    if (args.size() == 3 && args.at(1) == QLatin1String("--rows"))
        rows = args.at(2).toInt();

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("big")));
    QDir().mkpath(dir.filePath(QStringLiteral("small")));
    const QString bigCsv = dir.filePath(QStringLiteral("big/LOG.CSV"));
    const QString smallCsv = dir.filePath(QStringLiteral("small/LOG.CSV"));
    QDir().mkpath(dir.filePath(QStringLiteral("saw")));
    QDir().mkpath(dir.filePath(QStringLiteral("sawsmall")));
    const QString sawCsv = dir.filePath(QStringLiteral("saw/LOG.CSV"));
    const QString sawSmallCsv = dir.filePath(QStringLiteral("sawsmall/LOG.CSV"));
    if (!writeCsv(bigCsv, rows) || !writeCsv(smallCsv, 10000) || !writeCsv(sawCsv, rows, true)
        || !writeCsv(sawSmallCsv, 10000, true)) {
        std::fprintf(stderr, "cannot write the sample files\n");
        return 1;
    }

    double importS = 0;
    const Download big = importDownload(bigCsv, &importS);
    const Download small = importDownload(smallCsv, nullptr);

    // Chart
    SampleChart chart;
    chart.resize(1200, 600);
    chart.show();
    chart.setSeries(chartSeriesFor(small, Summary::compute(small)));
    const double smallReplot = replotSeconds(&chart);
    const double smallRedraw = redrawSeconds(&chart);
    QElapsedTimer setClock;
    setClock.start();
    const Summary bigSummary = Summary::compute(big);
    const ChartSeries bigSeries = chartSeriesFor(big, bigSummary);
    chart.setSeries(bigSeries);
    const double setSeriesS = setClock.nsecsElapsed() / 1e9;
    const double bigReplot = replotSeconds(&chart);
    const double bigRedraw = redrawSeconds(&chart);
    const int points = chart.plottedPoints();
    const double stockSmall = stockReplotSeconds(chartSeriesFor(small, Summary::compute(small)));
    const double stockBig = stockReplotSeconds(bigSeries);
    double sawSmallReplot = 0, sawBigReplot = 0;
    {
        const Download saw = importDownload(sawCsv, nullptr), sawSmall = importDownload(sawSmallCsv, nullptr);
        chart.setSeries(chartSeriesFor(sawSmall, Summary::compute(sawSmall)));
        sawSmallReplot = replotSeconds(&chart);
        chart.setSeries(chartSeriesFor(saw, Summary::compute(saw)));
        sawBigReplot = replotSeconds(&chart);
    }

    // History
    const QString history = dir.filePath(QStringLiteral("History"));
    QElapsedTimer clock;
    clock.start();
    const HistorySaveResult saved = HistoryStore::save(big, history);
    const double saveS = clock.nsecsElapsed() / 1e9;
    double openS = 1e9;
    bool same = false;
    for (int run = 0; run < 3; ++run) {
        clock.restart();
        const HistoryOpenResult opened = HistoryStore::open(saved.filePath);
        openS = std::min(openS, clock.nsecsElapsed() / 1e9);
        same = opened.ok && opened.download.times == big.times && opened.download.temperatures == big.temperatures;
    }

    // Memory of a program showing the download, in a fresh process.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), bigCsv});
    child.waitForFinished(600000);
    const QList<QByteArray> mem = child.readAllStandardOutput().trimmed().split(' ');

    std::printf("samples: %d (chart compared with 10,000)\n\n", big.count());
    std::printf("| measure | value |\n|---|---:|\n");
    std::printf("| replot after a pan, 10,000 samples | %.2f ms |\n", smallReplot * 1e3);
    std::printf("| replot after a pan, %d samples | %.2f ms (%d points plotted) |\n", big.count(), bigReplot * 1e3, points);
    std::printf("| ratio (goal: at most 2x) | %.2fx |\n", bigReplot / smallReplot);
    std::printf("| replot alone (cursor moves): 10,000 / %d | %.2f ms / %.2f ms (%.2fx) |\n", big.count(),
                smallRedraw * 1e3, bigRedraw * 1e3, bigRedraw / smallRedraw);
    std::printf("| sawtooth data: 10,000 / %d | %.2f ms / %.2f ms (%.2fx) |\n", big.count(), sawSmallReplot * 1e3,
                sawBigReplot * 1e3, sawBigReplot / sawSmallReplot);
    std::printf("| every point plotted: 10,000 / %d | %.2f ms / %.2f ms (%.1fx) |\n", big.count(), stockSmall * 1e3,
                stockBig * 1e3, stockBig / stockSmall);
    std::printf("| summary, chart series and pyramids for %d | %.3f s |\n", big.count(), setSeriesS);
    std::printf("| import of the logger's file | %.3f s |\n", importS);
    std::printf("| history file: save | %.3f s |\n", saveS);
    std::printf("| history file: open (best of 3, %s) | %.3f s |\n", same ? "identical" : "DIFFERENT", openS);
    std::printf("| file sizes: CSV / history | %.1f MB / %.1f MB |\n", QFileInfo(bigCsv).size() / 1e6,
                QFileInfo(saved.filePath).size() / 1e6);
    if (mem.size() == 2)
        std::printf("| peak memory of a view showing them (goal: under 200 MB) | %.1f MB (%.1f MB before) |\n",
                    mem[0].toLongLong() / 1024.0, mem[1].toLongLong() / 1024.0);
    return 0;
}
