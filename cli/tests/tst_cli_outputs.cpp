#include "clitestutil.h"

#include <simulatedlogger.h>

#include <historystore.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// The outputs of one command (standard output, --csv, --xlsx, --pdf, --save) when some of them
// cannot be written: the others are written all the same, every failure is told, the exit code
// is the documented one and nothing half-written or temporary stays behind. Targets that would
// destroy the source or each other are refused before anything is written.
class TestCliOutputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void targetsRefusedBeforeAnythingIsWritten_data();
    void targetsRefusedBeforeAnythingIsWritten();
    void closedStandardOutputCostsOnlyItself();
    void csvOnAFullDiskSaysWhy_data();
    void csvOnAFullDiskSaysWhy();
    void fileSizeLimitFailsSaveAndExportsTogether();

private:
    QString freshFolder(const QString& name);
    QStringList downloadArgs() const;

    QTemporaryDir m_dir;
    QString m_source; // a stored download
    std::unique_ptr<SimulatedLogger> m_logger;
};

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList temporaryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".logdesk-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

void TestCliOutputs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Download d;
    d.device.serialNumber = QStringLiteral("OUT-1");
    d.device.deviceId = 7;
    d.device.interval = 600;
    d.downloadedAt = 1790000000;
    for (int k = 0; k < 500; ++k) {
        d.times << 1780000000 + k * 600;
        d.temperatures << 4 + (k % 9) * 0.5;
        d.humidities << 50;
    }
    const HistorySaveResult saved = HistoryStore::save(d, m_dir.filePath(QStringLiteral("History")));
    QVERIFY2(saved.ok, qPrintable(saved.errorText));
    m_source = saved.filePath;

    SimulatorConfig config;
    config.pastRecords = 3000;
    config.recording = 0;
    m_logger = makeLogger(config);
    QVERIFY(m_logger);
}

QString TestCliOutputs::freshFolder(const QString& name)
{
    QDir(m_dir.path()).mkpath(name);
    return m_dir.filePath(name);
}

QStringList TestCliOutputs::downloadArgs() const
{
    return {"--port", m_logger->portPath(), "--volume", m_logger->volumePath(), "download"};
}

// An export over its own source, or two outputs into one file (by the same name, another
// spelling of it, or a link to it): refused with exit 2, the source and the folder untouched,
// and for a download before the logger is asked anything.
void TestCliOutputs::targetsRefusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("command"); // "export" or "download"
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QString>("reason");

    const QString source = QStringLiteral("@source");
    QTest::newRow("csv over the source") << "export" << QStringList{"--csv", source} << "history file being exported";
    QTest::newRow("pdf over the source, other spelling")
        << "export" << QStringList{"--pdf", "@folder/../History/@name"} << "history file being exported";
    QTest::newRow("csv and pdf into one file") << "export" << QStringList{"--csv", "@out/a", "--pdf", "@out/a"}
                                               << "same file";
    QTest::newRow("xlsx through a link to the pdf")
        << "export" << QStringList{"--xlsx", "@out/link", "--pdf", "@out/a"} << "same file";
    QTest::newRow("download: csv and xlsx into one file")
        << "download" << QStringList{"--csv", "@out/a", "--xlsx", "@out/a"} << "same file";
}

void TestCliOutputs::targetsRefusedBeforeAnythingIsWritten()
{
    QFETCH(QString, command);
    QFETCH(QStringList, outputs);
    QFETCH(QString, reason);

    const QString out = freshFolder(QStringLiteral("refused-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(QFile::link(QStringLiteral("a"), out + QStringLiteral("/link")));
    for (QString& o : outputs) {
        o.replace(QStringLiteral("@source"), m_source)
            .replace(QStringLiteral("@folder"), m_dir.filePath(QStringLiteral("History")))
            .replace(QStringLiteral("@name"), QFileInfo(m_source).fileName())
            .replace(QStringLiteral("@out"), out);
    }
    const QByteArray sourceBefore = fileHash(m_source);
    const int framesBefore = m_logger->receivedFrames().size();

    const QStringList args = command == QLatin1String("export")
                                 ? QStringList{"history", "export", m_source} + outputs
                                 : downloadArgs() + outputs;
    const CliRun run = runCli(args);
    QVERIFY2(run.finished && run.exitCode == 2, run.describe());
    QVERIFY2(run.err.contains(reason.toUtf8()), run.err.constData());
    QCOMPARE(fileHash(m_source), sourceBefore);
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"link"});
    QCOMPARE(m_logger->receivedFrames().size(), framesBefore);
}

