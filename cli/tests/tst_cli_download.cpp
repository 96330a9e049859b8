/*
 * Runs the command-line tool's download command end to end against a simulated logger and checks
 * its JSON output, its exit code, its error text and the CSV file it writes. Each test builds a
 * logger from a SimulatorConfig and points the tool at a volume folder, which is either the
 * logger's own or a temporary folder the test fills with sample files. The tool is started through
 * runCli, and the test then compares the records it reports with the logger's store or with
 * expected JSON. Some tests hook the logger's requestReceived signal to act in the middle of a
 * run, such as making the volume appear late.
 */
#include "clitestutil.h"

#include <simulatedlogger.h>
#include <simwire.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// download end to end: logdesk-cli against a simulated logger, with the sample file on the
// logger's own volume or on a volume folder prepared by the test.
class TestCliDownload : public QObject
{
    Q_OBJECT
private slots:
    void importsTheLoggersFile_data();
    void importsTheLoggersFile();
    void importsRowsAsTheLoggerWroteThem_data();
    void importsRowsAsTheLoggerWroteThem();
    void recordCountZeroTouchesNoVolume();
    void volumeAppearingLateIsWaitedFor();
    void volumeNeverAppearingExits4();
    void importCountsAreReportedAndWarned_data();
    void importCountsAreReportedAndWarned();
    void importFailuresSayWhy_data();
    void importFailuresSayWhy();
    void csvTargetThatIsNoRegularFileIsWrittenInPlace();
};

namespace {

// Turns a logger timestamp into the ISO text the tool reports, by splitting it into calendar
// fields with SimWire::fromNaive and formatting them with Qt::ISODate, so it can be compared
// directly with each record's "time" string.
QString timeText(qint64 naive)
{
    const SimWire::CalendarTime t = SimWire::fromNaive(naive);
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)).toString(Qt::ISODate);
}

bool writeFile(const QString& path, const QByteArray& content)
{
    // Creates missing parent folders first, so nested names such as DATA/LOG.CSV can be written;
    // returns false on a failed open or a short write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A logger that announces stored records, so that the download goes on to the import.
std::unique_ptr<SimulatedLogger> loggerWithRecords(int records)
{
    SimulatorConfig config;
    config.pastRecords = records;
    config.recording = 0;
    return makeLogger(config);
}

} // namespace

// The unit column is passed straight into config.unit and is expected back as both "unit" and
// "downloadUnit" in the device object.
void TestCliDownload::importsTheLoggersFile_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("tolerance");

    // Celsius is compared exactly, apart from the 1e-9 slack added in the check.
    QTest::newRow("Celsius") << 0 << 0.0;
    // The file holds Fahrenheit to a tenth; back in Celsius that is within 0.06 degrees.
    QTest::newRow("Fahrenheit") << 1 << 0.06;
}

