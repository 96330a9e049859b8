// The simulator's storage volume and its presence: the sample file as the logger keeps it, the
// volume coming and going, and the device showing up in the virtual device registry.

#include "ptyclient.h"
#include "simulatedlogger.h"
#include "simwire.h"
#include "virtualdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Turns a calendar time into the naive timestamp that SimWire and the sample store use, so samples
// can be written with readable dates.
qint64 naive(int y, int mo, int d, int h, int mi, int s)
{
    return SimWire::toNaive({y, mo, d, h, mi, s});
}

// Returns the whole file, or the text "(missing)" when it cannot be opened, so a comparison fails
// with a readable value instead of matching an empty array.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// UTF-8 byte-order mark, which every expected file starts with ahead of its header line.
const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

// Each private slot is one test; init gives each its own temporary directory, and cleanup drops
// the logger before that directory goes.
class SimVolume : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sampleFileFollowsUnitAndModel_data();
    void sampleFileFollowsUnitAndModel();
    void unitWriteRewritesTheFile();
    void pastSamplesEndNowOneIntervalApart();
    void generatedSamplesAreBelievable();
    void plugInAndUnplugReachTheRegistry();
    void samplesTakenWhileUnpluggedAreInTheFileAfterwards();
    void volumeAppearsOnlyAfterItsDelay();
    void volumeThatNeverAppears();

private:
    SimulatedLogger* makeLogger(SimulatorConfig config);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimulatedLogger> m_logger;
};

void SimVolume::init()
{
    // A fresh directory per test keeps one test's volume from ever seeing another test's files.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void SimVolume::cleanup()
{
    // Reset in this order so the logger is destroyed before the temporary directory it writes into
    // is deleted.
    m_logger.reset();
    m_dir.reset();
}

// Gives the logger a serial from the hash of the current data tag ("VOL0" outside data-driven
// tests), puts the volume under the test directory unless the config names one, fixes the file
// name as data.csv, and keeps ownership in m_logger, so a second call replaces the first logger.
SimulatedLogger* SimVolume::makeLogger(SimulatorConfig config)
{
    config.serialNumber = QStringLiteral("VOL%1").arg(QTest::currentDataTag() ? qHash(QTest::currentDataTag()) : 0u);
    if (config.volumeDir.isEmpty())
        config.volumeDir = m_dir->filePath(QStringLiteral("vol"));
    config.csvName = QStringLiteral("data.csv");
    m_logger.reset(new SimulatedLogger(config));
    return m_logger.get();
}

void SimVolume::sampleFileFollowsUnitAndModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QByteArray>("expected");

    // Temperatures and humidities are stored in tenths: 215 is written "21.5", -53 "-5.3", 5
    // "0.5".
    QTest::newRow("celsius") << 1 << 0
        << kBom + QString::fromUtf8("Time,Temperature(℃),Humidity(%RH)\r\n").toUtf8()
               + "2024/01/02  00:00:00,21.5,50.0\r\n2024/01/02  00:01:00,-5.3,99.9\r\n2024/12/31  23:59:59,0.0,0.5\r\n";
    // Same samples in Fahrenheit, in tenths: 215 gives 215*18+3200 = 7070 hundredths, rounded to
    // 707, so "70.7"; -53 gives 2246, rounded to 225, so "22.5"; 0 gives "32.0".
    QTest::newRow("fahrenheit") << 1 << 1
        << kBom + QString::fromUtf8("Time,Temperature(℉),Humidity(%RH)\r\n").toUtf8()
               + "2024/01/02  00:00:00,70.7,50.0\r\n2024/01/02  00:01:00,22.5,99.9\r\n2024/12/31  23:59:59,32.0,0.5\r\n";
    // Model 3 keeps the humidity column in the header but writes 0.0 in every row.
    QTest::newRow("model without humidity") << 3 << 0
        << kBom + QString::fromUtf8("Time,Temperature(℃),Humidity(%RH)\r\n").toUtf8()
               + "2024/01/02  00:00:00,21.5,0.0\r\n2024/01/02  00:01:00,-5.3,0.0\r\n2024/12/31  23:59:59,0.0,0.0\r\n";
}

