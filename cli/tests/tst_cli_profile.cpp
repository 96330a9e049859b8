/*
 * Round-trips a configuration profile through the command-line tool against simulated loggers. One
 * logger's settings are set by hand and saved with profile save. The file is written to a second
 * logger with write --profile, and both loggers are then read back and compared field by field. A
 * malformed or forbidden profile must end with exit code 2 and name what is wrong before any frame
 * reaches the logger. A value the logger cannot hold must show up as a mismatch with exit code 1.
 */
#include "clitestutil.h"

#include <simulatedlogger.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Configuration profiles end to end: profile save on one simulated logger, write --profile on
// another, the settings read back; bad profiles refused before the logger is touched.
class TestCliProfile : public QObject
{
    Q_OBJECT
private slots:
    void savedProfileWrittenToAnotherLoggerReadsBackEqual();
    void badProfileIsRefusedBeforeAnythingIsWritten_data();
    void badProfileIsRefusedBeforeAnythingIsWritten();
    void settingTheLoggerDoesNotHoldIsAMismatch();

private:
    // Created with the test object and removed with it; every test writes its profile files here,
    // so the data-driven test overwrites the same bad.json on each row.
    QTemporaryDir m_dir;
};

namespace {

// The settings a profile carries, as read.
const QStringList kProfileFields = {"unit",        "highTemp",    "lowTemp",     "highHum",     "lowHum",
                                    "htAlarmMode", "ltAlarmMode", "hhAlarmMode", "lhAlarmMode", "htAlarmTime",
                                    "ltAlarmTime", "hhAlarmTime", "lhAlarmTime", "interval",    "startMode",
                                    "startDelay",  "stopMode",    "recordingMode", "timeZone",  "language",
                                    "tempAdjust",  "humAdjust",   "description"};

// Builds a simulated logger that is not recording, with a chosen serial number so source and
// target can be told apart in what they read back; the result may be null, which every caller
// checks.
std::unique_ptr<SimulatedLogger> plainLogger(const QByteArray& serial)
{
    SimulatorConfig config;
    config.recording = 0;
    config.serialNumber = QString::fromLatin1(serial);
    return makeLogger(config);
}

// Writes raw bytes to a test file; QVERIFY and QCOMPARE fail the running test if the file cannot
// be opened or fewer bytes than given are written.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

} // namespace

void TestCliProfile::savedProfileWrittenToAnotherLoggerReadsBackEqual()
{
    auto source = plainLogger("SRC-1");
    auto target = plainLogger("DST-2");
    QVERIFY(source && target);
    LoggerSettings& s = source->state().settings();
    // Each setting a profile carries is set by hand here, so the read-back comparison covers them
    // all; deviceId 42 is set too, though a plain profile leaves it out.
    s.unit = 1;
    s.highTemp = 812;
    s.lowTemp = -250;
    s.highHum = 755;
    s.lowHum = 205;
    s.intervalUnits = 60;
    s.startDelay = 5;
    s.recordingMode = 1;
    s.deviceId = 42;
    s.timeZone = 8;
    s.stopMode = 1;
    s.startMode = 3;
    const quint8 modes[4] = {1, 2, 2, 1};
    const quint16 times[4] = {300, 600, 0, 3600};
    for (int i = 0; i < 4; ++i) {
        s.alarmMode[i] = modes[i];
        s.alarmTime[i] = times[i];
    }
    s.tempAdjust = 20;
    s.humAdjust = -30;
    s.language = 1;
    s.description = "cold chain";

    const QString path = m_dir.filePath("cold.json");
    const CliRun saved = runCli({"--port", source->portPath(), "profile", "save", path});
    QVERIFY2(saved.finished && saved.exitCode == 0, saved.describe());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject profile = QJsonDocument::fromJson(file.readAll()).object();
    // The saved file carries a header: format names the profile format and version must be 1,
    // which the newer version and not a profile rows show a reader refuses otherwise.
    QCOMPARE(profile.value("format").toString(), QString("logdesk-profile"));
    QCOMPARE(profile.value("version").toInt(), 1);
    // Never the identity or the clock; the device ID only when asked for.
    for (const char* absent : {"serialNumber", "deviceTime", "appointTime", "configTime", "deviceId", "model"})
        QVERIFY2(!profile.contains(absent), absent);
    // 23 settings plus format and version give 25 keys, so no field beyond kProfileFields slipped
    // into the file.
    QCOMPARE(profile.size(), kProfileFields.size() + 2);

    const CliRun written = runCli({"--port", target->portPath(), "write", "--profile", path});
    QVERIFY2(written.finished && written.exitCode == 0, written.describe());
    // An empty mismatch object means the target held every value exactly as written.
    QCOMPARE(written.json().value("mismatch").toObject(), QJsonObject());

    // Both loggers are read afresh with the plain read command, and each profile field must read
    // the same on both.
    const QJsonObject want = runCli({"--port", source->portPath(), "read"}).json().value("device").toObject();
    const QJsonObject got = runCli({"--port", target->portPath(), "read"}).json().value("device").toObject();
    for (const QString& field : kProfileFields)
        QVERIFY2(want.value(field) == got.value(field), qPrintable(field));
    QCOMPARE(got.value("serialNumber").toString(), QString("DST-2"));
    // The device ID was not in the profile, so the target keeps its own, which differs from the 42
    // set on the source.
    QVERIFY(got.value("deviceId") != want.value("deviceId"));

    // Fields on the line win over the profile's.
    const CliRun overridden =
        runCli({"--port", target->portPath(), "write", "--profile", path, "interval=600", "description=dock 4"});
    QVERIFY2(overridden.finished && overridden.exitCode == 0, overridden.describe());
    const QJsonObject device = overridden.json().value("device").toObject();
    // interval and description come from the command line, while highTemp still comes from the
    // profile.
    QCOMPARE(device.value("interval").toInt(), 600);
    QCOMPARE(device.value("description").toString(), QString("dock 4"));
    QCOMPARE(device.value("highTemp"), want.value("highTemp"));

    // --with-id keeps the device ID.
    const CliRun withId = runCli({"--port", source->portPath(), "profile", "save", path, "--with-id"});
    QVERIFY2(withId.finished && withId.exitCode == 0, withId.describe());
    // The second save replaced the file; it is closed and reopened to read what that save wrote.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value("deviceId").toInt(), 42);
}