void TestCliDownload::importsTheLoggersFile()
{
    // With a 0.06 tolerance a stored 23.5 degrees may come back anywhere from 23.44 to 23.56.
    QFETCH(int, unit);
    QFETCH(double, tolerance);

    SimulatorConfig config;
    config.pastRecords = 3000; // several output buffers
    config.recording = 0;
    config.unit = quint8(unit);
    auto logger = makeLogger(config);
    QVERIFY(logger);
    QVERIFY(logger->isVolumePresent());
    QTemporaryDir out;
    const QString csv = out.filePath("samples.csv");

    // Using the logger's own volume means the CSV the tool imports is the one the simulator writes
    // from its store.
    const CliRun run = runCli({"--port", logger->portPath(), "--volume", logger->volumePath(), "download", "--csv", csv});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());

    // The exact order of requests is checked, so any added, dropped or repeated request fails the
    // test.
    const QStringList expectedRequests = {"01/00", "02/00", "a1", "a2", "b5", "03/00", "b2", "b4", "b3"};
    QCOMPARE(requestNames(logger->receivedFrames()), expectedRequests);

    const QJsonObject json = run.json();
    // QJsonObject::keys returns sorted keys, so this pins the exact set of top-level fields and
    // allows no extra ones.
    QCOMPARE(json.keys(), (QStringList{"announcedCount", "data", "device", "importedRows", "incomplete", "marks",
                                       "records", "summary", "unreadableRows"}));
    QVERIFY(json.value("incomplete").toArray().isEmpty());
    QCOMPARE(json.value("device").toObject().value("unit").toInt(), unit);
    QCOMPARE(json.value("device").toObject().value("downloadUnit").toInt(), unit);
    QCOMPARE(json.value("data").toObject().value("recordCount").toInt(), 3000);

    const QJsonArray records = json.value("records").toArray();
    const SampleStore& store = logger->store();
    // One record is expected for each stored sample, in store order, because rows are compared by
    // index.
    QCOMPARE(records.size(), store.size());
    for (int i = 0; i < store.size(); ++i) {
        const QJsonObject r = records.at(i).toObject();
        const Sample& s = store.at(i);
        QCOMPARE(r.value("time").toString(), timeText(s.time));
        // The store holds tenths of a degree (235 means 23.5); the 1e-9 keeps a zero tolerance
        // from failing on floating-point rounding.
        QVERIFY2(std::abs(r.value("temperature").toDouble() - s.temp / 10.0) <= tolerance + 1e-9,
                 qPrintable(QStringLiteral("row %1: %2").arg(i).arg(r.value("temperature").toDouble())));
        QCOMPARE(r.value("humidity").toDouble(), s.hum / 10.0);
    }

    const QJsonArray marks = json.value("marks").toArray();
    QCOMPARE(marks.size(), 1);
    QVERIFY(!marks.at(0).toObject().value("time").toString().isEmpty());

    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // With 3000 samples the file splits into 3002 parts: the header, 3000 rows and the empty part
    // after the last newline.
    QCOMPARE(lines.size(), store.size() + 2); // header, rows, the empty part after the last line end
    QCOMPARE(lines.first(), QByteArray("time,temperature,humidity"));
    const QJsonObject first = records.first().toObject();
    const QList<QByteArray> fields = lines.at(1).split(',');
    QCOMPARE(fields.size(), 3);
    QCOMPARE(QString::fromLatin1(fields.at(0)), first.value("time").toString());
    // Only the first row is compared field by field, against the JSON record, so the CSV and the
    // JSON must agree on formatting.
    QCOMPARE(fields.at(1).toDouble(), first.value("temperature").toDouble());
    QCOMPARE(fields.at(2).toDouble(), first.value("humidity").toDouble());
}

