// Benchmark of the exports: 1,000,000 samples to .xlsx next to Debian's python3-openpyxl writing
// the same rows and cell types in write-only mode, the same samples to CSV, and the PDF report of
// 65,535 samples (the most a logger's record count can announce). Each export runs in a child
// process of its own so that its peak memory is its own.
//
//   bench_report [--rows N] [--pdf-rows N]    the table (default 1000000 and 65535)
//   bench_report --child FORMAT N FILE        one export in this process
#include <csvexport.h>
#include <pdfreport.h>
#include <reportcontent.h>
#include <xlsxexport.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Interpreter for the openpyxl comparison; if it is absent or the script fails, openpyxl() returns
// Figures with ok false and main exits with 1 after printing the table.
const char* const kPython = "/usr/bin/python3";
const qint64 kStart = 1711800000; // 2024-03-30 12:00 UTC

// Reads VmHWM from /proc/self/status, the process's high-water mark of resident memory in kB; a
// line such as "VmHWM:   51200 kB" becomes 51200 after mid(6), trimming and taking the first word,
// and -1 comes back when the file cannot be opened or has no such line.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A sine of period about 251 samples between 18.0 and 32.0, rounded to one decimal (i = 0 gives
// 25.0); the Python script computes the same formula, so both .xlsx writers get identical values.
double temperatureAt(int i)
{
    return std::round((25 + 7 * std::sin(i / 40.0)) * 10) / 10;
}

// A cosine of period about 157 samples between 40.0 and 60.0, one decimal (i = 0 gives 60.0);
// mirrored in the Python script as well.
double humidityAt(int i)
{
    return std::round((50 + 10 * std::cos(i / 25.0)) * 10) / 10;
}

Download makeDownload(int n)
{
    Download d;
    d.device.model = 1;
    d.device.deviceId = 7;
    d.device.serialNumber = QStringLiteral("SN20240007");
    d.device.description = QStringLiteral("Bench");
    d.device.interval = 60;
    d.device.htAlarmMode = 1;
    d.device.htAlarmTime = 300;
    d.device.highTemp = 30;
    d.device.lowTemp = 2;
    d.device.highHum = 80;
    d.device.lowHum = 20;
    d.data.interval = 60;
    d.data.alarmMode1 = 1;
    d.data.alarmTime1 = 300;
    d.data.highTemp = 30;
    d.data.lowTemp = 2;
    d.data.highHum = 80;
    d.data.lowHum = 20;
    // The announced count is capped while the arrays keep every sample, so 1,000,000 rows announce
    // 65535.
    d.announcedCount = qMin(n, 65535);
    d.times.resize(n);
    d.temperatures.resize(n);
    d.humidities.resize(n);
    for (int i = 0; i < n; ++i) {
        // One sample per 60 seconds, matching the interval set above; the qint64 cast keeps i * 60
        // from overflowing int for very large --rows values.
        d.times[i] = kStart + qint64(i) * 60;
        d.temperatures[i] = temperatureAt(i);
        d.humidities[i] = humidityAt(i);
    }
    return d;
}

int runChild(const QString& format, int n, const QString& path)
{
    const Download d = makeDownload(n);
    const Summary s = Summary::compute(d);
    const ReportContent content(d, s);
    // Sampled after the download, summary and content are built, so the growth figure covers only
    // the export itself.
    const qint64 before = peakKb();
    QElapsedTimer clock;
    clock.start();
    ExportResult r;
    // Any format other than xlsx or csv falls through to the PDF report.
    if (format == QLatin1String("xlsx"))
        r = XlsxExport::write(content, path);
    else if (format == QLatin1String("csv"))
        r = CsvExport::write(content, path);
    else
        r = PdfReport::write(content, path);
    const double secs = clock.nsecsElapsed() / 1e9;
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errorText));
        return 1;
    }
    // Four space-separated fields (seconds, peak before, peak after, pages) that child() parses by
    // position.
    std::printf("%.3f %lld %lld %d\n", secs, before, peakKb(), r.pages);
    return 0;
}

struct Figures
{
    bool ok = false;
    double secs = 0;
    double peakMb = 0;
    double growthMb = 0;
    int pages = 0;
};

// Reruns this executable with --child so each export has its own process and peak; a timeout of
// one hour or a non-zero exit prints the child's stderr and leaves every figure zero with ok
// false.
Figures child(const QString& format, int n, const QString& path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--child", format, QString::number(n), path});
    Figures f;
    if (!p.waitForFinished(3600 * 1000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(format), p.readAllStandardError().constData());
        return f;
    }
    const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
    // ok requires exactly four fields; value() returns an empty array for missing ones, which
    // converts to 0.
    f.ok = v.size() == 4;
    f.secs = v.value(0).toDouble();
    f.peakMb = v.value(2).toDouble() / 1024;
    // Growth is peak after minus peak before, in kB over 1024: 150000 and 50000 give about 97.7
    // MB.
    f.growthMb = (v.value(2).toDouble() - v.value(1).toDouble()) / 1024;
    f.pages = v.value(3).toInt();
    return f;
}