void TestCliProfile::badProfileIsRefusedBeforeAnythingIsWritten_data()
{
    // Each row pairs a profile's bytes with a text that stderr must contain, naming the field or
    // the reason for the refusal.
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("named");

    // A valid header prefix; each row appends one or two fields and closes the object.
    const QByteArray head = R"({"format": "logdesk-profile", "version": 1, )";
    QTest::newRow("unknown field") << head + R"("interval": 60, "colour": 3})" << "colour";
    QTest::newRow("wrong type") << head + R"("interval": "60"})" << "interval";
    QTest::newRow("fraction for a whole number") << head + R"("startDelay": 1.5})" << "startDelay";
    QTest::newRow("out of range") << head + R"("highTemp": 95})" << "highTemp";
    // A whole number too large for any integer type must still be refused by the field's name.
    QTest::newRow("whole number beyond any range") << head + R"("hhAlarmMode": 1e66})" << "hhAlarmMode";
    QTest::newRow("off the interval step") << head + R"("interval": 61})" << "interval";
    // With the humidity limits crossed the error must name lowHum.
    QTest::newRow("crossed limits") << head + R"("highHum": 40, "lowHum": 60})" << "lowHum";
    QTest::newRow("serial number") << head + R"("serialNumber": "X"})" << "serialNumber";
    QTest::newRow("clock") << head + R"("deviceTime": "2027-01-01T00:00:00"})" << "deviceTime";
    // Only version 1 is accepted; the error text must mention the version found.
    QTest::newRow("newer version") << QByteArray(R"({"format": "logdesk-profile", "version": 2})") << "version 2";
    QTest::newRow("not a profile") << QByteArray(R"({"interval": 60})") << "format";
    // Text that does not parse as JSON is refused as not a profile.
    QTest::newRow("not JSON") << QByteArray("interval=60") << "not a profile";
}

void TestCliProfile::badProfileIsRefusedBeforeAnythingIsWritten()
{
    QFETCH(QByteArray, profile);
    QFETCH(QString, named);
    auto logger = plainLogger("BAD-1");
    QVERIFY(logger);
    const QString path = m_dir.filePath("bad.json");
    writeFile(path, profile);

    const CliRun run = runCli({"--port", logger->portPath(), "write", "--profile", path});
    // Exit code 2 marks a usage error, and the empty frame log below shows the profile was checked
    // before the logger was spoken to at all, not even read.
    QVERIFY2(run.finished && run.exitCode == 2, run.describe());
    QVERIFY2(run.err.contains(named.toUtf8()), run.err.constData());
    QVERIFY(logger->receivedFrames().isEmpty());
}

void TestCliProfile::settingTheLoggerDoesNotHoldIsAMismatch()
{
    auto logger = plainLogger("MIS-1");
    QVERIFY(logger);
    // The logger keeps 50 bytes of description: a longer one is not held as written.
    const QString path = m_dir.filePath("long.json");
    const QString longText(60, QLatin1Char('d'));
    writeFile(path, R"({"format": "logdesk-profile", "version": 1, "interval": 120, "description": ")"
                        + longText.toLatin1() + "\"}");

    const CliRun run = runCli({"--port", logger->portPath(), "write", "--profile", path});
    // Exit code 1 here: the write went through, but a value read back differs from the profile's.
    QVERIFY2(run.finished && run.exitCode == 1, run.describe());
    QVERIFY2(run.err.contains("mismatch"), run.err.constData());
    const QJsonObject mismatch = run.json().value("mismatch").toObject();
    // Only description differs; the other value, interval 120, was held, as the last check shows.
    QCOMPARE(mismatch.keys(), QStringList{"description"});
    QCOMPARE(mismatch.value("description").toObject().value("wanted").toString(), longText);
    // got is what the logger holds: the first 50 of the 60 characters.
    QCOMPARE(mismatch.value("description").toObject().value("got").toString(), longText.left(50));
    QCOMPARE(run.json().value("device").toObject().value("interval").toInt(), 120);
}

QTEST_GUILESS_MAIN(TestCliProfile)
#include "tst_cli_profile.moc"
