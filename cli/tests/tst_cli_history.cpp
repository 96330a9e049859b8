/*
 * End-to-end tests of logdesk-cli's history commands, run as a separate process through runCli
 * against a simulated logger and files stored with HistoryStore::save. QtTest runs the private
 * slots in the order they are declared, and that order matters here. initTestCase sets up the
 * temporary folder, the History path and the logger that the later slots share.
 * downloadSavesAndExports leaves exactly one stored download, which the next two slots read.
 * historyListShowExportDelete then adds a foreign file and deletes the good one; the slots after
 * it build their own folders or downloads.
 */
#include "clitestutil.h"

#include <simulatedlogger.h>

#include <historystore.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The history and the exports end to end: logdesk-cli downloads from a simulated logger with
// --save, --xlsx and --pdf, then lists, shows, exports and deletes what it stored.
class TestCliHistory : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every other slot and fills the three members; a failed QVERIFY here stops
    // the whole test case.
    void initTestCase();
    // Must run before exportsToNamesInAnyScriptUnderAnyLocale and historyListShowExportDelete,
    // which expect the single file it stores in m_history.
    void downloadSavesAndExports();
    void exportsToNamesInAnyScriptUnderAnyLocale();
    // Leaves only the foreign file in m_history, so it has to come after every slot that needs the
    // good stored download.
    void historyListShowExportDelete();
    void historyListOfMissingFolderOrFile();
    void bareNameMeansTheHistoryFolderFirst();
    void clockThatWentBackIsTold();
    void listedTimesAreTheLoggersInAnyZone();
    void badTargetsCostNoDownload();
    void historyCompareInTheGivenOrder();

private:
    // Holds every file and folder the tests write; it is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // A path inside m_dir; the folder itself is created by the first download run with --save.
    QString m_history;
    // Shared by the download slots; its received frames show whether the tool talked to the
    // logger.
    std::unique_ptr<SimulatedLogger> m_logger;
};

namespace {

// Debian's Python with openpyxl: the spreadsheet's values as JSON.
QJsonObject readWorkbook(const QString& path)
{
    // The script prints one JSON object: the Data sheet's row count minus its header row, the
    // value beside the Summary row whose first cell is "Verdict", and cell C2, the first data
    // row's third column.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {"-c", "import json, sys, openpyxl\n"
                   "wb = openpyxl.load_workbook(sys.argv[1])\n"
                   "d = wb['Data']\n"
                   "v = [r[1] for r in wb['Summary'].iter_rows(values_only=True) if r[0] == 'Verdict']\n"
                   "print(json.dumps({'rows': d.max_row - 1, 'verdict': v[0], 'first': d['C2'].value}))\n",
             path});
    // The wait's result is not checked: if python3 or openpyxl is missing, standard output is
    // empty, fromJson yields an empty object, and the callers' comparisons fail on zero or empty
    // values instead.
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

void TestCliHistory::initTestCase()
{
    // Every later path is built inside this folder, so nothing else can work without it.
    QVERIFY(m_dir.isValid());
    m_history = m_dir.filePath(QStringLiteral("History"));
    SimulatorConfig config;
    // 1500 is the count that later checks expect: summary count, spreadsheet rows, listed count,
    // and the CSV line count of 1500 + 2.
    config.pastRecords = 1500;
    config.recording = 0;
    m_logger = makeLogger(config);
    // makeLogger returns a null pointer on failure; the later slots dereference m_logger, so this
    // check must stop the test case first.
    QVERIFY(m_logger);
}

