// End to end: the program's protocol library against the simulated logger over a real
// pseudo-terminal. The two read the wire format independently, so any field that does not come
// back as set exposes a mistake in one of them.

#include "ptyclient.h"
#include "simulatedlogger.h"
#include "simwire.h"
#include "textcodec.h"

#include <loglink.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Returns the SimWire naive timestamp for those calendar fields.
qint64 naive(int y, int mo, int d, int h, int mi, int s)
{
    return SimWire::toNaive({y, mo, d, h, mi, s});
}

// Turns a naive timestamp into a local-time QDateTime with the same calendar fields, the form in
// which Loglink reports times.
QDateTime local(qint64 naive)
{
    const SimWire::CalendarTime t = SimWire::fromNaive(naive);
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::LocalTime);
}

// Mixes Chinese and ASCII text, so the description has to come back intact after
// TextCodec::fromGbk decodes what crossed the line.
const QString kDescription = QString::fromUtf8("冷库 2号 north wall");

} // namespace

class SimRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void foundAndOpenedLikeARealLogger();
    void readParamMatchesTheSimulatorFieldByField();
    void writeParamReachesTheSimulator();
    void startAndStopRecording();
    void downloadAgreesWithTheSampleFile();

private:
    void makeLogger(SimulatorConfig config);
    bool connectLink();
    void compareSettings();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimulatedLogger> m_sim;
    std::unique_ptr<Loglink> m_link;
};

void SimRoundTrip::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    SimulatorConfig config;
    // Model 2 and unit 1. The remaining settings are filled in by makeLogger.
    config.model = 2;
    config.unit = 1;
    config.serialNumber = QStringLiteral("RT-0001");
    config.description = kDescription;
    makeLogger(config);
}

void SimRoundTrip::cleanup()
{
    m_link.reset();
    m_sim.reset();
    m_dir.reset();
}

void SimRoundTrip::makeLogger(SimulatorConfig config)
{
    // Closes the link before the simulator it talks to.
    m_link.reset();
    m_sim.reset();
    config.volumeDir = m_dir->filePath(QStringLiteral("vol"));
    m_sim.reset(new SimulatedLogger(config));
    LoggerSettings& s = m_sim->state().settings();
    // Values away from the defaults and from each other, negative ones included.
    s.highTemp = 2575;
    s.lowTemp = -1830;
    s.highHum = 855;
    s.lowHum = 105;
    s.intervalUnits = 720;
    s.startDelay = 15;
    s.recordingMode = 1;
    s.deviceId = 42;
    s.timeZone = -5;
    s.writeFlag = 1;
    s.stopMode = 1;
    s.startMode = 2;
    // A leap day, two seconds before its end.
    s.appointTime = naive(2024, 2, 29, 23, 59, 58);
    s.alarmMode[0] = 2;
    s.alarmMode[1] = 1;
    s.alarmMode[2] = 1;
    s.alarmMode[3] = 2;
    s.alarmTime[0] = 60;
    // 65535 is the top of the 16-bit range for alarm times.
    s.alarmTime[1] = 65535;
    s.alarmTime[2] = 900;
    s.alarmTime[3] = 1;
    // In tenths. Loglink reports whole degrees truncated toward zero, so -25 comes back as -2 and
    // 37 as 3.
    s.tempAdjust = -25;
    s.humAdjust = 37;
    s.language = 1;
    s.configTime = naive(2023, 11, 30, 8, 15, 0);
    // Frozen so the device time can be compared exactly.
    m_sim->state().freezeClock(naive(2024, 1, 2, 3, 4, 5));
    QVERIFY2(m_sim->plugIn(), qPrintable(m_sim->errorString()));
}

bool SimRoundTrip::connectLink()
{
    m_link.reset(new Loglink);
    // Opens the port by path directly, skipping discovery. A failure logs the reason and returns
    // false for the caller's QVERIFY.
    if (!m_link->openDevice(m_sim->portPath(), QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                            QSerialPort::OneStop)) {
        qWarning() << "cannot open" << m_sim->portPath() << m_link->lastOpenError();
        return false;
    }
    return true;
}