// Standard output a pipe nobody reads any more (as after "| head -c 10"): the tool is not killed;
// the CSV, spreadsheet, PDF and the save are done, the failure told, exit 2.
void TestCliOutputs::closedStandardOutputCostsOnlyItself()
{
    const QString out = freshFolder(QStringLiteral("closed-stdout"));
    const QString history = out + QStringLiteral("/History");
    const QString csv = out + QStringLiteral("/d.csv");
    const QString xlsx = out + QStringLiteral("/d.xlsx");
    const QString pdf = out + QStringLiteral("/d.pdf");
    // A pipe whose reading end is closed before the tool starts: kept open by the shell for
    // reading and writing while the writing end is opened, then the reading end closed.
    const QString fifo = out + QStringLiteral("/pipe");
    const QString script = QStringLiteral("mkfifo '%1' && exec 4<>'%1' 5>'%1' && exec 4<&- && rm '%1' && "
                                          "exec \"$0\" \"$@\" >&5 5>&-")
                               .arg(fifo);
    const CliRun run = runCliUnder(script, downloadArgs() + QStringList{"--save", "--history-dir", history, "--csv",
                                                                        csv, "--xlsx", xlsx, "--pdf", pdf});
    QVERIFY2(run.finished && run.exitCode == 2, run.describe());
    QVERIFY2(run.err.contains("cannot write the standard output"), run.err.constData());
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    QCOMPARE(csvFile.readAll().count('\n'), 3000 + 1);
    QVERIFY(QFileInfo(xlsx).size() > 10000);
    QVERIFY(QFileInfo(pdf).size() > 10000);
    QCOMPARE(QDir(history).entryList({"*.d"}, QDir::Files).size(), 1);
    QCOMPARE(temporaryFiles(out), QStringList());
}

// A CSV that meets a full disk says so, and the other output is written.
void TestCliOutputs::csvOnAFullDiskSaysWhy_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("history export") << false;
}

void TestCliOutputs::csvOnAFullDiskSaysWhy()
{
    QFETCH(bool, download);
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("no writable /dev/full here");
    const QString out = freshFolder(QStringLiteral("full-%1").arg(download));
    const QString pdf = out + QStringLiteral("/r.pdf");
    const QStringList outputs{"--csv", "/dev/full", "--pdf", pdf};
    const CliRun run = runCli((download ? downloadArgs() : QStringList{"history", "export", m_source}) + outputs);
    QVERIFY2(run.finished && run.exitCode == 2, run.describe());
    QVERIFY2(run.err.contains("cannot write /dev/full: There is not enough space on the disk"), run.err.constData());
    QVERIFY(QFileInfo(pdf).size() > 10000);
}

// A file size limit below the size of every file: the tool is not ended by the signal; the JSON
// on standard output (a pipe) is written whole, the save and each export say why they failed, and
// no temporary file stays in either folder.
void TestCliOutputs::fileSizeLimitFailsSaveAndExportsTogether()
{
    const QString out = freshFolder(QStringLiteral("size-limit"));
    const QString history = out + QStringLiteral("/History");
    const QString csv = out + QStringLiteral("/d.csv");
    const QString xlsx = out + QStringLiteral("/d.xlsx");
    const QString pdf = out + QStringLiteral("/d.pdf");
    // 30 KiB, in the shell's unit of 512 bytes.
    const CliRun run = runCliUnder(QStringLiteral("ulimit -f 60 && exec \"$0\" \"$@\""),
                                   downloadArgs() + QStringList{"--save", "--history-dir", history, "--csv", csv,
                                                                "--xlsx", xlsx, "--pdf", pdf});
    QVERIFY2(run.finished && run.exitCode == 2, run.describe());
    QCOMPARE(run.json().value("summary").toObject().value("count").toInt(), 3000);
    for (const QString& file : {csv, xlsx, pdf}) {
        QVERIFY2(run.err.contains("cannot write " + file.toUtf8()), run.err.constData());
        QVERIFY(!QFile::exists(file));
    }
    QVERIFY2(run.err.contains("not stored in the history"), run.err.constData());
    QVERIFY2(run.err.count("larger than the disk or the system allows") >= 2, run.err.constData());
    QCOMPARE(QDir(history).entryList({"*.d"}, QDir::Files), QStringList());
    QCOMPARE(temporaryFiles(out), QStringList());
    QCOMPARE(temporaryFiles(history), QStringList());
}

QTEST_GUILESS_MAIN(TestCliOutputs)
#include "tst_cli_outputs.moc"