void TestCliHistory::downloadSavesAndExports()
{
    const QString xlsx = m_dir.filePath(QStringLiteral("d.xlsx"));
    const QString pdf = m_dir.filePath(QStringLiteral("d.pdf"));
    // The connection options come before the download subcommand; --save with --history-dir stores
    // the download in m_history rather than anywhere else.
    const QStringList args{"--port", m_logger->portPath(), "--volume", m_logger->volumePath(), "download", "--save",
                           "--history-dir", m_history, "--xlsx", xlsx, "--pdf", pdf};
    const CliRun run = runCli(args);
    // describe() renders the run's outcome for the failure message, so a failing run shows why.
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    // Standard error is no terminal here: no progress line in it.
    QVERIFY2(!run.err.contains('\r'), run.err.constData());

    const QJsonObject json = run.json();
    const QJsonObject summary = json.value("summary").toObject();
    QCOMPARE(summary.value("count").toInt(), 1500);
    const QJsonArray records = json.value("records").toArray();
    // Starts far below any sample, so the loop finds the true maximum; with no records the
    // comparison would fail against -1000.
    double maximum = -1000;
    for (const QJsonValue& r : records)
        maximum = qMax(maximum, r.toObject().value("temperature").toDouble());
    QCOMPARE(summary.value("temperature").toObject().value("maximum").toDouble(), maximum);
    // The summary must carry four alarm entries for the simulator's recording.
    QCOMPARE(summary.value("alarms").toArray().size(), 4);
    const QString verdict = summary.value("verdict").toString();
    QVERIFY(verdict == "OK" || verdict == "ALARM");
    const QString saved = json.value("history").toObject().value("file").toString();
    QVERIFY2(QFileInfo(saved).isFile(), qPrintable(saved));
    // The stored file lies directly in the --history-dir folder, not in a subfolder.
    QCOMPARE(QFileInfo(saved).absolutePath(), QDir(m_history).absolutePath());

    const QJsonObject book = readWorkbook(xlsx);
    QCOMPARE(book.value("rows").toInt(), 1500);
    QCOMPARE(book.value("verdict").toString(), verdict);
    // Ties the workbook to the JSON: row 2 of Data is the first record, and its third column holds
    // the temperature.
    QCOMPARE(book.value("first").toDouble(), records.at(0).toObject().value("temperature").toDouble());
    // Only the size is checked; anything over 10000 bytes counts as a real report.
    QVERIFY(QFileInfo(pdf).size() > 10000);

    // The same recording again: the newer download replaces the older, and says so.
    const CliRun again = runCli(args);
    QVERIFY2(again.finished && again.exitCode == 0, again.describe());
    // The second run reports the first run's file path as the first entry of history.replaced.
    QCOMPARE(again.json().value("history").toObject().value("replaced").toArray().first().toString(), saved);
    QVERIFY(again.err.contains("replaced"));
    // After the replacement exactly one stored download remains, which the next slot relies on.
    QCOMPARE(QDir(m_history).entryList({"*.d"}, QDir::Files).size(), 1);
}

// Names the file system allows are written whatever the locale, from a folder of such a name too.
void TestCliHistory::exportsToNamesInAnyScriptUnderAnyLocale()
{
    // Takes the download that the previous slot left behind.
    const QStringList stored = QDir(m_history).entryList({QStringLiteral("*.d")}, QDir::Files);
    QCOMPARE(stored.size(), 1);
    // An absolute path, so the export does not depend on a history folder option.
    const QString source = QDir(m_history).absoluteFilePath(stored.first());
    QDir dir(m_dir.path());
    // Both levels are created at once; the non-ASCII folder name tests writing from inside such a
    // folder.
    QVERIFY(dir.mkpath(QStringLiteral("Téléchargements/温度")));
    QVERIFY(dir.cd(QStringLiteral("Téléchargements/温度")));
    // Read before the loop so the environment can be put back once the loop ends.
    const QByteArray locale = qgetenv("LC_ALL");
    // "C" is the plain ASCII locale and "C.UTF-8" the UTF-8 one; each is set before its run so the
    // child process inherits it.
    for (const char* l : {"C", "C.UTF-8"}) {
        qputenv("LC_ALL", l);
        // The locale name goes into each file name, so the two runs write different files: three
        // files per run, six in all.
        const QString csv = dir.filePath(QStringLiteral("é-%1.csv").arg(QLatin1String(l)));
        const QString xlsx = dir.filePath(QStringLiteral("✓ 😀 %1.xlsx").arg(QLatin1String(l)));
        const QString pdf = dir.filePath(QStringLiteral("温度记录 %1.pdf").arg(QLatin1String(l)));
        const CliRun run = runCli({"history", "export", source, "--csv", csv, "--xlsx", xlsx, "--pdf", pdf});
        QVERIFY2(run.finished && run.exitCode == 0, run.describe());
        // A size over 1000 bytes shows the file was written with content under that exact name.
        for (const QString& f : {csv, xlsx, pdf})
            QVERIFY2(QFileInfo(f).size() > 1000, qPrintable(f));
    }
    qputenv("LC_ALL", locale);
    // Hidden entries are counted too, so any leftover temporary file would push the count past
    // six.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 6);
}

