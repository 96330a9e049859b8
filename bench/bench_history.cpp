// Saving a download to the history and opening it again, against the import of the same samples
// from the logger's file (the time a user waits in either case), and the history file's size against
// the logger file's. Run by bench/run.sh --history.
#include "fingerprint.h"
#include "historystore.h"
#include "loglink.h"
#include "summary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRuns = 3;

qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A logger file as the logger writes it: one row every 30 seconds from 2024-01-01, values with one
// decimal; in Fahrenheit the import converts them and the history keeps the converted doubles.
bool generate(const QString& path, int rows, bool fahrenheit)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out = fahrenheit ? "Time,Temperature(\xE2\x84\x89),Humidity(%RH)\r\n"
                                : "Time,Temperature(\xE2\x84\x83),Humidity(%RH)\r\n";
    QDate day(2024, 1, 1);
    QByteArray dayText = day.toString(QStringLiteral("yyyy/MM/dd")).toLatin1();
    char time[16];
    for (int i = 0; i < rows; ++i) {
        const int secs = i * 30 % 86400;
        if (i > 0 && secs == 0) {
            day = day.addDays(1);
            dayText = day.toString(QStringLiteral("yyyy/MM/dd")).toLatin1();
        }
        std::snprintf(time, sizeof time, "  %02d:%02d:%02d,", secs / 3600, secs / 60 % 60, secs % 60);
        out += dayText;
        out += time;
        out += QByteArray::number((fahrenheit ? 64.0 : 18.0) + (qint64(i) * 7919 % 1200) / 100.0, 'f', 1);
        out += ',';
        out += QByteArray::number(40.0 + (qint64(i) * 104729 % 400) / 10.0, 'f', 1);
        out += "\r\n";
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    return file.write(out) == out.size();
}

double seconds(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e9;
}

// A child process opens the file once: time and memory of exactly that.
int runOpenChild(const QString& path, bool warm)
{
    // A program lists its history (and so loads the SQL driver) before it opens a download: warm
    // runs list the folder first, cold ones include loading the driver in the time.
    if (warm)
        HistoryStore::catalog(QFileInfo(path).path());
    const qint64 before = peakKb();
    QElapsedTimer clock;
    clock.start();
    const HistoryOpenResult r = HistoryStore::open(path);
    const double secs = seconds(clock);
    std::printf("%d %.6f %d %lld %lld\n", r.ok ? 1 : 0, secs, r.download.count(), before, peakKb());
    return r.ok ? 0 : 1;
}

// A child process imports the logger's file once, as bench_import does: the same fresh process as
// an open, so neither gains from memory an earlier run left behind.
int runImportChild(const QString& volume)
{
    Loglink link;
    link.setVolumeRoot(volume);
    QElapsedTimer clock;
    clock.start();
    const bool ok = link.readStoreDataFromCSV();
    std::printf("%d %.6f %d\n", ok ? 1 : 0, seconds(clock), int(link.getDataStore().temperatures.size()));
    return ok ? 0 : 1;
}

struct Row
{
    int rows = 0;
    bool fahrenheit = false;
    double csvMb = 0, import = 0, convert = 0, save = 0, open = 0, catalog = 0, fileMb = 0;
    double openCold = 0, openPeakMb = 0, openGrowthMb = 0;
    double fingerprint = 0, verify = 0; // the record fingerprint alone, and a whole verify of the file
};