// Rows appended one by one must equal the file written whole on the next plug-in, so both paths
// format rows identically.
void SimVolume::sampleFileFollowsUnitAndModel()
{
    QFETCH(int, model);
    QFETCH(int, unit);
    QFETCH(QByteArray, expected);
    SimulatorConfig config;
    config.model = quint8(model);
    config.unit = quint8(unit);
    SimulatedLogger* logger = makeLogger(config);
    QVERIFY(logger->plugIn());
    // The fields are time, temperature in tenths and humidity in tenths.
    logger->storeSample({naive(2024, 1, 2, 0, 0, 0), 215, 500});
    logger->storeSample({naive(2024, 1, 2, 0, 1, 0), -53, 999});
    logger->storeSample({naive(2024, 12, 31, 23, 59, 59), 0, 5});
    QCOMPARE(readFile(logger->csvPath()), expected);
    // Written whole when the volume comes back, it is the same file.
    logger->unplug();
    QVERIFY(logger->plugIn());
    QCOMPARE(readFile(logger->csvPath()), expected);
}

void SimVolume::unitWriteRewritesTheFile()
{
    SimulatedLogger* logger = makeLogger(SimulatorConfig());
    QVERIFY(logger->plugIn());
    // Fixes the logger's clock at a known time before the parameters frame is sent.
    logger->state().freezeClock(naive(2024, 1, 2, 3, 4, 5));
    logger->storeSample({naive(2024, 1, 2, 0, 0, 0), 250, 450});
    PtyClient client;
    QVERIFY(client.open(logger->portPath()));
    // Device parameters with unit 1, everything else as it stands.
    const QByteArray toFahrenheit = frameOf("0101" "01" "01" "b80b" "e803" "ee02" "fa00" "0c00" "00" "00" "00" "01" "00"
                                            "00" "180102030405" "55" "00" "01" "180102030405");
    // Only two bytes of the reply at offset 5 are checked; the real test is that the file
    // afterwards carries the Fahrenheit header.
    QCOMPARE(client.ask(toFahrenheit, 40).mid(5, 2), hex("0101"));
    // 250 tenths Celsius becomes 250*18+3200 = 7700 hundredths, rounded to 770, so "77.0";
    // humidity 450 stays "45.0".
    QCOMPARE(readFile(logger->csvPath()),
             kBom + QString::fromUtf8("Time,Temperature(℉),Humidity(%RH)\r\n").toUtf8() + "2024/01/02  00:00:00,77.0,45.0\r\n");
}

// Ten generated past samples must end within two seconds of the logger's clock and lie exactly 30
// seconds apart.
void SimVolume::pastSamplesEndNowOneIntervalApart()
{
    SimulatorConfig config;
    config.pastRecords = 10;
    config.intervalSeconds = 30;
    SimulatedLogger* logger = makeLogger(config);
    const qint64 now = logger->state().now();
    QCOMPARE(logger->store().size(), 10);
    // The two-second margin covers the clock moving on between generating the samples and reading
    // now.
    QVERIFY(qAbs(logger->store().at(9).time - now) <= 2);
    for (int i = 1; i < 10; ++i)
        QCOMPARE(logger->store().at(i).time - logger->store().at(i - 1).time, qint64(30));
    // Past samples mean the logger is recording.
    QCOMPARE(logger->state().settings().recording, quint8(1));
    QVERIFY(logger->plugIn());
    // Eleven line ends: one header line plus ten sample rows.
    QCOMPARE(readFile(logger->csvPath()).count('\n'), 11);
}

