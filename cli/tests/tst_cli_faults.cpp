#include "clitestutil.h"

#include <ptypair.h>
#include <simulatedlogger.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

// A logger that misbehaves: silent, damaged replies, pulled out. The tool must end, say what
// failed, and never report a failure as success.
class TestCliFaults : public QObject
{
    Q_OBJECT
private slots:
    void silentLoggerMakesReadExit1Quickly();
    void oneBadReplyIsHealedByTheRetry_data();
    void oneBadReplyIsHealedByTheRetry();
    void silenceDuringWriteExits1_data();
    void silenceDuringWriteExits1();
    void unansweredDownloadRequestIsNoImportFailure();
    void unansweredPartsStillGiveTheSamples_data();
    void unansweredPartsStillGiveTheSamples();
    void shortMarkReplyLeavesTheImportVerdict_data();
    void shortMarkReplyLeavesTheImportVerdict();
    void loggerPulledOutDuringReadExits1();
    void loggerPulledOutDuringVolumeWaitSaysSo();
    void lateRepliesNeverPassAsSuccess();
    void shortSettingsReplyNeverReachesAWrite_data();
    void shortSettingsReplyNeverReachesAWrite();
    void echoingPortIsNoLogger_data();
    void echoingPortIsNoLogger();
};

namespace {

FaultRule rule(int id, int attempt, FaultRule::Kind kind, int value = 0)
{
    FaultRule r;
    r.id = id;
    r.attempt = attempt;
    r.kind = kind;
    r.value = value;
    return r;
}

std::unique_ptr<SimulatedLogger> loggerWithFaults(const QList<FaultRule>& faults, int records = 0)
{
    SimulatorConfig config;
    config.faults = faults;
    config.pastRecords = records;
    config.recording = 0;
    return makeLogger(config);
}

const QStringList kReadRequests = {"01/00", "02/00", "a1", "a2", "b5", "03/00"};

} // namespace

void TestCliFaults::silentLoggerMakesReadExit1Quickly()
{
    auto logger = loggerWithFaults({rule(-1, 0, FaultRule::NoReply)});
    QVERIFY(logger);

    const CliRun run = runCli({"--port", logger->portPath(), "read"}, 60000);
    QVERIFY2(run.finished && run.exitCode == 1, run.describe());
    QVERIFY2(run.elapsedMs < 20000, run.describe());
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("did not answer"), run.err);
    // Three attempts at the first request; the rest of the sequence is given up.
    QCOMPARE(requestNames(logger->receivedFrames()), (QStringList{"01/00", "01/00", "01/00"}));
}

void TestCliFaults::oneBadReplyIsHealedByTheRetry_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("repeated");

    QTest::newRow("garbage") << 0x01 << int(FaultRule::Garbage) << 0 << "01/00";
    QTest::newRow("truncated") << 0x02 << int(FaultRule::Truncated) << 3 << "02/00";
    // The second half comes well after the retry's reply, which on a loaded machine it could
    // otherwise join in one burst, costing a third request.
    QTest::newRow("split over two bursts") << 0xA2 << int(FaultRule::Split) << 600 << "a2";
    QTest::newRow("too late") << 0xB5 << int(FaultRule::Delayed) << 1500 << "b5";
}