bool measure(const QString& dir, Row& row)
{
    const QString volume = dir + QStringLiteral("/volume");
    QDir().mkpath(volume);
    const QString csv = volume + QStringLiteral("/DATA.CSV");
    if (!generate(csv, row.rows, row.fahrenheit))
        return false;
    row.csvMb = QFileInfo(csv).size() / 1e6;

    row.import = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), volume});
        if (!child.waitForFinished(600000))
            return false;
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 3 || f.at(0) != "1" || f.at(2).toInt() != row.rows)
            return false;
        row.import = qMin(row.import, f.at(1).toDouble());
    }
    Download download;
    {
        Loglink link;
        link.setVolumeRoot(volume);
        if (!link.readStoreDataFromCSV())
            return false;
        QElapsedTimer clock;
        clock.start();
        download = Download::fromRecords(link.getDeviceParam(), link.getDataParam(), link.getDataStore());
        row.convert = seconds(clock);
    }

    QString path;
    row.save = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const QString history = dir + QStringLiteral("/history%1").arg(run);
        QElapsedTimer clock;
        clock.start();
        const HistorySaveResult saved = HistoryStore::save(download, history);
        row.save = qMin(row.save, seconds(clock));
        if (!saved.ok)
            return false;
        path = saved.filePath;
    }
    row.fileMb = QFileInfo(path).size() / 1e6;

    // The fingerprint as the save computes it (its share of the save), and a verify: open the file
    // and compute it again.
    {
        const StoredFacts facts = StoredFacts::of(download, QDateTime::currentSecsSinceEpoch());
        row.fingerprint = row.verify = 1e9;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer clock;
            clock.start();
            if (Fingerprint::of(download, facts).size() != 64)
                return false;
            row.fingerprint = qMin(row.fingerprint, seconds(clock));
            clock.restart();
            if (HistoryStore::verify(path).state != IntegrityState::Intact)
                return false;
            row.verify = qMin(row.verify, seconds(clock));
        }
    }

    row.open = row.openCold = 1e9;
    for (int run = 0; run < 2 * kRuns; ++run) {
        const bool cold = run % 2 == 1;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {cold ? QStringLiteral("--open-cold") : QStringLiteral("--open"), path});
        if (!child.waitForFinished(600000))
            return false;
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 5 || f.at(0) != "1" || f.at(2).toInt() != row.rows)
            return false;
        if (cold) {
            row.openCold = qMin(row.openCold, f.at(1).toDouble());
        } else if (f.at(1).toDouble() < row.open) {
            row.open = f.at(1).toDouble();
            row.openPeakMb = f.at(4).toLongLong() / 1024.0;
            row.openGrowthMb = (f.at(4).toLongLong() - f.at(3).toLongLong()) / 1024.0;
        }
    }
    // The opened download must be the saved one, sample for sample.
    if (HistoryStore::open(path).download != download)
        return false;

    QElapsedTimer clock;
    clock.start();
    row.catalog = HistoryStore::catalog(QFileInfo(path).path()).size() == 1 ? seconds(clock) : -1;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--open"))
        return runOpenChild(args.at(2), true);
    if (args.size() == 3 && args.at(1) == QLatin1String("--import"))
        return runImportChild(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--open-cold"))
        return runOpenChild(args.at(2), false);

    QList<int> sizes;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--rows"))
            sizes.append(args.at(i + 1).toInt());
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    std::printf("TZ %s; best of %d runs; import and open each timed in a fresh child process; open's peak memory\n",
                qEnvironmentVariableIsSet("TZ") ? qPrintable(qEnvironmentVariable("TZ")) : "unset", kRuns);
    std::printf("%9s %4s %7s %8s %9s %8s %8s %8s %8s %9s %7s %8s %13s %8s %8s %9s\n", "rows", "unit", "CSV MB",
                "import s", "convert s", "save s", "open s", "vs imp", "cold s", "file MB", "vs CSV", "catalog",
                "open peak MB", "fprint s", "vs save", "verify s");
    for (const int rows : sizes) {
        for (const bool fahrenheit : {false, true}) {
            QTemporaryDir dir;
            Row row;
            row.rows = rows;
            row.fahrenheit = fahrenheit;
            if (!dir.isValid() || !measure(dir.path(), row)) {
                std::fprintf(stderr, "%d rows: the benchmark failed\n", rows);
                return 1;
            }
            std::printf("%9d %4s %7.1f %8.3f %9.3f %8.3f %8.3f %7.1fx %8.3f %9.2f %6.1f%% %8.4f %6.1f (%+.1f) %8.4f "
                        "%7.1f%% %9.3f\n",
                        rows, fahrenheit ? "F" : "C", row.csvMb, row.import, row.convert, row.save, row.open,
                        row.import / row.open, row.openCold, row.fileMb, 100.0 * row.fileMb / row.csvMb, row.catalog,
                        row.openPeakMb, row.openGrowthMb, row.fingerprint, 100.0 * row.fingerprint / row.save,
                        row.verify);
            std::fflush(stdout);
        }
    }
    return 0;
}