// Checks 20000 generated samples for plausible ranges, for a negative temperature-humidity
// correlation and for summary figures showing swings and occasional excursions.
void SimVolume::generatedSamplesAreBelievable()
{
    SimulatorConfig config;
    config.pastRecords = 20000;
    config.recording = 0;
    config.excursionChance = 0.01;
    SimulatedLogger* logger = makeLogger(config);
    const SampleStore& store = logger->store();
    double sumT = 0, sumH = 0, sumTT = 0, sumHH = 0, sumTH = 0;
    for (const Sample& s : store.samples()) {
        // Bounds are in tenths: temperature strictly between -40.0 and 85.0, humidity from 0.0 to
        // 100.0.
        QVERIFY(s.temp > -400 && s.temp < 850);
        QVERIFY(s.hum >= 0 && s.hum <= 1000);
        sumT += s.temp;
        sumH += s.hum;
        sumTT += double(s.temp) * s.temp;
        sumHH += double(s.hum) * s.hum;
        sumTH += double(s.temp) * s.hum;
    }
    const double n = store.size();
    // Pearson correlation computed from population moments: covariance over the product of both
    // standard deviations, each taken from the running sums.
    const double corr = (sumTH / n - sumT / n * sumH / n)
        / std::sqrt((sumTT / n - sumT / n * sumT / n) * (sumHH / n - sumH / n * sumH / n));
    QVERIFY2(corr < -0.5, qPrintable(QString::number(corr))); // humidity moves against temperature
    // The day swings by several degrees, and excursions cross the thresholds now and then.
    const StoreSummary sum = logger->summary();
    // The gap between the summary's extreme temperatures must exceed 500.
    QVERIFY(sum.maxTemp - sum.minTemp > 500);
    QVERIFY(sum.events[0] > 0 && sum.events[1] > 0);
    // seconds[0] must stay under count*60/10; for 20000 samples that bound is 120000.
    QVERIFY(sum.seconds[0] < sum.count * 60u / 10); // but mostly it stays inside
}

// Follows one logger through plug-in, unplug and a second plug-in as the ExtraDevices registry
// reports it, including the port and sample file on each side.
void SimVolume::plugInAndUnplugReachTheRegistry()
{
    // Seen through the registry the platform backends consult, not the simulator's own source.
    VirtualDeviceSource* source = VirtualDeviceSource::instance();
    ExtraDevices* registry = ExtraDevices::instance();
    QSignalSpy arrived(registry, &ExtraDevices::deviceArrived);
    QSignalSpy removed(registry, &ExtraDevices::deviceRemoved);
    QSignalSpy volume(registry, &ExtraDevices::volumeChanged);
    SimulatedLogger* logger = makeLogger(SimulatorConfig());
    const QString serial = QString::fromLatin1(logger->state().settings().serialNumber);
    logger->storeSample({naive(2024, 1, 2, 0, 0, 0), 215, 500});
    // Storing a sample does not make the device appear; only plugIn does.
    QVERIFY(!source->contains(serial));

    QVERIFY(logger->plugIn());
    QCOMPARE(arrived.count(), 1);
    const ExtraDevice d = arrived.at(0).at(0).value<ExtraDevice>();
    QCOMPARE(d.serialNumber, serial);
    QCOMPARE(d.vendorId, quint16(0x2E88));
    QCOMPARE(d.productId, quint16(0x4608));
    QCOMPARE(d.product, QStringLiteral("KR-55B"));
    QCOMPARE(d.ttyPath, logger->portPath());
    // The volume follows the port, as it does on a real logger.
    QVERIFY(d.volumePath.isEmpty());
    QCOMPARE(volume.count(), 1);
    QCOMPARE(volume.at(0).at(0).value<ExtraDevice>().volumePath, logger->volumePath());
    QCOMPARE(registry->devices().first().volumePath, logger->volumePath());
    QVERIFY(QFileInfo::exists(logger->csvPath()));
    const QByteArray file = readFile(logger->csvPath());

    const QString oldPort = logger->portPath();
    logger->unplug();
    // Unplugging adds one volume change carrying an empty path and one removal, and leaves neither
    // the file nor the volume directory behind.
    QCOMPARE(volume.count(), 2);
    QVERIFY(volume.at(1).at(0).value<ExtraDevice>().volumePath.isEmpty());
    QCOMPARE(removed.count(), 1);
    QVERIFY(!source->contains(serial));
    QVERIFY(!QFileInfo::exists(logger->csvPath()));
    QVERIFY(!QFileInfo::exists(logger->volumePath()));
    QVERIFY(logger->portPath().isEmpty());
    PtyClient gone;
    // Passes if the old port path can no longer be opened, or if a request sent through it gets no
    // reply.
    QVERIFY(!gone.open(oldPort) || gone.ask(hex("5aa501a1a101"), 14).isEmpty());

    QVERIFY(logger->plugIn());
    QCOMPARE(arrived.count(), 2);
    QVERIFY(source->contains(serial));
    // The file written on the second plug-in equals the earlier one byte for byte.
    QCOMPARE(readFile(logger->csvPath()), file);
    PtyClient client;
    QVERIFY(client.open(logger->portPath()));
    // One reply byte is compared to show the new port answers.
    QCOMPARE(client.ask(hex("5aa501a1a101"), 12).mid(3, 1), hex("a1"));
    // Closing the client leaves the line up for the next one.
    client.close();
    PtyClient next;
    QVERIFY(next.open(logger->portPath()));
    QCOMPARE(next.ask(hex("5aa501a1a101"), 12).mid(3, 1), hex("a1"));
}