void TestCliDownload::importsRowsAsTheLoggerWroteThem_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("records");

    // Shared header without its line end; each row appends its own CRLF or LF, so both line-end
    // styles are tested with the same header.
    const QByteArray celsius = "\xEF\xBB\xBFTime,Temperature(\xE2\x84\x83),Humidity(%RH)";
    QTest::newRow("CRLF line ends")
        << QStringList{"LOG.CSV"}
        << QList<QByteArray>{celsius + "\r\n2024/01/02  03:04:05,23.5,45.6\r\n2024/01/02  03:05:05,-1.25, 50 \r\n"}
        << 0
        << QByteArray(R"([{"time":"2024-01-02T03:04:05","temperature":23.5,"humidity":45.6},
                          {"time":"2024-01-02T03:05:05","temperature":-1.25,"humidity":50}])");
    QTest::newRow("LF line ends")
        << QStringList{"log.csv"}
        << QList<QByteArray>{celsius + "\n2024/01/02  03:04:05,23.5,45.6\n2024/01/02  03:05:05,-1.25, 50 \n"} << 0
        << QByteArray(R"([{"time":"2024-01-02T03:04:05","temperature":23.5,"humidity":45.6},
                          {"time":"2024-01-02T03:05:05","temperature":-1.25,"humidity":50}])");
    QTest::newRow("Fahrenheit header")
        << QStringList{"LOG.CSV"}
        << QList<QByteArray>{"Time,Temperature(\xE2\x84\x89),Humidity\r\n2024/01/02  03:04:05,77,45.6\r\n"} << 0
        << QByteArray(R"([{"time":"2024-01-02T03:04:05","temperature":25,"humidity":45.6}])");
    QTest::newRow("one space in the time: kept without a time")
        << QStringList{"LOG.CSV"} << QList<QByteArray>{celsius + "\r\n2024/01/02 03:04:05,23.5,45.6\r\n"} << 0
        << QByteArray(R"([{"time":null,"temperature":23.5,"humidity":45.6}])");
    // Trace: the two-field row, the empty line and "," are skipped; ",," gives three empty fields
    // and so a null time with 0 and 0; "warm" reads as 0 and the fourth field is ignored.
    QTest::newRow("short rows skipped, unreadable numbers 0")
        << QStringList{"LOG.CSV"}
        << QList<QByteArray>{celsius + "\r\n2024/01/02  03:04:05,23.5\r\n\r\n,\r\n,,\r\n"
                                       "2024/01/02  03:06:05,warm,2,extra\r\n"}
        << 0
        << QByteArray(R"([{"time":null,"temperature":0,"humidity":0},
                          {"time":"2024-01-02T03:06:05","temperature":0,"humidity":2}])");
    // A file with only a header is still a successful import with no records.
    QTest::newRow("header only") << QStringList{"LOG.CSV"} << QList<QByteArray>{celsius + "\r\n"} << 0
                                 << QByteArray("[]");
    // b.csv is written first, but the expected temperature of 2 comes from A.CSV, so only A.CSV is
    // read, whatever the order in which the files were created.
    QTest::newRow("A.CSV is read before b.csv")
        << QStringList{"b.csv", "A.CSV"}
        << QList<QByteArray>{celsius + "\r\n2024/01/02  03:04:05,1,1\r\n", celsius + "\r\n2024/01/02  03:04:05,2,2\r\n"}
        << 0 << QByteArray(R"([{"time":"2024-01-02T03:04:05","temperature":2,"humidity":2}])");
    // The volume's top level holds only a text file; a CSV in a subfolder is not searched for, so
    // the run fails with exit code 4 and no JSON.
    QTest::newRow("a CSV file only in a subfolder")
        << QStringList{"DATA/LOG.CSV", "readme.txt"}
        << QList<QByteArray>{celsius + "\r\n2024/01/02  03:04:05,1,1\r\n", "not samples"} << 4 << QByteArray();
}

void TestCliDownload::importsRowsAsTheLoggerWroteThem()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, contents);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, records);

    // Three records are announced, so the download goes on to the import whatever the number of
    // rows in the files.
    auto logger = loggerWithRecords(3);
    QVERIFY(logger);
    QTemporaryDir volume;
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(writeFile(volume.filePath(names.at(i)), contents.at(i)));

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", volume.path(), "download"});
    QVERIFY2(run.finished && run.exitCode == exitCode, run.describe());
    // On failure nothing may reach stdout; the reason must appear on stderr.
    if (exitCode != 0) {
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("no CSV file"), run.err);
        return;
    }

    const QJsonArray actual = run.json().value("records").toArray();
    const QJsonArray expected = QJsonDocument::fromJson(records).array();
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QJsonObject a = actual.at(i).toObject();
        const QJsonObject e = expected.at(i).toObject();
        // Comparing QJsonValues makes a null time match only a null time, not an empty string.
        QCOMPARE(a.value("time"), e.value("time"));
        QVERIFY(std::abs(a.value("temperature").toDouble() - e.value("temperature").toDouble()) < 1e-9);
        QCOMPARE(a.value("humidity").toDouble(), e.value("humidity").toDouble());
    }
}

void TestCliDownload::recordCountZeroTouchesNoVolume()
{
    auto logger = loggerWithRecords(0);
    QVERIFY(logger);
    // The import would fail on this volume (its only file is in a subfolder): it must not run.
    QTemporaryDir volume;
    QVERIFY(writeFile(volume.filePath("DATA/LOG.CSV"), "Time,T,H\r\n2024/01/02  03:04:05,1,1\r\n"));

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", volume.path(), "download"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QJsonObject json = run.json();
    QCOMPARE(json.value("data").toObject().value("recordCount").toInt(), 0);
    QVERIFY(json.value("records").toArray().isEmpty());
    // The mark is still reported when there are no records to import.
    QCOMPARE(json.value("marks").toArray().size(), 1);
}

