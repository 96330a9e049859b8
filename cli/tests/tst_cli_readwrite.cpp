/*
 * Drives the read, write, start and stop commands of the command-line tool against simulated
 * loggers and checks two sides: the JSON the tool prints and the exact frames the logger received,
 * in order. distinctiveLogger gives a logger whose settings are all set to chosen values, so a
 * field copied wrongly or left out shows up. A command that changes settings is expected to read
 * all settings, write, and read them again, so frame lists are built from the six-request read
 * sequence. Temperature thresholds are held in hundredths and humidity in tenths, and the tests
 * pin how typed values are rounded into them.
 */
#include "clitestutil.h"
#include "textcodec.h"

#include <simulatedlogger.h>

#include <QJsonObject>
#include <QtTest>

// read, write, start and stop end to end: logdesk-cli against a simulated logger on a
// pseudo-terminal, checked by the JSON the tool prints and by the frames the logger received.
class TestCliReadWrite : public QObject
{
    Q_OBJECT
private slots:
    void readPrintsEverySettingAndSendsTheReadsInOrder();
    void thresholdCrossingTheLoggersOtherIsAUsageError();
    void writeSendsExactPayloadsThenReadsBack();
    void writeCutsAChineseDescriptionAtACharacterBoundary();
    void writeRoundsThresholdsToTheNearestStep();
    void writeSetsTheClockWhenGivenOne();
    void stopKeepsOrClearsTheStartMode_data();
    void stopKeepsOrClearsTheStartMode();
    void startWritesRecordingAndReadsItBack();

private:
    // Returns null if the simulated logger cannot be made; every caller QVERIFYs the result.
    std::unique_ptr<SimulatedLogger> distinctiveLogger();
};

namespace {

// Request names, as requestNames reports them, of one full settings read in the order the tool
// sends it; write, stop and start sequences are checked against it before and after their own
// frames.
const QStringList kReadRequests = {"01/00", "02/00", "a1", "a2", "b5", "03/00"};

// Encodes text the way the description frames carry it, two bytes per Chinese character, so
// expected payloads can be built from plain strings.
QByteArray gbk(const QString& text)
{
    return TextCodec::toGbk(text);
}

} // namespace

// A logger whose every setting differs from the defaults of the records.
std::unique_ptr<SimulatedLogger> TestCliReadWrite::distinctiveLogger()
{
    SimulatorConfig config;
    config.model = 2;
    config.recording = 0;
    auto logger = makeLogger(config);
    if (!logger)
        return nullptr;
    LoggerSettings& s = logger->state().settings();
    s.unit = 1;
    s.highTemp = 3550;
    s.lowTemp = -2040;
    s.highHum = 855;
    s.lowHum = 123;
    // 720 units read back as an interval of 3600 s, so one unit is 5 s.
    s.intervalUnits = 720;
    s.startDelay = 15;
    s.recordingMode = 1;
    s.deviceId = 42;
    s.timeZone = -5;
    s.stopMode = 1;
    s.startMode = 2;
    s.appointTime = naiveTime(2027, 1, 2, 3, 4, 5);
    const quint8 modes[4] = {1, 2, 1, 2};
    // 65535 is the largest quint16, the top of what the alarm-time field can hold.
    const quint16 times[4] = {60, 120, 180, 65535};
    for (int i = 0; i < 4; ++i) {
        s.alarmMode[i] = modes[i];
        s.alarmTime[i] = times[i];
    }
    s.tempAdjust = -25;
    s.humAdjust = 17;
    s.language = 1;
    s.description = gbk(QStringLiteral("冷库 A"));
    s.serialNumber = "SN0042";
    s.configTime = naiveTime(2026, 5, 4, 3, 2, 1);
    // With the clock frozen, deviceTime reads a fixed value that can be compared exactly.
    logger->state().freezeClock(naiveTime(2026, 6, 7, 8, 9, 10));
    return logger;
}

