// What a user of the desktop program waits for, measured on the program's own window classes
// (the library the program is built from) under the offscreen platform:
//
//   bench_desk make-history DIR N        N history files of 2,000 samples, each its own logger
//   bench_desk make-file PATH SAMPLES    one history file of that many samples (a row every 30 s)
//   bench_desk download HISTORY PORT VOLUME   connect, press Download, wait for the box at its end
//   bench_desk history HISTORY           press History: the view made and its list filled
//   bench_desk open FILE                 open one history file in the view, drawn
//
// Each measuring mode prints one line "<what> <seconds> s, peak <MB> MB". The memory figure is
// the process's VmHWM; bench/desk.sh also runs these under /usr/bin/time -v.
#include <historystore.h>
#include <loglink.h>
#include <mainwindow.h>
#include <platform.h>
#include <viewpane.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>

namespace {

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

Download madeUp(const QString& serial, qint64 first, int samples)
{
    Download d;
    d.device.model = 1;
    d.device.deviceId = 1;
    d.device.serialNumber = serial;
    d.device.description = QStringLiteral("Bench logger");
    d.device.interval = 30;
    d.data.interval = 30;
    d.data.storeWord = quint32(samples);
    d.data.recordCount = quint16(qMin(samples, 65535));
    d.announcedCount = samples;
    d.downloadedAt = first + qint64(samples) * 30 + 60;
    d.programVersion = QStringLiteral("bench");
    d.times.reserve(samples);
    d.temperatures.reserve(samples);
    d.humidities.reserve(samples);
    for (int i = 0; i < samples; ++i) {
        d.times.append(first + qint64(i) * 30);
        d.temperatures.append(std::round((20.0 + 5.0 * std::sin(i / 500.0)) * 10.0) / 10.0);
        d.humidities.append(std::round((50.0 + 10.0 * std::cos(i / 700.0)) * 10.0) / 10.0);
    }
    return d;
}

int makeHistory(const QString& dir, int files)
{
    const qint64 start = 1704067200; // 2024-01-01
    for (int i = 0; i < files; ++i) {
        const HistorySaveResult r = HistoryStore::save(
            madeUp(QStringLiteral("HB%1").arg(i, 6, 10, QLatin1Char('0')), start + qint64(i) * 3600, 2000), dir);
        if (!r.ok) {
            std::fprintf(stderr, "save: %s\n", qPrintable(r.errorText));
            return 1;
        }
    }
    return 0;
}

int makeFile(const QString& path, int samples)
{
    QTemporaryDir tmp;
    const HistorySaveResult r = HistoryStore::save(madeUp(QStringLiteral("BIG1"), 1704067200, samples), tmp.path());
    if (!r.ok || !QFile::rename(r.filePath, path)) {
        std::fprintf(stderr, "save: %s\n", qPrintable(r.errorText));
        return 1;
    }
    return 0;
}

// Answers every message box at once and notes when the first one showed.
class BoxAnswerer : public QObject
{
public:
    qint64 shownAt = -1;
    QString text;
    const QElapsedTimer* clock = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                if (shownAt < 0) {
                    shownAt = clock->elapsed();
                    text = box->text();
                }
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
        }
        return false;
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // As the program starts.
    leaveOpenGLUnloaded();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: see the top of bench/bench_desk.cpp\n");
        return 2;
    }
    const QString mode = args.at(1);
    if (mode == QLatin1String("make-history") && args.size() == 4)
        return makeHistory(args.at(2), args.at(3).toInt());
    if (mode == QLatin1String("make-file") && args.size() == 4)
        return makeFile(args.at(2), args.at(3).toInt());

    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    MainWindow window(home.filePath(QStringLiteral("options.xml")));
    QElapsedTimer clock;
    BoxAnswerer boxes;
    boxes.clock = &clock;
    app.installEventFilter(&boxes);

    if (mode == QLatin1String("download") && args.size() == 5) {
        window.setHistoryDir(args.at(2));
        window.setDeviceOverride(args.at(3), args.at(4));
        window.resize(1400, 900);
        window.show();
        QSignalSpy reads(window.loglink(), &Loglink::ReadParamCompleted);
        if (!reads.wait(20000)) {
            std::fprintf(stderr, "no logger\n");
            return 1;
        }
        settle();
        clock.start();
        window.findChild<QToolButton*>(QStringLiteral("btnDownload"))->click();
        if (!QTest::qWaitFor([&] { return boxes.shownAt >= 0; }, 60000)) {
            std::fprintf(stderr, "no end box\n");
            return 1;
        }
        std::printf("download+save %.3f s, peak %.1f MB, %d files, %s\n", boxes.shownAt / 1000.0, peakMegabytes(),
                    int(QDir(args.at(2)).entryList({QStringLiteral("*.d")}, QDir::Files).size()),
                    qPrintable(boxes.text));
        return 0;
    }
    if (mode == QLatin1String("history") && args.size() == 3) {
        window.setHistoryDir(args.at(2));
        window.resize(1400, 900);
        window.show();
        settle();
        clock.start();
        window.findChild<QToolButton*>(QStringLiteral("btnHistory"))->click();
        settle();
        std::printf("history %.3f s, peak %.1f MB\n", clock.elapsed() / 1000.0, peakMegabytes());
        // For looking at the list it made.
        if (qEnvironmentVariableIsSet("BENCH_DESK_SHOT"))
            window.grab().save(qEnvironmentVariable("BENCH_DESK_SHOT"));
        return 0;
    }
    if (mode == QLatin1String("open") && args.size() == 3) {
        // The file's own folder is the History, so the History button makes the view.
        window.setHistoryDir(QFileInfo(args.at(2)).absolutePath());
        window.resize(1400, 900);
        window.show();
        window.findChild<QToolButton*>(QStringLiteral("btnHistory"))->click();
        settle();
        auto* view = window.findChild<Viewpane*>();
        if (!view) {
            std::fprintf(stderr, "no view\n");
            return 1;
        }
        const double before = peakMegabytes();
        clock.start();
        const bool ok = view->openHistoryFile(args.at(2));
        view->repaint();
        settle();
        std::printf("open %.3f s, peak %.1f MB (%.1f before), %s\n", clock.elapsed() / 1000.0, peakMegabytes(), before,
                    ok ? "opened" : "failed");
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "usage: see the top of bench/bench_desk.cpp\n");
    return 2;
}