// The same rows and cell types with openpyxl's write-only workbook: an integer, a date-time with
// its number format, two numbers with theirs, a summary sheet and the frozen header row.
Figures openpyxl(int n, const QString& path)
{
    // Ru_maxrss is in kB on Linux, so it lines up with VmHWM; the values are computed and before
    // is read ahead of the clock, so only workbook building and saving are timed.
    static const char* const script = R"py(
import datetime, math, resource, sys, time
import openpyxl
from openpyxl.cell import WriteOnlyCell
path, n = sys.argv[1], int(sys.argv[2])
temps = [round((25 + 7 * math.sin(i / 40.0)) * 10) / 10 for i in range(n)]
hums = [round((50 + 10 * math.cos(i / 25.0)) * 10) / 10 for i in range(n)]
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
t0 = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
summary = wb.create_sheet("Summary")
summary.append(["Verdict", "ALARM"])
ws = wb.create_sheet("Data")
ws.freeze_panes = "A2"
ws.append(["No.", "Time", "Temperature (\u00b0C)", "Humidity (%RH)"])
start = datetime.datetime(2024, 3, 30, 13, 0, 0)
step = datetime.timedelta(seconds=60)
for i in range(n):
    t = WriteOnlyCell(ws, value=start + i * step)
    t.number_format = "yyyy-mm-dd hh:mm:ss"
    a = WriteOnlyCell(ws, value=temps[i])
    a.number_format = "0.0#"
    h = WriteOnlyCell(ws, value=hums[i])
    h.number_format = "0.0#"
    ws.append([i + 1, t, a, h])
wb.save(path)
secs = time.perf_counter() - t0
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(secs, before, peak)
)py";
    QProcess p;
    p.start(QString::fromLatin1(kPython), {"-c", QString::fromLatin1(script), path, QString::number(n)});
    Figures f;
    if (!p.waitForFinished(3600 * 1000) || p.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl: %s\n", p.readAllStandardError().constData());
        return f;
    }
    const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
    // Three fields are expected here; pages stays 0 because openpyxl reports none.
    f.ok = v.size() == 3;
    f.secs = v.value(0).toDouble();
    f.peakMb = v.value(2).toDouble() / 1024;
    f.growthMb = (v.value(2).toDouble() - v.value(1).toDouble()) / 1024;
    return f;
}

// Mebibytes; a file that was never written has size 0 and shows 0.0.
double sizeMb(const QString& path)
{
    return QFileInfo(path).size() / 1048576.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode needs exactly format, count and path after the flag.
    if (args.size() == 5 && args.at(1) == QLatin1String("--child"))
        return runChild(args.at(2), args.at(3).toInt(), args.at(4));

    int rows = 1000000;
    int pdfRows = 65535;
    // Each flag consumes the next argument with ++i; a flag given last is ignored because i + 1
    // must be in range, and a non-numeric value becomes 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--pdf-rows"))
            pdfRows = args.at(++i).toInt();
    }
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("bench.xlsx"));
    const QString pyxlsx = dir.filePath(QStringLiteral("openpyxl.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("bench.csv"));
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));

    std::printf("| export | samples | seconds | file MB | pages | peak MB (growth) |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    // Each row is printed and flushed before the next export starts, so earlier results appear
    // while a long run is still going.
    const Figures x = child(QStringLiteral("xlsx"), rows, xlsx);
    std::printf("| .xlsx (libxlsxwriter, constant memory) | %d | %.2f | %.1f | | %.1f (+%.1f) |\n", rows, x.secs,
                sizeMb(xlsx), x.peakMb, x.growthMb);
    std::fflush(stdout);
    const Figures py = openpyxl(rows, pyxlsx);
    std::printf("| .xlsx (openpyxl, write-only) | %d | %.2f | %.1f | | %.1f (+%.1f) |\n", rows, py.secs,
                sizeMb(pyxlsx), py.peakMb, py.growthMb);
    std::fflush(stdout);
    const Figures c = child(QStringLiteral("csv"), rows, csv);
    std::printf("| CSV | %d | %.2f | %.1f | | %.1f (+%.1f) |\n", rows, c.secs, sizeMb(csv), c.peakMb, c.growthMb);
    const Figures p = child(QStringLiteral("pdf"), pdfRows, pdf);
    std::printf("| PDF report | %d | %.2f | %.1f | %d | %.1f (+%.1f) |\n", pdfRows, p.secs, sizeMb(pdf), p.pages,
                p.peakMb, p.growthMb);
    // The speed ratio is printed only when both .xlsx runs succeeded and the time is positive,
    // avoiding a division by zero.
    if (x.ok && py.ok && x.secs > 0)
        std::printf("\n.xlsx: %.1f times as fast as openpyxl (goal: at least 4)\n", py.secs / x.secs);
    // Any failed export makes the exit status 1 even though its table row was printed with zeros.
    return x.ok && py.ok && c.ok && p.ok ? 0 : 1;
}