void TestCliHistory::historyListShowExportDelete()
{
    // Placed in the same History folder as the real download; it stays there for the rest of this
    // slot.
    QFile foreign(m_dir.filePath(QStringLiteral("History/foreign.d")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a history file");
    foreign.close();

    CliRun run = runCli({"history", "list", "--history-dir", m_history});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QJsonArray entries = run.json().value("entries").toArray();
    // One readable download and the foreign file; the readable one must be listed first.
    QCOMPARE(entries.size(), 2);
    const QJsonObject good = entries.at(0).toObject();
    QVERIFY(good.value("readable").toBool());
    QCOMPARE(good.value("count").toInt(), 1500);
    // The serial comes from the simulator's settings as Latin-1 bytes.
    QCOMPARE(good.value("serialNumber").toString(), QString::fromLatin1(m_logger->state().settings().serialNumber));
    // The foreign file is still listed, marked unreadable and carrying a non-empty error text.
    QVERIFY(!entries.at(1).toObject().value("readable").toBool());
    QVERIFY(!entries.at(1).toObject().value("error").toString().isEmpty());
    // The list still exits 0 but warns on standard error about the unreadable file.
    QVERIFY(run.err.contains("cannot be read"));
    const QString file = good.value("file").toString();

    // Every time a program reads carries its offset: the list's and show's, the summary's too.
    const QRegularExpression withOffset(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
    // The listed first, last and save times must each end with an explicit offset such as +02:00.
    for (const char* key : {"firstTime", "lastTime", "savedAt"})
        QVERIFY2(withOffset.match(good.value(key).toString()).hasMatch(), key);

    // The file value from the list is passed unchanged together with the history folder.
    run = runCli({"history", "show", file, "--history-dir", m_history});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QCOMPARE(run.json().value("summary").toObject().value("count").toInt(), 1500);
    const QString firstTime = run.json().value("summary").toObject().value("firstTime").toString();
    QVERIFY2(withOffset.match(firstTime).hasMatch(), qPrintable(firstTime));
    for (const char* key : {"downloadedAt", "savedAt"})
        QVERIFY2(withOffset.match(run.json().value(key).toString()).hasMatch(), key);
    // show's device block agrees with the list entry about which logger recorded the file.
    QCOMPARE(run.json().value("device").toObject().value("serialNumber").toString(), good.value("serialNumber").toString());

    const QString csv = m_dir.filePath(QStringLiteral("h.csv"));
    const QString pdf = m_dir.filePath(QStringLiteral("h.pdf"));
    run = runCli({"history", "export", file, "--history-dir", m_history, "--csv", csv, "--pdf", pdf});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    // Splitting on newline leaves an empty last piece after the final line break.
    const QList<QByteArray> lines = csvFile.readAll().split('\n');
    // The window's CSV format, times with the logger's offset.
    QVERIFY2(lines.first().startsWith("No.,Time,Temperature ("), lines.first());
    QVERIFY2(QRegularExpression(QStringLiteral("^1,\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d,"))
                 .match(QString::fromLatin1(lines.at(1)))
                 .hasMatch(),
             lines.at(1));
    // One header line, 1500 record lines, and that empty piece after the last newline.
    QCOMPARE(lines.size(), 1500 + 2);
    QProcess text;
    // "-l 1" keeps only the first page and "-" sends the text to standard output; the serial must
    // appear on page one.
    text.start(QStringLiteral("pdftotext"), {"-l", "1", pdf, "-"});
    QVERIFY(text.waitForFinished(60000));
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(good.value("serialNumber").toString()));

    // A file that is not there, and one that is not a history file: its path said once.
    run = runCli({"history", "show", "nothing-here.d", "--history-dir", m_history});
    // Exit code 5 is the one for a history file that cannot be opened.
    QCOMPARE(run.exitCode, 5);
    // The bare name without ".d" is looked up in the history folder and finds foreign.d there.
    run = runCli({"history", "show", "foreign", "--history-dir", m_history});
    QCOMPARE(run.exitCode, 5);
    // The full path of the found file appears exactly once, followed by the reason, with nothing
    // else on standard error.
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("logdesk-cli: cannot open %1: It is not a history file.\n").arg(foreign.fileName()));

    run = runCli({"history", "delete", file, "--history-dir", m_history});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    // The list entry's path key holds the file's full location on disk.
    QVERIFY(!QFile::exists(good.value("path").toString()));
    run = runCli({"history", "list", "--history-dir", m_history});
    // Only the foreign file is left.
    QCOMPARE(run.json().value("entries").toArray().size(), 1);
}

// A folder not made yet is an empty history; a file in its place is an error.
void TestCliHistory::historyListOfMissingFolderOrFile()
{
    // This folder is never created.
    const QString missing = m_dir.filePath(QStringLiteral("not-yet"));
    CliRun run = runCli({"history", "list", "--history-dir", missing});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    // A folder that does not exist lists as empty, with exit 0.
    QCOMPARE(run.json().value("entries").toArray().size(), 0);

    const QString file = m_dir.filePath(QStringLiteral("plain-file"));
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // An existing plain file given as the history folder fails with exit 5, prints nothing on
    // standard output and only this one line on standard error.
    run = runCli({"history", "list", "--history-dir", file});
    QCOMPARE(run.exitCode, 5);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("logdesk-cli: %1 is not a folder\n").arg(file));
}

