/*
 * Checks the command-line tool's interface as a script sees it, each case run as a separate
 * process through runCli. Help must document every option, command, output key and exit code, and
 * --version prints only the version line. Usage errors exit 2, and a port that cannot be opened or
 * no logger at all exits 3; each case checks stdout, stderr and that the logger received nothing.
 * The last test starts the separate logger-sim program and drives read and download against the
 * port and volume it prints.
 */
#include "clitestutil.h"
#include "logdesk_version.h"

#include <simulatedlogger.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The tool's interface as a script sees it: help, usage errors (exit 2), no logger or a port
// that cannot be opened (exit 3), the debug log, and the hand-test setup with logger-sim.
class TestCliUsage : public QObject
{
    Q_OBJECT
private slots:
    void helpDocumentsEverything();
    void versionIsTheProgramVersion();
    void usageErrorsExit2BeforeTouchingTheLogger_data();
    void usageErrorsExit2BeforeTouchingTheLogger();
    void portThatCannotBeOpenedExits3_data();
    void portThatCannotBeOpenedExits3();
    void noLoggerFoundExits3_data();
    void noLoggerFoundExits3();
    void outputThatCannotBeWrittenIsNoSuccess();
    void verboseShowsTheFramesInHexadecimal();
    void worksWithTheLoggerSimProgram();
};

void TestCliUsage::helpDocumentsEverything()
{
    const CliRun run = runCli({"--help"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QVERIFY(run.err.isEmpty());
    const QString help = QString::fromUtf8(run.out);
    // Each word must appear in the help; the quoted ones are the top-level keys of the JSON
    // output.
    for (const char* word : {"--port", "--volume", "--csv", "--verbose", "--version", "ports", "read", "write", "start", "stop",
                             "download", "FIELD=VALUE", "\"device\"", "\"data\"", "\"records\"", "\"marks\"",
                             "yyyy-MM-ddTHH:mm:ss", "description", "appointTime", "serialNumber"})
        QVERIFY2(help.contains(QLatin1String(word)), word);
    // Each exit code 0 to 4 must start a help line, indented by two spaces and followed by two.
    for (int code = 0; code <= 4; ++code)
        QVERIFY2(help.contains(QRegularExpression(QStringLiteral("\\n  %1  ").arg(code))), qPrintable(QString::number(code)));
}

void TestCliUsage::versionIsTheProgramVersion()
{
    // --version after a command still wins: only the version line is printed, with exit code 0.
    const CliRun run = runCli({"read", "--version"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QCOMPARE(run.out, QByteArray("logdesk-cli " LOGDESK_VERSION "\n"));
    QVERIFY(run.err.isEmpty());
}

void TestCliUsage::usageErrorsExit2BeforeTouchingTheLogger_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");

    // Each row holds the arguments after --port and the text stderr must contain.
    QTest::newRow("unknown command") << QStringList{"erase"} << "erase";
    QTest::newRow("unknown option") << QStringList{"read", "--baud", "9600"} << "--baud";
    QTest::newRow("no command") << QStringList{} << "no command";
    QTest::newRow("unknown field") << QStringList{"write", "colour=red"} << "colour";
    QTest::newRow("bad value") << QStringList{"write", "interval=7"} << "interval";
    QTest::newRow("read-only field") << QStringList{"write", "serialNumber=1"} << "serialNumber";
    // An unwritable CSV path is a usage error too, refused before the logger is spoken to.
    QTest::newRow("csv file that cannot be written") << QStringList{"download", "--csv", "/nonexistent/dir/x.csv"}
                                                     << "/nonexistent/dir/x.csv";
}

void TestCliUsage::usageErrorsExit2BeforeTouchingTheLogger()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);

    SimulatorConfig config;
    auto logger = makeLogger(config);
    QVERIFY(logger);

    // A real logger port is given so that any frame sent would show up in the check below.
    const CliRun run = runCli(QStringList{"--port", logger->portPath()} + args);
    QVERIFY2(run.finished && run.exitCode == 2, run.describe());
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(named.toUtf8()), run.err);
    QVERIFY(logger->receivedFrames().isEmpty());
}

void TestCliUsage::portThatCannotBeOpenedExits3_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("unprivileged");

    QTest::newRow("no such device") << "/dev/no-such-logger" << false;
    QTest::newRow("not a serial device") << "/dev/null" << false;
    // The port path is filled in by the test from a simulated logger.
    QTest::newRow("no permission") << "" << true;
}