void TestCliFaults::oneBadReplyIsHealedByTheRetry()
{
    QFETCH(int, id);
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(QString, repeated);

    auto logger = loggerWithFaults({rule(id, 1, FaultRule::Kind(kind), value)});
    QVERIFY(logger);
    logger->state().settings().deviceId = 77;

    const CliRun run = runCli({"--port", logger->portPath(), "read"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QJsonObject device = run.json().value("device").toObject();
    QCOMPARE(device.value("deviceId").toInt(), 77);
    QCOMPARE(device.value("description").toString(), QStringLiteral("Simulated logger"));
    QVERIFY(device.value("configTime").isString());

    QStringList expected = kReadRequests;
    expected.insert(expected.indexOf(repeated), repeated);
    QCOMPARE(requestNames(logger->receivedFrames()), expected);
}

void TestCliFaults::silenceDuringWriteExits1_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("requests");

    // Attempt 1 of each id is the read before the write.
    QTest::newRow("settings write") << 0x01
                                    << (kReadRequests + QStringList{"01/01", "01/01", "01/01"});
    QTest::newRow("description write")
        << 0xA2 << (kReadRequests + QStringList{"01/01", "02/01", "a2/01", "a2/01", "a2/01"});
}

void TestCliFaults::silenceDuringWriteExits1()
{
    QFETCH(int, id);
    QFETCH(QStringList, requests);

    auto logger = loggerWithFaults({rule(id, 2, FaultRule::NoReply), rule(id, 3, FaultRule::NoReply),
                                    rule(id, 4, FaultRule::NoReply)});
    QVERIFY(logger);

    const CliRun run = runCli({"--port", logger->portPath(), "write", "deviceId=9"});
    QVERIFY2(run.finished && run.exitCode == 1, run.describe());
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("writing the settings failed"), run.err);
    // The rest of the write is given up, and nothing is read back as if it had worked.
    QCOMPARE(requestNames(logger->receivedFrames()), requests);
}

void TestCliFaults::unansweredDownloadRequestIsNoImportFailure()
{
    auto logger = loggerWithFaults({rule(0xB2, 0, FaultRule::NoReply)}, 5);
    QVERIFY(logger);

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", logger->volumePath(), "download"});
    QVERIFY2(run.finished && run.exitCode == 1, run.describe());
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("did not answer"), run.err);
}

void TestCliFaults::unansweredPartsStillGiveTheSamples_data()
{
    QTest::addColumn<int>("silentId");
    QTest::addColumn<QStringList>("incomplete");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<bool>("stored");
    QTest::newRow("mark data") << 0xB3 << QStringList{"markData"} << "OK" << false;
    QTest::newRow("alarm information, mark skipped") << 0xB4 << QStringList{"alarmInfo", "markData"} << "UNKNOWN"
                                                     << false;
    QTest::newRow("settings") << 0x02
                              << QStringList{"alarmParam", "serialNumber", "description", "configTime", "language"}
                              << "UNKNOWN" << false;
}

// Only the store information decides whether the volume's samples can be taken: a logger that
// does not answer its mark request still has every sample on its volume. Without the settings or
// the alarm information there is no verdict, and such a download never enters the history.
void TestCliFaults::unansweredPartsStillGiveTheSamples()
{
    QFETCH(int, silentId);
    QFETCH(QStringList, incomplete);
    QFETCH(QString, verdict);
    QFETCH(bool, stored);
    auto logger = loggerWithFaults({rule(silentId, 0, FaultRule::NoReply)}, 5);
    QVERIFY(logger);
    QTemporaryDir out;
    const QString csv = out.filePath("samples.csv");
    const QString history = out.filePath("history");

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", logger->volumePath(), "download", "--csv",
                               csv, "--save", "--history-dir", history});
    QVERIFY2(run.finished && run.exitCode == (stored ? 0 : 5), run.describe());
    const QJsonObject json = run.json();
    QCOMPARE(json.value("records").toArray().size(), 5);
    QStringList listed;
    for (const QJsonValue& name : json.value("incomplete").toArray())
        listed << name.toString();
    QCOMPARE(listed, incomplete);
    QVERIFY2(run.err.contains("did not answer: " + incomplete.join(", ").toUtf8()), run.err);
    QVERIFY(QFileInfo::exists(csv));
    const QJsonObject summary = json.value("summary").toObject();
    QCOMPARE(summary.value("verdict").toString(), verdict);
    for (const QJsonValue& alarm : summary.value("alarms").toArray()) {
        if (verdict == QLatin1String("UNKNOWN"))
            QCOMPARE(alarm.toObject().value("verdict").toString(), verdict);
    }
    QCOMPARE(QDir(history).entryList({"*.d"}, QDir::Files).size(), stored ? 1 : 0);
    QCOMPARE(json.contains("history"), stored);
}