// A bare name is a download of the History folder even when the working folder holds a file of
// that name; a path with a folder names that file.
void TestCliHistory::bareNameMeansTheHistoryFolderFirst()
{
    // Two folders, each getting one download with its own serial so the test can tell which file
    // was read.
    const QString history = m_dir.filePath(QStringLiteral("BareHistory"));
    const QString work = m_dir.filePath(QStringLiteral("BareWork"));
    QString name;
    for (const QString& folder : {history, work}) {
        Download d;
        d.device.serialNumber = folder == history ? QStringLiteral("IN-HISTORY") : QStringLiteral("IN-WORK");
        d.device.interval = 600;
        d.downloadedAt = 1790000000;
        for (int k = 0; k < 10; ++k) {
            d.times << 1780000000 + k * 600;
            d.temperatures << 5;
            d.humidities << 50;
        }
        // save picks the file name itself.
        const HistorySaveResult saved = HistoryStore::save(d, folder);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        // The first save fixes the name; the second file is renamed to it, so both folders hold a
        // file of the same name.
        if (name.isEmpty())
            name = QFileInfo(saved.filePath).fileName();
        else
            QVERIFY(QFile::rename(saved.filePath, QDir(folder).filePath(name)));
    }
    // The working folder is changed only around the three runs and restored before any assertion,
    // because a failing QVERIFY returns early and would leave it changed.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));
    const CliRun shown = runCli({"history", "show", name, "--history-dir", history});
    // A leading "./" makes the argument a path, so it names the file in the working folder.
    const CliRun shownHere = runCli({"history", "show", "./" + name, "--history-dir", history});
    // The name without its extension, which must still resolve to the file in the history folder.
    const CliRun deleted = runCli({"history", "delete", QFileInfo(name).completeBaseName(), "--history-dir", history});
    QVERIFY(QDir::setCurrent(before));

    QVERIFY2(shown.exitCode == 0, shown.describe());
    QCOMPARE(shown.json().value("device").toObject().value("serialNumber").toString(), QStringLiteral("IN-HISTORY"));
    QVERIFY2(shownHere.exitCode == 0, shownHere.describe());
    QCOMPARE(shownHere.json().value("device").toObject().value("serialNumber").toString(), QStringLiteral("IN-WORK"));
    QVERIFY2(deleted.exitCode == 0, deleted.describe());
    // The delete removed the history folder's copy and left the same-named file in the working
    // folder alone.
    QVERIFY(!QFile::exists(QDir(history).filePath(name)));
    QVERIFY(QFile::exists(QDir(work).filePath(name)));
}