void TestCliUsage::portThatCannotBeOpenedExits3()
{
    QFETCH(QString, port);
    QFETCH(bool, unprivileged);

    QTemporaryDir dir;
    std::unique_ptr<SimulatedLogger> logger;
    if (unprivileged) {
        // Root bypasses file permissions, so the open would succeed.
        if (geteuid() == 0)
            QSKIP("root may open any device");
        logger = makeLogger(SimulatorConfig());
        QVERIFY(logger);
        port = logger->portPath();
        // Owner read only, so opening the port for reading and writing is refused.
        QVERIFY(QFile::setPermissions(port, QFileDevice::ReadOwner));
    }

    const CliRun run = runCli({"--port", port, "read"});
    QVERIFY2(run.finished && run.exitCode == 3, run.describe());
    QVERIFY(run.out.isEmpty());
    // Each failure names the port followed by a colon and the reason.
    QVERIFY2(run.err.contains("cannot open " + port.toUtf8() + ": "), run.err);
    if (unprivileged) {
        // The reason, and the two ways to the port.
        QVERIFY2(run.err.toLower().contains("permission"), run.err);
        QVERIFY2(run.err.contains("udev rule") && run.err.contains("dialout"), run.err);
    }
}

void TestCliUsage::noLoggerFoundExits3_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("ports") << "ports";
    QTest::newRow("read") << "read";
}

void TestCliUsage::noLoggerFoundExits3()
{
    QFETCH(QString, command);
    // The simulated loggers of this process are invisible to another one: no logger there.
    const CliRun run = runCli({command});
    QVERIFY2(run.finished && run.exitCode == 3, run.describe());
    QVERIFY(run.out.isEmpty());
    // Both ports and read report no logger found on stderr, with nothing on stdout.
    QVERIFY2(run.err.contains("no logger found"), run.err);
}

void TestCliUsage::outputThatCannotBeWrittenIsNoSuccess()
{
    // /dev/full refuses every write, so printing the read result must fail.
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    auto logger = makeLogger(SimulatorConfig());
    QVERIFY(logger);

    const CliRun run = runCli({"--port", logger->portPath(), "read"}, 90000, "/dev/full");
    // The read itself succeeds, yet output that cannot be written must end with exit code 2 and a
    // message.
    QVERIFY2(run.finished && run.exitCode == 2, run.describe());
    QVERIFY2(run.err.contains("cannot write the standard output"), run.err);
}

void TestCliUsage::verboseShowsTheFramesInHexadecimal()
{
    auto logger = makeLogger(SimulatorConfig());
    QVERIFY(logger);

    // The test environment turns the debug log off; --verbose wins over it.
    const CliRun quiet = runCli({"--port", logger->portPath(), "read"});
    QVERIFY2(quiet.finished && quiet.exitCode == 0, quiet.describe());
    QVERIFY2(quiet.err.isEmpty(), quiet.err);

    const CliRun run = runCli({"--port", logger->portPath(), "--verbose", "read"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    // The verbose log prefixes each hex frame with the function that sent or decoded it.
    QVERIFY2(run.err.contains("Loglink::nextCommand 5aa50201000201"), run.err);
    QVERIFY2(run.err.contains("Loglink::decodeFrame 5aa523"), run.err);
    // The debug log goes to stderr, leaving the JSON on stdout intact.
    QVERIFY(run.json().contains("device"));
}

void TestCliUsage::worksWithTheLoggerSimProgram()
{
    QProcess sim;
    sim.setProgram(loggerSimPath());
    // 25 past records and unit f; unit reads back as 1 below.
    sim.setArguments({"--records", "25", "--unit", "f"});
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QString port, volume;
    QByteArray output;
    // The first two lines name the port and the volume.
    QTRY_VERIFY_WITH_TIMEOUT((output += sim.readAllStandardOutput()).count('\n') >= 2, 20000);
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("port: "))
            port = QString::fromUtf8(line.mid(6)).trimmed();
        if (line.startsWith("volume: "))
            volume = QString::fromUtf8(line.mid(8)).trimmed();
    }
    QVERIFY2(!port.isEmpty() && !volume.isEmpty(), output);

    const CliRun read = runCli({"--port", port, "read"});
    QVERIFY2(read.finished && read.exitCode == 0, read.describe());
    QCOMPARE(read.json().value("device").toObject().value("unit").toInt(), 1);

    const CliRun download = runCli({"--port", port, "--volume", volume, "download"});
    QVERIFY2(download.finished && download.exitCode == 0, download.describe());
    QCOMPARE(download.json().value("records").toArray().size(), 25);

    // logger-sim is asked to quit on its standard input and is killed if it has not ended within
    // 10 s.
    sim.write("quit\n");
    if (!sim.waitForFinished(10000)) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

QTEST_GUILESS_MAIN(TestCliUsage)
#include "tst_cli_usage.moc"