void SimRoundTrip::compareSettings()
{
    const LoggerSettings& s = m_sim->state().settings();
    const DeviceParam& p = m_link->getDeviceParam();
    QCOMPARE(p.model, s.model);
    QCOMPARE(p.unit, s.unit);
    // Temperatures travel as hundredths and humidity as tenths, so 2575 reads as 25.75 and 855 as
    // 85.5.
    QCOMPARE(p.highTemp, s.highTemp / 100.0);
    QCOMPARE(p.lowTemp, s.lowTemp / 100.0);
    QCOMPARE(p.highHum, s.highHum / 10.0);
    QCOMPARE(p.lowHum, s.lowHum / 10.0);
    QCOMPARE(p.interval, s.intervalSeconds());
    QCOMPARE(p.startDelay, int(s.startDelay));
    QCOMPARE(p.recording, s.recording);
    QCOMPARE(p.recordingMode, s.recordingMode);
    QCOMPARE(p.deviceId, s.deviceId);
    QCOMPARE(p.timeZone, s.timeZone);
    QCOMPARE(p.writeFlag, s.writeFlag);
    // The device time is the frozen clock, expressed as local time.
    QCOMPARE(p.deviceTime, local(m_sim->state().now()));
    // A read never asks for the clock to be set.
    QCOMPARE(p.updateTime, false);
    QCOMPARE(p.stopMode, s.stopMode);
    QCOMPARE(p.startMode, s.startMode);
    QCOMPARE(p.appointTime, local(s.appointTime));
    QCOMPARE(p.description, TextCodec::fromGbk(s.description));
    QCOMPARE(p.serialNumber, QString::fromLatin1(s.serialNumber));
    QCOMPARE(p.htAlarmMode, s.alarmMode[0]);
    QCOMPARE(p.ltAlarmMode, s.alarmMode[1]);
    QCOMPARE(p.hhAlarmMode, s.alarmMode[2]);
    QCOMPARE(p.lhAlarmMode, s.alarmMode[3]);
    QCOMPARE(p.htAlarmTime, s.alarmTime[0]);
    QCOMPARE(p.ltAlarmTime, s.alarmTime[1]);
    QCOMPARE(p.hhAlarmTime, s.alarmTime[2]);
    QCOMPARE(p.lhAlarmTime, s.alarmTime[3]);
    QCOMPARE(int(p.tempAdjust), s.tempAdjust / 10); // whole degrees, truncated
    QCOMPARE(int(p.humAdjust), s.humAdjust / 10);
    QCOMPARE(p.configTime, local(s.configTime));
    QCOMPARE(p.language, s.language);
}

void SimRoundTrip::foundAndOpenedLikeARealLogger()
{
    // Unplugged first, so the spies are connected before the plug-in they must catch.
    m_sim->unplug();
    m_link.reset(new Loglink);
    QSignalSpy arrival(m_link.get(), &Instrum::arrival);
    QSignalSpy closed(m_link.get(), &Instrum::closed);
    QVERIFY(m_sim->plugIn());
    // The arrival notice reaches the handler while it is closed.
    QTRY_VERIFY_WITH_TIMEOUT(!arrival.isEmpty(), 10000);
    // The arrival signal's first argument is true here.
    QCOMPARE(arrival.last().at(0).toBool(), true);

    SerialPortDescription found;
    // Of the ports the link offers, the last one whose location is the simulator's is kept. If
    // none match, the comparison below fails.
    for (const SerialPortDescription& port : m_link->loggerPorts())
        if (port.systemLocation == m_sim->portPath())
            found = port;
    QCOMPARE(found.systemLocation, m_sim->portPath());
    // The identifiers the simulated device shows to discovery, as Loglink reports them.
    QCOMPARE(found.vendorId, quint16(0x2E88));
    QCOMPARE(found.productId, quint16(0x4608));
    QCOMPARE(found.serialNumber, QStringLiteral("RT-0001"));
    QVERIFY2(m_link->open(found, QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop),
             qPrintable(m_link->lastOpenError()));
    QSignalSpy done(m_link.get(), &Loglink::ReadParamCompleted);
    m_link->readParam();
    QVERIFY(done.wait(10000));
    QCOMPARE(m_link->getDeviceParam().serialNumber, QStringLiteral("RT-0001"));

    // Pulled out while open, the port closes itself.
    m_sim->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!closed.isEmpty(), 10000);
    // After the closed signal, the link no longer counts as active.
    QVERIFY(!m_link->actived());
}