// A stored download whose clock went from 2026 back to 2000: its summary covers the time going
// forward and says where the clock went back.
void TestCliHistory::clockThatWentBackIsTold()
{
    Download d;
    d.device.serialNumber = QStringLiteral("JUMP");
    d.device.interval = 60;
    d.downloadedAt = 1790000000;
    for (int k = 0; k < 6; ++k) {
        // Three samples 60 s apart, then three more 60 s apart starting from the earlier base
        // time; sample 3 is the first one after the clock went back.
        d.times << (k < 3 ? 1767225600 + k * 60 : 946684800 + (k - 3) * 60);
        d.temperatures << 5;
        d.humidities << 50;
    }
    const HistorySaveResult saved = HistoryStore::save(d, m_dir.filePath(QStringLiteral("Jump")));
    QVERIFY2(saved.ok, qPrintable(saved.errorText));
    // A full path, so no history folder option is needed.
    const CliRun run = runCli({"history", "show", saved.filePath});
    QVERIFY2(run.exitCode == 0, run.describe());
    const QJsonObject summary = run.json().value("summary").toObject();
    // 240 s is the forward steps 0→60→120 twice (2 × 120 s); the step back between samples 2 and 3
    // is left out.
    QCOMPARE(summary.value("durationSeconds").toInt(), 240);
    const QJsonObject jump = summary.value("clockWentBack").toObject();
    QCOMPARE(jump.value("count").toInt(), 1);
    // The jump is reported at the index of the first sample after it.
    QCOMPARE(jump.value("index").toInt(), 3);
    QVERIFY(jump.value("to").toString().startsWith(QLatin1String("2000-01-01T")));
    // An optional PDF written for inspection when LOGDESK_SHOT_DIR is set; its result is not
    // checked.
    if (!qEnvironmentVariableIsEmpty("LOGDESK_SHOT_DIR"))
        runCli({"history", "export", saved.filePath, "--pdf",
                qEnvironmentVariable("LOGDESK_SHOT_DIR") + QStringLiteral("/clock-went-back.pdf")});
}

