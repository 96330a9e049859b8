// Benchmark of the sample import: generated logger files of 100,000 and 1,000,000 rows, read
// through Loglink exactly as a download reads them, next to a plain read of the file (the floor)
// and to pandas reading the same file with the date-time column parsed by its explicit format.
//
//   bench_import [--rows N]...        the table (default 100000 and 1000000 rows)
//   bench_import --child FILE         one import in this process; prints seconds, rows, peak memory
#include "loglink.h"
#include "samplecsv.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kRuns = 3;
const char* const kPython = "/usr/bin/python3";

// Peak resident memory of this process so far, in kB (VmHWM).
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

// A logger file: header, then one row every 30 seconds from 2024-01-01, as the logger writes it.
bool generate(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out = "Time,Temperature(\xE2\x84\x83),Humidity(%RH)\r\n";
    QDateTime wall(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    QDate day = wall.date();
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
        out += QByteArray::number(18.0 + (qint64(i) * 7919 % 1200) / 100.0, 'f', 1); // no int overflow past 271,000 rows
        out += ',';
        out += QByteArray::number(40.0 + (i * 104729 % 400) / 10.0, 'f', 1);
        out += "\r\n";
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    return file.write(out) == out.size();
}

int runChild(const QString& path)
{
    const qint64 before = peakKb();
    Loglink link;
    link.setVolumeRoot(QFileInfo(path).path());
    QElapsedTimer clock;
    clock.start();
    const bool ok = link.readStoreDataFromCSV();
    const double secs = clock.nsecsElapsed() / 1e9;
    std::printf("%d %.6f %d %lld %lld\n", ok ? 1 : 0, secs, int(link.getDataStore().temperatures.size()), before, peakKb());
    return ok ? 0 : 1;
}

struct ChildResult
{
    bool ok = false;
    double secs = 0;
    int rows = 0;
    qint64 baseKb = 0;
    qint64 peakKb = 0;
};

ChildResult runImport(const QString& path)
{
    ChildResult best;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path});
        if (!child.waitForFinished(600000))
            return ChildResult();
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 5 || fields.at(0) != "1")
            return ChildResult();
        ChildResult result;
        result.ok = true;
        result.secs = fields.at(1).toDouble();
        result.rows = fields.at(2).toInt();
        result.baseKb = fields.at(3).toLongLong();
        result.peakKb = fields.at(4).toLongLong();
        if (!best.ok || result.secs < best.secs)
            best = result;
    }
    return best;
}

double plainRead(const QString& path)
{
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        QElapsedTimer clock;
        clock.start();
        const QByteArray bytes = file.readAll();
        const double secs = clock.nsecsElapsed() / 1e9;
        if (bytes.isEmpty())
            return -1;
        if (best < 0 || secs < best)
            best = secs;
    }
    return best;
}

// The general conversions row by row, on a copy of the file's first rows, for scale.
double plainConversions(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray head;
    for (int i = 0; i <= rows && !file.atEnd(); ++i)
        head += file.readLine();
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    QList<QDateTime> times;
    QList<double> temperatures;
    QList<double> humidities;
    QElapsedTimer clock;
    clock.start();
    SampleCsv::appendRowsPlain(&buffer, {&times, &temperatures, &humidities});
    return clock.nsecsElapsed() / 1e9;
}

// Seconds pandas takes to read the file and parse its date-times, measured inside Python
// (interpreter start and import excluded); -1 when pandas is not there.
double pandasTime(const QString& path)
{
    static const char script[] =
        "import sys, time\n"
        "import pandas as pd\n"
        "best = None\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    df = pd.read_csv(sys.argv[1], encoding='utf-8')\n"
        "    df.iloc[:, 0] = pd.to_datetime(df.iloc[:, 0], format='%Y/%m/%d  %H:%M:%S')\n"
        "    s = time.perf_counter() - t\n"
        "    best = s if best is None else min(best, s)\n"
        "print(len(df), best)\n";
    QProcess python;
    python.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "pandas: %s\n", python.readAllStandardError().constData());
        return -1;
    }
    const QList<QByteArray> fields = python.readAllStandardOutput().trimmed().split(' ');
    return fields.size() == 2 ? fields.at(1).toDouble() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--child"))
        return runChild(args.at(2));

    QList<int> sizes;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--rows"))
            sizes.append(args.at(i + 1).toInt());
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    std::printf("TZ %s; best of %d runs; memory is the peak of a process doing one import\n",
                qEnvironmentVariableIsSet("TZ") ? qPrintable(qEnvironmentVariable("TZ")) : "unset", kRuns);
    std::printf("%9s %8s %9s %12s %13s %10s %9s %9s %9s\n", "rows", "file MB", "import s", "rows/s", "peak MB (+)",
                "read s", "pandas s", "vs pandas", "general");
    for (const int rows : sizes) {
        const QString volume = dir.filePath(QString::number(rows));
        QDir().mkpath(volume);
        const QString path = volume + QStringLiteral("/DATA.CSV");
        if (!generate(path, rows)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const ChildResult import = runImport(path);
        if (!import.ok || import.rows != rows) {
            std::fprintf(stderr, "import of %d rows failed (%d rows)\n", rows, import.rows);
            return 1;
        }
        const double read = plainRead(path);
        const double pandas = pandasTime(path);
        // The general conversions take tens of microseconds a row: time 20,000 rows and scale.
        const int sample = qMin(rows, 20000);
        const double general = plainConversions(path, sample) * rows / sample;
        std::printf("%9d %8.1f %9.3f %12.0f %7.1f (%+.1f) %10.4f %9.3f %8.1fx %8.1fs\n", rows,
                    QFileInfo(path).size() / 1e6, import.secs, rows / import.secs, import.peakKb / 1024.0,
                    (import.peakKb - import.baseKb) / 1024.0, read, pandas, pandas > 0 ? pandas / import.secs : 0.0,
                    general);
        std::fflush(stdout);
        QFile::remove(path);
    }
    return 0;
}
