#include "loglink.h"
#include "simulatedlogger.h"
#include "udevbed.h"

#include <QtTest>

#include <memory>

namespace {

constexpr auto kBaud = QSerialPort::Baud115200;
constexpr auto kData = QSerialPort::Data8;
constexpr auto kParity = QSerialPort::NoParity;
constexpr auto kStop = QSerialPort::OneStop;

QSerialPortInfo portAt(const Loglink& link, const QString& location)
{
    const QList<QSerialPortInfo> ports = link.getAllPorts();
    for (const QSerialPortInfo& port : ports) {
        if (port.systemLocation() == location)
            return port;
    }
    return QSerialPortInfo();
}

} // namespace

// Loglink on a mocked device tree (umockdev): a logger plugged in while nothing is open is
// forwarded as an arrival, a connection then reads the settings of a simulated logger served on
// the tty node's pseudo-terminal, and pulling the logger out in the middle of a request ends the
// sequence as failed.
class TestLoglinkUdevBed : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void arrivalThenConnectionReadsTheSettings();
    void removalDuringARequestFailsTheSequence();

private:
    // Plugs a simulated logger in on the test bed; returns the USB device's syspath.
    QString plugLogger(const QString& serial);

    std::unique_ptr<UdevBed> m_bed;
    std::unique_ptr<SimulatedLogger> m_sim;
    UsbSerialSpec m_spec;
};

void TestLoglinkUdevBed::init()
{
    m_bed = std::make_unique<UdevBed>();
    if (!m_bed->isValid())
        QSKIP("needs the umockdev preload library (run through umockdev-wrapper)");
}

void TestLoglinkUdevBed::cleanup()
{
    m_sim.reset();
    m_bed.reset();
}

QString TestLoglinkUdevBed::plugLogger(const QString& serial)
{
    m_spec.serial = serial;
    const QString syspath = m_bed->plug(m_spec);
    SimulatorConfig config;
    config.serialNumber = serial;
    config.pastRecords = 10;
    m_sim = std::make_unique<SimulatedLogger>(config);
    if (!m_sim->plugInOn(m_bed->masterFd(m_spec), UdevBed::devNode(m_spec)))
        return QString();
    return syspath;
}

void TestLoglinkUdevBed::arrivalThenConnectionReadsTheSettings()
{
    Loglink link;
    QSignalSpy arrival(&link, &Loglink::arrival);
    QVERIFY(!plugLogger("SIM-UDEV-1").isEmpty());
    QVERIFY(arrival.wait(2000));
    QCOMPARE(arrival.at(0).at(0).toBool(), true);

    const QSerialPortInfo port = portAt(link, UdevBed::devNode(m_spec));
    QVERIFY(!port.isNull());
    QVERIFY(link.open(port, kBaud, kData, kParity, kStop));
    QSignalSpy done(&link, &Loglink::ReadParamCompleted);
    link.readParam();
    QVERIFY(done.wait(10000));
    QVERIFY(link.lastSequenceOk());
    QCOMPARE(link.getDeviceParam().serialNumber, QString("SIM-UDEV-1"));
    QCOMPARE(link.getDeviceParam().description, QString("Simulated logger"));
}

void TestLoglinkUdevBed::removalDuringARequestFailsTheSequence()
{
    Loglink link;
    const QString syspath = plugLogger("SIM-UDEV-2");
    QVERIFY(!syspath.isEmpty());
    QVERIFY(link.open(portAt(link, UdevBed::devNode(m_spec)), kBaud, kData, kParity, kStop));
    // The logger takes its time over the first request, and is pulled out meanwhile.
    FaultRule slow;
    QString error;
    QVERIFY2(FaultRule::parse(QStringLiteral("01=delay:800"), &slow, &error), qPrintable(error));
    m_sim->faults().add(slow);

    QSignalSpy closed(&link, &Loglink::closed);
    QSignalSpy done(&link, &Loglink::ReadParamCompleted);
    link.readParam();
    QTest::qWait(100);
    m_bed->unplug(syspath);
    QVERIFY(closed.wait(2000));
    QVERIFY(done.count() == 1 || done.wait(5000));
    QCOMPARE(done.count(), 1);
    QVERIFY(!link.lastSequenceOk());
    QVERIFY(!link.actived());
}

QTEST_MAIN(TestLoglinkUdevBed)
#include "tst_loglinkudevbed.moc"