// Recordings of loggers at UTC+08:00 and UTC-05:00, listed and shown on PCs in Berlin and Shanghai:
// the same texts, each in its logger's offset; the download time stays this PC's instant.
void TestCliHistory::listedTimesAreTheLoggersInAnyZone()
{
    const QString folder = m_dir.filePath(QStringLiteral("Zones"));
    const qint64 wall = 1773993600; // 2026-03-20 08:00:00 counted as UTC
    for (int offset : {8 * 3600, -5 * 3600}) {
        Download d;
        d.device.serialNumber = offset > 0 ? QStringLiteral("EAST") : QStringLiteral("WEST");
        d.device.interval = 60;
        // The logger's own offset from UTC, which listed and shown times must use.
        d.clockOffsetSeconds = offset;
        d.downloadedAt = 1790000000;
        for (int k = 0; k < 10; ++k) {
            // Subtracting the offset gives instants whose local reading in that offset starts at
            // 08:00. For +8 h that is 00:00 UTC, shown as 08:00+08:00; for −5 h it is 13:00 UTC,
            // shown as 08:00-05:00; sample 9 reads 08:09.
            d.times << wall - offset + k * 60;
            d.temperatures << 5;
            d.humidities << 50;
        }
        QVERIFY(HistoryStore::save(d, folder).ok);
    }
    // EAST must be listed before WEST.
    const QStringList expected = {"EAST 2026-03-20T08:00:00+08:00 2026-03-20T08:09:00+08:00",
                                  "WEST 2026-03-20T08:00:00-05:00 2026-03-20T08:09:00-05:00"};
    // Saved so TZ can be restored afterwards, or unset again if it was not set before.
    const QByteArray zone = qgetenv("TZ");
    for (const char* pcZone : {"Europe/Berlin", "Asia/Shanghai"}) {
        // The child process inherits this zone as the PC's local time zone.
        qputenv("TZ", pcZone);
        CliRun run = runCli({"history", "list", "--history-dir", folder});
        QVERIFY2(run.exitCode == 0, run.describe());
        QStringList listed;
        for (const QJsonValue& v : run.json().value("entries").toArray()) {
            const QJsonObject e = v.toObject();
            listed << QStringList{e.value("serialNumber").toString(), e.value("firstTime").toString(),
                                  e.value("lastTime").toString()}
                          .join(QLatin1Char(' '));
        }
        // The listed texts must be identical under both PC zones.
        QCOMPARE(listed, expected);
        // The second entry is WEST, so its first time must carry -05:00.
        run = runCli({"history", "show", run.json().value("entries").toArray().at(1).toObject().value("file").toString(),
                      "--history-dir", folder});
        QVERIFY2(run.exitCode == 0, run.describe());
        QCOMPARE(run.json().value("summary").toObject().value("firstTime").toString(),
                 QStringLiteral("2026-03-20T08:00:00-05:00"));
        // 2026-09-21 14:13:20 UTC, in this PC's summer offset.
        QCOMPARE(run.json().value("downloadedAt").toString(),
                 QByteArray(pcZone) == "Asia/Shanghai" ? QStringLiteral("2026-09-21T22:13:20+08:00")
                                                       : QStringLiteral("2026-09-21T16:13:20+02:00"));
    }
    // qgetenv returns a null array only when the variable was unset, which is why that case is
    // unset again.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
}

void TestCliHistory::badTargetsCostNoDownload()
{
    // Counts the frames the simulated logger has received so far.
    const int before = m_logger->receivedFrames().size();
    // The "missing" folder is never created, so the PDF target cannot be written.
    const CliRun run = runCli({"--port", m_logger->portPath(), "--volume", m_logger->volumePath(), "download",
                               "--pdf", m_dir.filePath(QStringLiteral("missing/r.pdf"))});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("does not exist"), run.err.constData());
    // No new frame means the target was refused before the logger was contacted.
    QCOMPARE(m_logger->receivedFrames().size(), before);
}