void SimRoundTrip::readParamMatchesTheSimulatorFieldByField()
{
    QVERIFY(connectLink());
    QSignalSpy done(m_link.get(), &Loglink::ReadParamCompleted);
    m_link->readParam();
    QVERIFY(done.wait(10000));
    QCOMPARE(m_link->getDeviceParam().description, kDescription);
    compareSettings();
    // The requests as they crossed the line.
    const QList<QByteArray> expected = {hex("5aa50201000201"), hex("5aa50202000301"), hex("5aa501a1a101"),
                                        hex("5aa501a2a201"), hex("5aa501b5b501"),
                                        hex("5aa510030000df000000000000000000000000f101")};
    QCOMPARE(m_sim->receivedFrames(), expected);
}

void SimRoundTrip::writeParamReachesTheSimulator()
{
    QVERIFY(connectLink());
    QSignalSpy read(m_link.get(), &Loglink::ReadParamCompleted);
    m_link->readParam();
    QVERIFY(read.wait(10000));

    DeviceParam p = m_link->getDeviceParam();
    // Each value is chosen so it scales back exactly, for example 31.25 as 3125 and 99.9 as 999.
    p.unit = 0;
    p.highTemp = 31.25;
    p.lowTemp = -40.5;
    p.highHum = 99.9;
    p.lowHum = 0.5;
    p.interval = 300;
    p.startDelay = 0;
    p.recordingMode = 0;
    p.deviceId = 7;
    p.timeZone = 12;
    p.writeFlag = 1;
    p.stopMode = 0;
    p.startMode = 3;
    p.appointTime = QDateTime(QDate(2025, 12, 31), QTime(18, 30, 0));
    // The clock is not to be set, which is checked after the write.
    p.updateTime = false;
    p.htAlarmMode = 1;
    p.lhAlarmTime = 1234;
    // Whole degrees here. The simulator keeps tenths, so -3 is stored as -30 and 5 as 50.
    p.tempAdjust = -3;
    p.humAdjust = 5;
    p.description = QString::fromUtf8("库房 B");
    p.language = 0;
    QSignalSpy written(m_link.get(), &Loglink::WriteParamCompleted);
    // The simulator's settings are checked only after WriteParamCompleted has been seen.
    QVERIFY(m_link->writeParam(p));
    QVERIFY(written.wait(10000));

    const LoggerSettings& s = m_sim->state().settings();
    QCOMPARE(s.unit, quint8(0));
    QCOMPARE(s.highTemp, qint16(3125));
    QCOMPARE(s.lowTemp, qint16(-4050));
    QCOMPARE(s.highHum, quint16(999));
    QCOMPARE(s.lowHum, quint16(5));
    QCOMPARE(s.intervalSeconds(), 300);
    QCOMPARE(s.deviceId, quint8(7));
    QCOMPARE(s.timeZone, qint8(12));
    QCOMPARE(s.startMode, quint8(3));
    QCOMPARE(s.appointTime, naive(2025, 12, 31, 18, 30, 0));
    QCOMPARE(s.alarmMode[0], quint8(1));
    QCOMPARE(s.alarmTime[3], quint16(1234));
    QCOMPARE(s.tempAdjust, qint8(-30));
    QCOMPARE(s.humAdjust, qint8(50));
    QCOMPARE(s.language, quint8(0));
    QCOMPARE(TextCodec::fromGbk(s.description), QString::fromUtf8("库房 B"));
    // The clock was left alone.
    QCOMPARE(m_sim->state().now(), naive(2024, 1, 2, 3, 4, 5));

    // Read back, everything agrees again.
    m_link->readParam();
    QVERIFY(read.wait(10000));
    compareSettings();
}

