#include "devicepath.h"
#include "plugport.h"
#include "plugwatch.h"
#include "udevbed.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr auto kBaud = QSerialPort::Baud115200;
constexpr auto kData = QSerialPort::Data8;
constexpr auto kParity = QSerialPort::NoParity;
constexpr auto kStop = QSerialPort::OneStop;

UsbSerialSpec device(const QString& serial, const QString& bus, const QString& tty, quint16 vid = 0x2E88,
                     quint16 pid = 0x4608)
{
    UsbSerialSpec spec;
    spec.serial = serial;
    spec.busName = bus;
    spec.ttyName = tty;
    spec.vendorId = vid;
    spec.productId = pid;
    return spec;
}

QSerialPortInfo portAt(const QList<QSerialPortInfo>& ports, const QString& location)
{
    for (const QSerialPortInfo& port : ports) {
        if (port.systemLocation() == location)
            return port;
    }
    return QSerialPortInfo();
}

QByteArray readMaster(int fd, int bytes)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < bytes && timer.elapsed() < 2000) {
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, int(n));
        else
            QTest::qWait(10);
    }
    return got;
}

} // namespace

// The Linux port finder and watcher through libudev itself, on a mocked device tree whose tty
// nodes are pseudo-terminals: finding a logger by its USB identity, opening it, and the add and
// remove events of plugging loggers in and out.
class TestUdevBed : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findsLoggerByIdentity_data();
    void findsLoggerByIdentity();
    void foreignSerialDeviceIsNotOffered();
    void opensTheLoggersNode();
    void plugEventsBecomeDevicePaths();
    void removalClosesOnlyTheOpenLogger();
    void lateEventOfADevicePresentAtStartIsAnArrival();

private:
    std::unique_ptr<UdevBed> m_bed;
};

void TestUdevBed::init()
{
    m_bed = std::make_unique<UdevBed>();
    if (!m_bed->isValid())
        QSKIP("needs the umockdev preload library (run through umockdev-wrapper)");
}

void TestUdevBed::cleanup()
{
    // One test bed at a time: the next one takes over the mocked tree.
    m_bed.reset();
}

void TestUdevBed::findsLoggerByIdentity_data()
{
    QTest::addColumn<quint16>("vid");
    QTest::addColumn<QString>("instanceId");
    QTest::newRow("logger") << quint16(0x2E88) << QString("USB\\VID_2E88&PID_4608\\SN-A1");
    QTest::newRow("alternate identity") << quint16(0x5656) << QString("USB\\VID_5656&PID_4608\\SN-A1");
}

void TestUdevBed::findsLoggerByIdentity()
{
    QFETCH(quint16, vid);
    QFETCH(QString, instanceId);
    const UsbSerialSpec spec = device("sn-a1", "1-1", "ttyACM0", vid);
    QVERIFY(!m_bed->add(spec).isEmpty());

    Plugport port(0x2E88, 0x4608);
    const QList<PlugportInfo> entries = port.getUSBInfo(vid, 0x4608);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].portName, QString("ttyACM0"));
    QCOMPARE(entries[0].friendlyName, QString("TH LOGGER (TTYACM0)"));
    QCOMPARE(entries[0].instanceId, instanceId);

    const QSerialPortInfo info = portAt(port.getAllPorts(), "/dev/ttyACM0");
    QVERIFY(!info.isNull());
    QCOMPARE(info.vendorIdentifier(), vid);
    QCOMPARE(info.productIdentifier(), quint16(0x4608));
    QVERIFY(port.isHaveValidPort());
}

void TestUdevBed::foreignSerialDeviceIsNotOffered()
{
    QVERIFY(!m_bed->add(device("FT1", "1-2", "ttyUSB0", 0x0403, 0x6001)).isEmpty());
    Plugport port(0x2E88, 0x4608);
    QVERIFY(portAt(port.getAllPorts(), "/dev/ttyUSB0").isNull());
    QVERIFY(port.getUSBInfo(0x2E88, 0x4608).isEmpty());
    QVERIFY(!port.isHaveValidPort());
}