// Three stored downloads compared: their summaries in the order of the command line, the PDF
// with the summaries table, every temperature in the first download's unit although one was recorded
// in Fahrenheit; a missing file is an error before anything is written.
void TestCliHistory::historyCompareInTheGivenOrder()
{
    const QString folder = m_dir.filePath(QStringLiteral("Compare"));
    QVERIFY(QDir().mkpath(folder));
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        Download d;
        d.device.serialNumber = QStringLiteral("CMP-%1").arg(i);
        d.device.deviceId = quint8(10 + i);
        d.device.interval = 600;
        // Each download gets alarm mode 1 and a high temperature of 8, 9 or 10.
        d.device.htAlarmMode = 1;
        d.device.highTemp = 8 + i;
        // Only CMP-1 has download unit 1, which is the Fahrenheit one.
        d.downloadUnit = i == 1 ? 1 : 0;
        d.downloadedAt = 1790000000;
        for (int k = 0; k < 100 + i; ++k) {
            // Each download starts i days after the one before.
            d.times << 1780000000 + i * 86400 + k * 600;
            // Samples run from 4+i to 7+i in steps of 0.5, so CMP-1's minimum is 5.0 and CMP-2's
            // is 6.0.
            d.temperatures << 4 + i + (k % 7) * 0.5;
            d.humidities << 50;
        }
        const HistorySaveResult saved = HistoryStore::save(d, folder);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        files << saved.filePath;
    }
    const QString pdf = m_dir.filePath(QStringLiteral("compare.pdf"));
    // The order given is 2, 0, 1; the last one is a bare name resolved in --history-dir.
    const CliRun run = runCli({"history", "compare", files[2], files[0], QFileInfo(files[1]).fileName(),
                               "--history-dir", folder, "--pdf", pdf});
    QVERIFY2(run.exitCode == 0, run.describe().constData());
    const QJsonArray downloads = run.json().value(QStringLiteral("downloads")).toArray();
    QCOMPARE(downloads.size(), 3);
    const QStringList order{"CMP-2", "CMP-0", "CMP-1"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = downloads.at(i).toObject();
        QCOMPARE(o.value(QStringLiteral("serialNumber")).toString(), order[i]);
        QCOMPARE(o.value(QStringLiteral("summary")).toObject().value(QStringLiteral("count")).toInt(),
                 100 + order[i].right(1).toInt());
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(words.contains(QStringLiteral("Comparison of downloads")), qPrintable(words));
    for (const QString& serial : order)
        QVERIFY2(words.contains(serial), qPrintable(words));
    QVERIFY(words.contains(QStringLiteral("Mean kinetic temperature")));
    // The PDF keeps the command-line order, so CMP-2 appears before CMP-0.
    QVERIFY(words.indexOf(QStringLiteral("CMP-2")) < words.indexOf(QStringLiteral("CMP-0")));
    if (!qEnvironmentVariableIsEmpty("LOGDESK_SHOT_DIR"))
        QFile::copy(pdf, qEnvironmentVariable("LOGDESK_SHOT_DIR") + QStringLiteral("/compare.pdf"));
    // CMP-1's coldest sample, 5.0 °C, is read in Celsius like the others; the note says why.
    QVERIFY2(!words.contains(QStringLiteral("°F")) && words.contains(QStringLiteral("5.0 °C")), qPrintable(words));
    QVERIFY2(words.contains(QStringLiteral("first download's unit")), qPrintable(words));

    // The Fahrenheit download first: all in Fahrenheit, CMP-2's coldest 6.0 °C as 42.8 °F; the
    // summaries on standard output stay in Celsius.
    const CliRun fahrenheit = runCli({"history", "compare", files[1], files[2], "--pdf", pdf});
    QVERIFY2(fahrenheit.exitCode == 0, fahrenheit.describe().constData());
    // Entry 1 is CMP-2, whose minimum on standard output stays 6.0 in Celsius.
    QCOMPARE(fahrenheit.json().value(QStringLiteral("downloads")).toArray().at(1).toObject()
                 .value(QStringLiteral("summary")).toObject().value(QStringLiteral("temperature")).toObject()
                 .value(QStringLiteral("minimum")).toDouble(), 6.0);
    // The QProcess is started again now that the first pdftotext run has finished.
    text.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(60000));
    const QString inF = QString::fromUtf8(text.readAllStandardOutput());
    // 6.0 °C × 9/5 + 32 = 42.8 °F.
    QVERIFY2(!inF.contains(QStringLiteral("°C")) && inF.contains(QStringLiteral("42.8 °F")), qPrintable(inF));

    const QString pdf2 = m_dir.filePath(QStringLiteral("compare2.pdf"));
    const CliRun missing = runCli({"history", "compare", files[0], "nothing-here.d", "--history-dir", folder,
                                   "--pdf", pdf2});
    // One missing file fails the whole compare with exit 5, and the PDF is never created.
    QCOMPARE(missing.exitCode, 5);
    QVERIFY(!QFile::exists(pdf2));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliHistory)
#include "tst_cli_history.moc"