// A sample stored while unplugged has no file to go into, yet it appears once the volume returns,
// because mounting writes the whole store.
void SimVolume::samplesTakenWhileUnpluggedAreInTheFileAfterwards()
{
    SimulatedLogger* logger = makeLogger(SimulatorConfig());
    QVERIFY(logger->plugIn());
    logger->storeSample({naive(2024, 1, 2, 0, 0, 0), 215, 500});
    logger->unplug();
    logger->storeSample({naive(2024, 1, 2, 0, 1, 0), 220, 490});
    QVERIFY(logger->plugIn());
    QVERIFY(readFile(logger->csvPath()).endsWith("2024/01/02  00:00:00,21.5,50.0\r\n2024/01/02  00:01:00,22.0,49.0\r\n"));
    logger->recordSampleNow();
    // Four line ends: the header, the two earlier rows and the one just recorded.
    QCOMPARE(readFile(logger->csvPath()).count('\n'), 4);
}

// With a 300 ms volume delay, plugIn returns before the volume or its file exists, and the volume
// signal comes later.
void SimVolume::volumeAppearsOnlyAfterItsDelay()
{
    SimulatorConfig config;
    config.volumeDelayMs = 300;
    SimulatedLogger* logger = makeLogger(config);
    QSignalSpy volume(VirtualDeviceSource::instance(), &VirtualDeviceSource::volumeChanged);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(logger->plugIn());
    QVERIFY(!logger->isVolumePresent());
    QVERIFY(!QFileInfo::exists(logger->csvPath()));
    QCOMPARE(volume.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(volume.count(), 1, 10000);
    // The lower bound is 50 ms under the configured delay, allowing for timer granularity.
    QVERIFY(clock.elapsed() >= 250);
    QCOMPARE(volume.at(0).at(0).value<ExtraDevice>().volumePath, logger->volumePath());
    QVERIFY(QFileInfo::exists(logger->csvPath()));
}

// With the volume turned off, the device is plugged in and listed, but no volume signal or sample
// file follows.
void SimVolume::volumeThatNeverAppears()
{
    SimulatorConfig config;
    config.volume = false;
    SimulatedLogger* logger = makeLogger(config);
    QSignalSpy volume(VirtualDeviceSource::instance(), &VirtualDeviceSource::volumeChanged);
    QVERIFY(logger->plugIn());
    // Waits the same 300 ms as the delay test, so a late volume would have been seen.
    QTest::qWait(300);
    QCOMPARE(volume.count(), 0);
    QVERIFY(!QFileInfo::exists(logger->csvPath()));
    const QList<ExtraDevice> devices = VirtualDeviceSource::instance()->devices();
    QCOMPARE(devices.size(), 1);
    QVERIFY(devices.first().volumePath.isEmpty());
}

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(SimVolume)
#include "tst_simvolume.moc"