void TestUdevBed::opensTheLoggersNode()
{
    const UsbSerialSpec spec = device("SN-B2", "1-1", "ttyACM0");
    m_bed->add(spec);
    const int master = m_bed->masterFd(spec);
    QVERIFY(master >= 0);

    Plugport port(0x2E88, 0x4608);
    const QSerialPortInfo info = portAt(port.getAllPorts(), "/dev/ttyACM0");
    QVERIFY(port.open(info, kBaud, kData, kParity, kStop));
    const QByteArray frame = QByteArray::fromHex("5aa5010101");
    QVERIFY(port.write(frame));
    QCOMPARE(readMaster(master, frame.size()), frame);
    port.close();
}

void TestUdevBed::plugEventsBecomeDevicePaths()
{
    Plugport port(0x2E88, 0x4608);
    QSignalSpy arrival(&port, &Plugport::arrival);
    QSignalSpy removed(&port, &Plugport::removed);

    const QString syspath = m_bed->plug(device("SN-C3", "1-3", "ttyACM0"));
    m_bed->plug(device("FT1", "1-4", "ttyUSB0", 0x0403, 0x6001)); // not a logger: no signal
    QVERIFY(arrival.wait(2000));
    QTest::qWait(50);
    QCOMPARE(arrival.count(), 1);
    const QString path = arrival.at(0).at(0).toString();
    quint16 vid = 0, pid = 0;
    QVERIFY2(usbpath::parseDevicePath(path, &vid, &pid), qPrintable(path));
    QCOMPARE(vid, quint16(0x2E88));
    QCOMPARE(pid, quint16(0x4608));
    QVERIFY(path.toUpper().contains("SN-C3"));

    m_bed->unplug(syspath);
    QVERIFY(removed.wait(2000));
    QCOMPARE(removed.at(0).at(0).toString(), path);
}

void TestUdevBed::removalClosesOnlyTheOpenLogger()
{
    const UsbSerialSpec mine = device("SN-MINE", "1-1", "ttyACM0");
    const UsbSerialSpec other = device("SN-OTHER", "1-2", "ttyACM1");
    const QString mineSys = m_bed->add(mine);
    const QString otherSys = m_bed->add(other);

    Plugport port(0x2E88, 0x4608);
    QSignalSpy closed(&port, &SerialDevice::closed);
    QSignalSpy removed(&port, &Plugport::removed);
    QVERIFY(port.open(portAt(port.getAllPorts(), "/dev/ttyACM0"), kBaud, kData, kParity, kStop));

    // An open port passes on only its own logger's removal; a watcher of its own tells when the
    // other removal has come through.
    Plugwatch watcher(0x2E88, 0x4608);
    QSignalSpy seen(&watcher, &Plugwatch::removed);
    m_bed->unplug(otherSys);
    QVERIFY(seen.wait(2000));
    QTest::qWait(50);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(closed.count(), 0);
    QVERIFY(port.write(QByteArray("x")));

    m_bed->unplug(mineSys);
    QVERIFY(removed.wait(2000));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!port.write(QByteArray("x")));
}

// Plugged in just as the watch began: the device is in the tree when the watcher looks, but its
// "add" comes after (and its serial port may not have been there for the owner's first look).
// That "add" is an arrival; a replay of it after that is not.
void TestUdevBed::lateEventOfADevicePresentAtStartIsAnArrival()
{
    const QString syspath = m_bed->add(device("SN-LATE", "1-5", "ttyACM0"));
    Plugport port(0x2E88, 0x4608);
    QSignalSpy arrival(&port, &Plugport::arrival);
    m_bed->uevent(syspath, "add");
    QVERIFY(arrival.wait(2000));
    QVERIFY(arrival.at(0).at(0).toString().toUpper().contains("SN-LATE"));
    m_bed->uevent(syspath, "add");
    QTest::qWait(300);
    QCOMPARE(arrival.count(), 1);
}

QTEST_MAIN(TestUdevBed)
#include "tst_udevbed.moc"