void TestCliDownload::volumeAppearingLateIsWaitedFor()
{
    auto logger = loggerWithRecords(3);
    QVERIFY(logger);
    QTemporaryDir parent;
    const QString volume = parent.filePath("VOLUME");

    // The import starts right after the mark request; the volume comes about two seconds later.
    QElapsedTimer sinceMark;
    QTimer appear;
    appear.setSingleShot(true);
    appear.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5% early
    connect(&appear, &QTimer::timeout, this, [&] {
        QVERIFY(writeFile(volume + "/LOG.CSV", "Time,T,H\r\n2024/01/02  03:04:05,21.5,40\r\n"));
    });
    connect(logger.get(), &SimulatedLogger::requestReceived, this, [&](const QByteArray& frame) {
        // The timer starts when a request with this leading payload byte arrives; a later such
        // request would restart both the timer and the stopwatch.
        if (payloadOf(frame).startsWith('\xB3')) {
            sinceMark.start();
            appear.start(2000);
        }
    });

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", volume, "download"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QVERIFY(sinceMark.isValid());
    // The file is written no earlier than two seconds after that request, so a successful run
    // proves the tool kept waiting instead of failing at once.
    QVERIFY(sinceMark.elapsed() >= 2000);
    const QJsonArray records = run.json().value("records").toArray();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).toObject().value("temperature").toDouble(), 21.5);
}

void TestCliDownload::volumeNeverAppearingExits4()
{
    auto logger = loggerWithRecords(3);
    QVERIFY(logger);
    QTemporaryDir parent;
    QTemporaryDir out;
    const QString csv = out.filePath("samples.csv");

    const CliRun run =
        runCli({"--port", logger->portPath(), "--volume", parent.filePath("NEVER"), "download", "--csv", csv});
    QVERIFY2(run.finished && run.exitCode == 4, run.describe());
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("does not exist"), run.err);
    QVERIFY2(run.elapsedMs >= 9000, run.describe()); // it waited for the volume, about eleven seconds
    QVERIFY(!QFile::exists(csv));                    // no partial export
}

void TestCliDownload::importCountsAreReportedAndWarned_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QByteArray>("warning");
    // A fixed seed makes the 20000 noise bytes the same on every run; each byte is the top eight
    // bits of the generator's state.
    QByteArray noise(20000, '\0');
    quint32 x = 12345;
    for (char& byte : noise) {
        x = x * 1103515245u + 12345u;
        byte = char(x >> 24);
    }
    const QByteArray header = "Time,Temperature,Humidity\n";
    // A value of -1 for rows and unreadable means no exact count is expected; the test then only
    // asks that some rows were imported and that all of them are unreadable.
    QTest::newRow("random bytes") << noise << -1 << -1 << QByteArray("could not be read");
    QTest::newRow("fewer rows than announced")
        << header + "2024/01/02  03:04:05,20,50\n2024/01/02  03:05:05,21,50\n" << 2 << 0
        << QByteArray("announced 5 records, but its sample file holds 2");
    QTest::newRow("one row unreadable")
        << header + "2024/01/02  03:04:05,20,50\nx,21,50\n2024/01/02  03:06:05,21,50\n2024/01/02  03:07:05,21,50\n"
                    "2024/01/02  03:08:05,21,50\n"
        << 5 << 1 << QByteArray("1 of 5 rows of the sample file could not be read");
}