void TestCliFaults::shortMarkReplyLeavesTheImportVerdict_data()
{
    QTest::addColumn<bool>("sampleFile");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("import fails") << false << 4;
    QTest::newRow("import works") << true << 0;
}

// The mark request may be answered with a frame too short to hold a mark: no mark, yet every
// request was answered, so only the import decides the outcome.
void TestCliFaults::shortMarkReplyLeavesTheImportVerdict()
{
    QFETCH(bool, sampleFile);
    QFETCH(int, exitCode);
    auto logger = loggerWithFaults({rule(0xB3, 0, FaultRule::Short)}, 5);
    QVERIFY(logger);
    QTemporaryDir empty; // present at once, but holds no sample file
    const QString volume = sampleFile ? logger->volumePath() : empty.path();

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", volume, "download"});
    QVERIFY2(run.finished && run.exitCode == exitCode, run.describe());
    if (sampleFile) {
        QVERIFY(run.json().value("marks").toArray().isEmpty());
        QCOMPARE(run.json().value("records").toArray().size(), 5);
    } else {
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("sample import failed"), run.err);
    }
}

void TestCliFaults::loggerPulledOutDuringReadExits1()
{
    auto logger = loggerWithFaults({});
    QVERIFY(logger);
    connect(logger.get(), &SimulatedLogger::requestReceived, this, [&](const QByteArray& frame) {
        if (payloadOf(frame).startsWith('\xA1'))
            QTimer::singleShot(0, logger.get(), &SimulatedLogger::unplug);
    });

    const CliRun run = runCli({"--port", logger->portPath(), "read"}, 60000);
    QVERIFY2(run.finished && run.exitCode == 1, run.describe());
    QVERIFY2(run.elapsedMs < 20000, run.describe());
    QVERIFY(run.out.isEmpty());
}

// Pulled out while the download waits for its volume: told as such at once, not as a missing
// volume eleven seconds later.
void TestCliFaults::loggerPulledOutDuringVolumeWaitSaysSo()
{
    SimulatorConfig config;
    config.pastRecords = 20;
    config.recording = 0;
    config.volumeDelayMs = 8000;
    auto logger = makeLogger(config);
    QVERIFY(logger);
    connect(logger.get(), &SimulatedLogger::requestReceived, this, [&](const QByteArray& frame) {
        if (payloadOf(frame).startsWith('\xB3')) // the last request before the import
            QTimer::singleShot(1000, logger.get(), &SimulatedLogger::unplug);
    });

    const CliRun run = runCli({"--port", logger->portPath(), "--volume", logger->volumePath(), "download"}, 60000);
    QVERIFY2(run.finished && run.exitCode == 1, run.describe());
    QVERIFY2(run.err.contains("the logger was disconnected during the download"), run.describe());
    QVERIFY2(!run.err.contains("volume"), run.describe());
    QVERIFY2(run.elapsedMs < 6000, run.describe());
    QVERIFY(run.out.isEmpty());
}

void TestCliFaults::lateRepliesNeverPassAsSuccess()
{
    SimulatorConfig config;
    config.faults = {rule(-1, 0, FaultRule::Delayed, 1100)};
    config.serialNumber = QStringLiteral("LATE0001");
    config.recording = 0;
    auto logger = makeLogger(config);
    QVERIFY(logger);

    // The second run also meets whatever the first left on the line.
    for (int run = 0; run < 2; ++run) {
        const CliRun result = runCli({"--port", logger->portPath(), "read"});
        QVERIFY2(result.finished && (result.exitCode == 0 || result.exitCode == 1), result.describe());
        if (result.exitCode == 1) {
            QVERIFY(result.out.isEmpty());
            continue;
        }
        const QJsonObject device = result.json().value("device").toObject();
        QCOMPARE(device.value("serialNumber").toString(), QStringLiteral("LATE0001"));
        QCOMPARE(device.value("description").toString(), QStringLiteral("Simulated logger"));
        QVERIFY(device.value("configTime").isString());
    }
}