void TestCliReadWrite::readPrintsEverySettingAndSendsTheReadsInOrder()
{
    auto logger = distinctiveLogger();
    QVERIFY(logger);

    const CliRun run = runCli({"--port", logger->portPath(), "read"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());

    // highTemp 3550 reads as 35.5 and lowTemp -2040 as -20.4, hundredths of a degree; highHum 855
    // reads as 85.5 and lowHum 123 as 12.3, tenths of a percent; interval 720 units reads as 3600
    // s.
    const QJsonObject expected{
        {"model", 2},          {"downloadUnit", 0},           {"unit", 1},
        {"highTemp", 35.5},    {"lowTemp", -20.4},            {"highHum", 85.5},
        {"lowHum", 12.3},      {"interval", 3600},            {"startDelay", 15},
        {"recording", 0},      {"recordingMode", 1},          {"deviceId", 42},
        {"writeFlag", 0},      {"deviceTime", "2026-06-07T08:09:10"}, {"updateTime", false},
        {"stopMode", 1},       {"startMode", 2},              {"appointTime", "2027-01-02T03:04:05"},
        {"timeZone", -5},      {"description", QStringLiteral("冷库 A")}, {"serialNumber", "SN0042"},
        {"htAlarmMode", 1},    {"ltAlarmMode", 2},            {"hhAlarmMode", 1},
        {"lhAlarmMode", 2},    {"htAlarmTime", 60},           {"ltAlarmTime", 120},
        {"hhAlarmTime", 180},  {"lhAlarmTime", 65535},        {"tempAdjust", -2},
        {"humAdjust", 1},      {"configTime", "2026-05-04T03:02:01"}, {"language", 1},
    };
    const QJsonObject json = run.json();
    QCOMPARE(json.keys(), QStringList{"device"});
    const QJsonObject device = json.value("device").toObject();
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(device.value(it.key()) == it.value(), qPrintable(it.key()));
    // Equal size with every expected key present means no field is extra or missing.
    QCOMPARE(device.size(), expected.size());

    // Six requests, nothing for the closing marker.
    QCOMPARE(requestNames(logger->receivedFrames()), kReadRequests);
    // The first request is compared byte for byte, framing included.
    QCOMPARE(logger->receivedFrames().first(), QByteArray::fromHex("5aa502010002 01"));
    // A plain read writes nothing to stderr.
    QVERIFY(run.err.isEmpty());
}

void TestCliReadWrite::writeSendsExactPayloadsThenReadsBack()
{
    auto logger = distinctiveLogger();
    QVERIFY(logger);
    // A threshold the command does not touch must be written back exactly as read, so 29
    // hundredths still reads as 0.29 afterwards.
    logger->state().settings().highTemp = 29;     // 0.29 °C
    logger->state().settings().intervalUnits = 12; // 60 s

    // 60 characters, ten more than the 50 bytes the description holds.
    const QString sixty(60, QLatin1Char('x'));
    const CliRun run =
        runCli({"--port", logger->portPath(), "write", "interval=3600", "description=" + sixty, "updateTime=false"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QVERIFY2(run.err.contains("description"), run.err); // warned about the cut

    const QList<QByteArray> frames = logger->receivedFrames();
    // Six reads, four writes, six reads: frames 6 to 9 are the four writes in order.
    const QStringList expected = kReadRequests + QStringList{"01/01", "02/01", "a2/01", "03/01"} + kReadRequests;
    QCOMPARE(requestNames(frames), expected);

    // Every value read comes back unchanged (thresholds included); the new ones as typed.
    QCOMPARE(payloadOf(frames.at(6)).toHex(), QByteArray("0101"
                                                         "0201"
                                                         "1d00"
                                                         "08f8"
                                                         "5703"
                                                         "7b00"
                                                         "d002"
                                                         "0f00012afb01"
                                                         "1a060708090a"
                                                         "55"
                                                         "0102"
                                                         "1b0102030405"));
    QCOMPARE(payloadOf(frames.at(7)).toHex(), QByteArray("0201" "01020102" "3c007800b400ffff" "ec0a"));
    // The description frame carries only the first 50 of the 60 characters.
    QCOMPARE(payloadOf(frames.at(8)), QByteArray::fromHex("a20132") + QByteArray(50, 'x'));
    QCOMPARE(payloadOf(frames.at(9)), QByteArray::fromHex("030101df") + QByteArray(12, '\0'));

    const QJsonObject device = run.json().value("device").toObject();
    QCOMPARE(device.value("interval").toInt(), 3600);
    QCOMPARE(device.value("description").toString(), QString(50, QLatin1Char('x')));
    QCOMPARE(device.value("highTemp").toDouble(), 0.29);
    QCOMPARE(device.value("lowTemp").toDouble(), -20.4);
    // The logger itself now holds 720 units: 3600 s divided by 5 s per unit.
    QCOMPARE(logger->state().settings().intervalUnits, quint16(720));
}

void TestCliReadWrite::writeCutsAChineseDescriptionAtACharacterBoundary()
{
    auto logger = distinctiveLogger();
    QVERIFY(logger);

    // 1 + 25 × 2 = 51 bytes: the 25th character would straddle the 50-byte limit.
    const QString cold(25, QChar(0x51B7));
    const CliRun run = runCli({"--port", logger->portPath(), "write", "description=a" + cold});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());

    const QList<QByteArray> written = framesStartingWith(logger->receivedFrames(), QByteArray::fromHex("a201"));
    QCOMPARE(written.size(), 1);
    // The payload carries a and 24 characters, 1 + 24 × 2 = 49 bytes, rather than 50 bytes that
    // would split the last character in half.
    QCOMPARE(payloadOf(written.first()), QByteArray::fromHex("a20131") + gbk("a" + cold.left(24)));
    // The read-back agrees, so the logger holds the same 24 characters.
    QCOMPARE(run.json().value("device").toObject().value("description").toString(), "a" + cold.left(24));
}

void TestCliReadWrite::writeRoundsThresholdsToTheNearestStep()
{
    auto logger = distinctiveLogger();
    QVERIFY(logger);

    const CliRun run = runCli({"--port", logger->portPath(), "write", "highTemp=0.29", "lowTemp=-4.35",
                               "highHum=55.56", "lowHum=0.3"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());

    const QList<QByteArray> written = framesStartingWith(logger->receivedFrames(), QByteArray::fromHex("0101"));
    QCOMPARE(written.size(), 1);
    // 29, -435, 556, 3: truncating the binary products would give 28, -434, 555, 3.
    QCOMPARE(payloadOf(written.first()).mid(4, 8).toHex(), QByteArray("1d004dfe2c020300"));
    const QJsonObject device = run.json().value("device").toObject();
    // lowTemp keeps two decimals, while highHum is held in tenths, so 55.56 is stored as 556 and
    // reads back as 55.6.
    QCOMPARE(device.value("lowTemp").toDouble(), -4.35);
    QCOMPARE(device.value("highHum").toDouble(), 55.6);
}

void TestCliReadWrite::writeSetsTheClockWhenGivenOne()
{
    auto logger = distinctiveLogger();
    QVERIFY(logger);

    const CliRun run = runCli({"--port", logger->portPath(), "write", "deviceTime=2027-03-04T05:06:07"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());

    const QList<QByteArray> written = framesStartingWith(logger->receivedFrames(), QByteArray::fromHex("0101"));
    QCOMPARE(written.size(), 1);
    // Seven bytes from offset 20 of the settings payload carry the clock to set.
    QCOMPARE(payloadOf(written.first()).mid(20, 7).toHex(), QByteArray("1b030405060701"));
    // The clock runs on from the time set.
    const QDateTime clock = QDateTime::fromString(
        run.json().value("device").toObject().value("deviceTime").toString(), Qt::ISODate);
    // Up to 29 s are allowed for the time the run takes between setting the clock and reading it
    // back.
    const qint64 ahead = QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7)).secsTo(clock);
    QVERIFY2(ahead >= 0 && ahead < 30, qPrintable(clock.toString()));
}

void TestCliReadWrite::stopKeepsOrClearsTheStartMode_data()
{
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("written");

    // Only a software start (1) is cleared to 0 on stop; an appointment (2) and a key start (3)
    // are kept.
    QTest::newRow("software start is cleared") << 1 << 0;
    QTest::newRow("appointment stays") << 2 << 2;
    QTest::newRow("key stays") << 3 << 3;
}

void TestCliReadWrite::stopKeepsOrClearsTheStartMode()
{
    QFETCH(int, startMode);
    QFETCH(int, written);

    SimulatorConfig config;
    // The logger starts out recording, so stop has a recording to end.
    config.recording = 1;
    auto logger = makeLogger(config);
    QVERIFY(logger);
    logger->state().settings().startMode = quint8(startMode);

    const CliRun run = runCli({"--port", logger->portPath(), "stop"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());

    const QList<QByteArray> frames = logger->receivedFrames();
    // One settings write between two full reads.
    const QStringList expected = kReadRequests + QStringList{"01/01"} + kReadRequests;
    QCOMPARE(requestNames(frames), expected);
    const QByteArray payload = payloadOf(frames.at(6));
    QCOMPARE(int(quint8(payload.at(15))), 0); // recording
    QCOMPARE(int(quint8(payload.at(19))), 1); // writeFlag
    // Offset 28 of the settings payload holds the start mode written.
    QCOMPARE(int(quint8(payload.at(28))), written);

    const QJsonObject device = run.json().value("device").toObject();
    QCOMPARE(device.value("recording").toInt(), 0);
    QCOMPARE(device.value("startMode").toInt(), written);
    // The simulated logger itself has stopped, not only the printed JSON.
    QCOMPARE(int(logger->state().settings().recording), 0);
}

void TestCliReadWrite::startWritesRecordingAndReadsItBack()
{
    auto logger = distinctiveLogger();
    QVERIFY(logger);

    const CliRun run = runCli({"--port", logger->portPath(), "start"});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());

    const QList<QByteArray> frames = logger->receivedFrames();
    // After the settings write only the first read request follows, not the full six-request read.
    const QStringList expected = kReadRequests + QStringList{"01/01", "01/00"};
    QCOMPARE(requestNames(frames), expected);
    const QByteArray payload = payloadOf(frames.at(6));
    // Offsets 15 and 19 hold the recording flag and writeFlag, as in stop, here both 1.
    QCOMPARE(int(quint8(payload.at(15))), 1);
    QCOMPARE(int(quint8(payload.at(19))), 1);
    QCOMPARE(run.json().value("device").toObject().value("recording").toInt(), 1);
    QCOMPARE(int(logger->state().settings().recording), 1);
}

// A low threshold given alone may lie above the logger's high one: refused before any write.
void TestCliReadWrite::thresholdCrossingTheLoggersOtherIsAUsageError()
{
    SimulatorConfig config;
    config.recording = 0;
    auto logger = makeLogger(config);
    QVERIFY(logger);
    // 3000 hundredths is a high threshold of 30 °C; the simulator's low one starts at 1000, 10 °C,
    // as the last check shows.
    logger->state().settings().highTemp = 3000;

    const CliRun run = runCli({"--port", logger->portPath(), "write", "lowTemp=45"});
    QVERIFY2(run.finished && run.exitCode == 2, run.describe());
    // lowTemp 45 against the logger's highTemp 30 would cross the pair, so the tool refuses with
    // exit code 2.
    QVERIFY2(run.err.contains("low temperature threshold (lowTemp 45) is above the high one (highTemp 30)"), run.err);
    // No settings write went out, and the logger's lowTemp stays at its starting 1000.
    QVERIFY(!requestNames(logger->receivedFrames()).contains("01/01"));
    QCOMPARE(int(logger->state().settings().lowTemp), 1000);
}

QTEST_GUILESS_MAIN(TestCliReadWrite)
#include "tst_cli_readwrite.moc"