// A file of random bytes must not pass silently as readings of 0 degrees, nor a file with fewer
// rows than the logger announced.
void TestCliDownload::importCountsAreReportedAndWarned()
{
    QFETCH(QByteArray, file);
    QFETCH(int, rows);
    QFETCH(int, unreadable);
    QFETCH(QByteArray, warning);
    SimulatorConfig config;
    config.pastRecords = 5;
    // The logger's own volume is not used; the tool is pointed at the test's folder instead.
    config.volume = false;
    auto logger = makeLogger(config);
    QVERIFY(logger);
    QTemporaryDir volume;
    QFile csv(volume.filePath("LOG.CSV"));
    QVERIFY(csv.open(QIODevice::WriteOnly) && csv.write(file) == file.size());
    csv.close();

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", volume.path(), "download"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QJsonObject json = run.json();
    // The -1 default makes a missing importedRows fail the size check unless records is missing
    // too.
    const int imported = json.value("importedRows").toInt(-1);
    QCOMPARE(json.value("records").toArray().size(), imported);
    QCOMPARE(json.value("announcedCount").toInt(), 5);
    // When the file is readable its counts must match exactly; otherwise every imported row must
    // be unreadable.
    if (rows >= 0) {
        QCOMPARE(imported, rows);
        QCOMPARE(json.value("unreadableRows").toInt(), unreadable);
    } else {
        QVERIFY(imported > 0);
        QCOMPARE(json.value("unreadableRows").toInt(), imported);
    }
    QVERIFY2(run.err.contains(warning), run.err);
}

void TestCliDownload::importFailuresSayWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("volume is a regular file") << "file" << QByteArray("is a file, not a folder");
    QTest::newRow("sample file of 2 GiB") << "huge" << QByteArray("is too large to import");
    QTest::newRow("folder without permission") << "locked" << QByteArray("permission denied");
}

void TestCliDownload::importFailuresSayWhy()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, message);
    // Root ignores folder permissions, so the locked case would import successfully and fail the
    // test.
    if (kind == "locked" && geteuid() == 0)
        QSKIP("root may read any folder");
    SimulatorConfig config;
    config.pastRecords = 3;
    config.volume = false;
    auto logger = makeLogger(config);
    QVERIFY(logger);
    QTemporaryDir dir;
    QString volume = dir.path();
    if (kind == "file") {
        volume = dir.filePath("volume");
        // Creates an empty regular file where the volume folder is expected.
        QFile plain(volume);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    } else {
        QFile csv(dir.filePath("LOG.CSV"));
        QVERIFY(csv.open(QIODevice::WriteOnly) && csv.write("Time,Temperature,Humidity\n") > 0);
        if (kind == "huge")
            QVERIFY(csv.resize((qint64(2) << 30) + 10)); // sparse: takes no disk space
        csv.close();
        if (kind == "locked")
            QVERIFY(QFile::setPermissions(volume, QFile::WriteOwner | QFile::ExeOwner));
    }

    // The volume is waited for up to eleven seconds when it is not a folder.
    const CliRun run = runCli({"--port", logger->portPath(), "--volume", volume, "download"});
    if (kind == "locked")
        QFile::setPermissions(volume, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(run.finished && run.exitCode == 4, run.describe());
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(message), run.err);
}

// --csv to a FIFO (or a device, /dev/stdout) was renamed over with a regular file: run as root,
// --csv /dev/null replaced the system's /dev/null.
void TestCliDownload::csvTargetThatIsNoRegularFileIsWrittenInPlace()
{
    SimulatorConfig config;
    config.pastRecords = 3;
    auto logger = makeLogger(config);
    QVERIFY(logger);
    QTemporaryDir dir;
    const QString fifo = dir.filePath("samples.fifo");
    // Mode 0600 lets only the owner read and write the FIFO.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // The reader keeps the FIFO open, so the tool's open does not block.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", logger->volumePath(), "download", "--csv", fifo});
    QByteArray received(65536, '\0');
    // One non-blocking read after the tool has ended collects what the tool left in the pipe; a
    // header and three rows fit easily in 64 KiB.
    const ssize_t n = ::read(reader, received.data(), size_t(received.size()));
    ::close(reader);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    // A FIFO exists but is not a regular file, so this fails if the tool renamed a regular file
    // over it.
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()); // still the FIFO
    QVERIFY(n > 0);
    received.truncate(int(n));
    QVERIFY2(received.startsWith("time,temperature,humidity\n"), received.left(80));
    // Three announced records give the header line and three rows, that is four newlines.
    QCOMPARE(received.count('\n'), 4);
}

// Runs the tests without a GUI; the event loop still delivers the timers and signals used by the
// tests above.
QTEST_GUILESS_MAIN(TestCliDownload)
#include "tst_cli_download.moc"