void TestCliFaults::shortSettingsReplyNeverReachesAWrite_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("healed"); // only the first attempt is short: the retry reads it whole

    QTest::newRow("settings reply short once") << "01@1=short" << true;
    QTest::newRow("alarm reply short once") << "02@1=short" << true;
    QTest::newRow("description reply short once") << "a2@1=short" << true;
    QTest::newRow("settings reply always short") << "01=short" << false;
    QTest::newRow("alarm reply always short") << "02=short" << false;
    QTest::newRow("description reply always short") << "a2=short" << false;
}

// A reply holding only its id once passed as a whole one: its fields stayed zero and the write
// sent the zeros, stopping the recording and clearing thresholds, alarms or the description.
void TestCliFaults::shortSettingsReplyNeverReachesAWrite()
{
    QFETCH(QString, fault);
    QFETCH(bool, healed);
    FaultRule parsed;
    QString error;
    QVERIFY2(FaultRule::parse(fault, &parsed, &error), qPrintable(error));
    auto logger = loggerWithFaults({parsed}, 5);
    QVERIFY(logger);
    LoggerSettings& s = logger->state().settings();
    s.recording = 1;
    s.intervalUnits = 12;
    s.startMode = 2;
    s.alarmMode[0] = 2;
    s.alarmTime[1] = 900;
    const LoggerSettings before = s;

    const CliRun run = runCli({"--port", logger->portPath(), "write", "deviceId=7"});
    const QStringList requests = requestNames(logger->receivedFrames());
    if (healed) {
        QVERIFY2(run.finished && run.exitCode == 0, run.describe());
        QCOMPARE(int(s.deviceId), 7);
    } else {
        QVERIFY2(run.finished && run.exitCode == 1, run.describe());
        QVERIFY2(run.err.contains("the logger did not answer"), run.err);
        QVERIFY2(!requests.contains("01/01") && !requests.contains("02/01") && !requests.contains("a2/01"),
                 qPrintable(requests.join(' ')));
        QCOMPARE(int(s.deviceId), int(before.deviceId));
    }
    QCOMPARE(int(s.recording), 1);
    QCOMPARE(int(s.intervalUnits), 12);
    QCOMPARE(int(s.startMode), 2);
    QCOMPARE(int(s.highTemp), int(before.highTemp));
    QCOMPARE(int(s.lowHum), int(before.lowHum));
    QCOMPARE(int(s.alarmMode[0]), 2);
    QCOMPARE(int(s.alarmTime[1]), 900);
    QCOMPARE(s.description, before.description);
}

void TestCliFaults::echoingPortIsNoLogger_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("read") << QStringList{"read"};
    QTest::newRow("write") << QStringList{"write", "deviceId=7"};
    QTest::newRow("download") << QStringList{"download"};
}

// A port whose far end loops every byte back answers each request with a frame of its own id.
void TestCliFaults::echoingPortIsNoLogger()
{
    QFETCH(QStringList, command);
    PtyPair pty;
    QVERIFY(pty.isValid());
    QSocketNotifier echo(pty.masterFd(), QSocketNotifier::Read);
    QByteArray looped;
    connect(&echo, &QSocketNotifier::activated, this, [&]() {
        const QByteArray bytes = pty.readAvailable();
        looped += bytes;
        pty.send(bytes);
    });
    QTemporaryDir volume;

    const CliRun run = runCli(QStringList{"--port", pty.slavePath(), "--volume", volume.path()} + command, 60000);
    QVERIFY2(run.finished && run.exitCode == 1, run.describe());
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("the logger did not answer"), run.err);
    // Nothing but reads went out.
    QVERIFY(!looped.isEmpty());
    QVERIFY(!looped.contains(QByteArray::fromHex("0101")));
}

QTEST_GUILESS_MAIN(TestCliFaults)
#include "tst_cli_faults.moc"