void SimRoundTrip::startAndStopRecording()
{
    QVERIFY(connectLink());
    QSignalSpy read(m_link.get(), &Loglink::ReadParamCompleted);
    QSignalSpy written(m_link.get(), &Loglink::WriteParamCompleted);
    m_link->readParam();
    QVERIFY(read.wait(10000));
    QCOMPARE(m_link->getDeviceParam().recording, quint8(0));

    // Starting is followed by a parameter read, so the test waits for ReadParamCompleted and then
    // sees recording set on both sides.
    m_link->cmdStartRecording();
    QVERIFY(read.wait(10000));
    QCOMPARE(m_sim->state().settings().recording, quint8(1));
    QCOMPARE(m_link->getDeviceParam().recording, quint8(1));

    // Stopping ends with a write, so its completion signal is the one awaited.
    m_link->cmdStopRecording();
    QVERIFY(written.wait(10000));
    QCOMPARE(m_sim->state().settings().recording, quint8(0));
}

void SimRoundTrip::downloadAgreesWithTheSampleFile()
{
    SimulatorConfig config;
    config.unit = 1;
    config.pastRecords = 500;
    config.recording = 0;
    // Gives a small chance of readings outside the limits, so the alarm counts and durations below
    // have something to compare.
    config.excursionChance = 0.02;
    config.serialNumber = QStringLiteral("RT-0002");
    makeLogger(config);
    QVERIFY(connectLink());
    QSignalSpy done(m_link.get(), &Loglink::ReadStoreDataCompleted);
    // The volume is found through the registry of simulated devices, as a real one would be.
    m_link->readAllData();
    // 30 s allows time to download all 500 records.
    QVERIFY(done.wait(30000));

    const StoreSummary sum = m_sim->summary();
    const DataParam& d = m_link->getDataParam();
    QCOMPARE(d.storeWord, quint32(500));
    // 500 fits the 16-bit count, so the count and the full figure agree.
    QCOMPARE(d.recordCount, quint16(500));
    QCOMPARE(d.startTime, local(sum.first));
    QCOMPARE(d.endTime, local(sum.last));
    // The summary keeps temperatures in hundredths and humidity in tenths, so they are scaled the
    // same way as device parameters.
    QCOMPARE(d.tempValue1, sum.maxTemp / 100.0);
    QCOMPARE(d.tempValue2, sum.minTemp / 100.0);
    QCOMPARE(d.humValue1, sum.maxHum / 10.0);
    QCOMPARE(d.humValue2, sum.minHum / 10.0);
    QCOMPARE(d.interval, m_sim->state().settings().intervalSeconds());
    QCOMPARE(d.alarmWord1, sum.events[0]);
    QCOMPARE(d.alarmWord2, sum.events[1]);
    QCOMPARE(d.alarmLong1, sum.seconds[0]);
    QCOMPARE(d.alarmLong2, sum.seconds[1]);
    QCOMPARE(d.alarmLong3, sum.seconds[2]);
    QCOMPARE(d.alarmLong4, sum.seconds[3]);
    QCOMPARE(d.alarmFlag1, quint16(sum.raised[0]));
    QCOMPARE(d.alarmFlag2, quint16(sum.raised[1]));
    QCOMPARE(d.highTemp, m_sim->state().settings().highTemp / 100.0);

    const DataStore& store = m_link->getDataStore();
    QCOMPARE(store.temperatures.size(), 500);
    QCOMPARE(store.humidities.size(), 500);
    // Each sample is matched, in order, with the link's entry at the same index.
    for (int i = 0; i < 500; ++i) {
        const Sample& s = m_sim->store().at(i);
        QCOMPARE(store.times.at(i), local(s.time));
        // Through a Fahrenheit file with one decimal: within half a tenth of a Fahrenheit degree.
        QVERIFY2(qAbs(store.temperatures.at(i) - s.temp / 10.0) < 0.03,
                 qPrintable(QStringLiteral("%1 %2").arg(store.temperatures.at(i)).arg(s.temp / 10.0)));
        QCOMPARE(store.humidities.at(i), s.hum / 10.0);
    }
    // There is exactly one mark, and it lies at the hottest sample the simulator found.
    QCOMPARE(store.marks.size(), 1);
    const Sample& peak = m_sim->store().at(sum.peakIndex);
    QCOMPARE(store.marks.first()->time, local(peak.time));
    // The mark temperature times ten, rounded, gives tenths, the unit in which samples store
    // temperature.
    QCOMPARE(qRound(store.marks.first()->temperature * 10), int(peak.temp));
}

QTEST_MAIN(SimRoundTrip)
#include "tst_simroundtrip.moc"
