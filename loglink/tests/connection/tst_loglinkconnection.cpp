/*
 * Drives Loglink against two pseudo-terminal pairs that stand in for loggers' serial devices,
 * together with a fake device source that plugs and unplugs device records. init makes both pairs
 * fresh for every test and fails it when either is invalid. cleanup unplugs whatever is still
 * plugged, so no test's devices reach the next, and then frees the pairs. The tests watch
 * Loglink's arrival, removed and closed signals, and the opened and closed signals of its Plugport
 * child, through signal spies or recording lambdas. They open through the port list or by path,
 * always with one fixed serial setting.
 */
#include "loglink.h"
#include "ptypair.h"

#include <plugport.h>
#include <portinfo.h>
#include "fakedevices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The single serial setting every open uses: 115200 baud, eight data bits, no parity, one stop
// bit.
constexpr auto kBaud = QSerialPort::Baud115200;
constexpr auto kData = QSerialPort::Data8;
constexpr auto kParity = QSerialPort::NoParity;
constexpr auto kStop = QSerialPort::OneStop;

// A device record with the given serial number and tty path and a fixed product name; tests set
// identifiers or a volume path on the returned copy where they need them.
ExtraDevice logger(const QString& serial, const QString& ttyPath)
{
    ExtraDevice device;
    device.serialNumber = serial;
    device.product = QStringLiteral("TH Logger");
    device.ttyPath = ttyPath;
    return device;
}

// The port of the list at this location; an empty description when it is not listed.
SerialPortDescription portAt(const Loglink& link, const QString& location)
{
    const QList<SerialPortDescription> ports = link.loggerPorts();
    for (const SerialPortDescription& port : ports) {
        if (port.systemLocation == location)
            return port;
    }
    return SerialPortDescription();
}

// The first argument of each recorded call as a bool, in call order, so a whole sequence of
// reports can be compared at once.
QList<bool> flags(const QSignalSpy& spy)
{
    QList<bool> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toBool();
    return values;
}

} // namespace

// Arrival and removal reach the program only while no logger is connected; open once; the
// handler closes its port before it goes.
class TestLoglinkConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void arrivalWhileClosedTellsWhetherAPortExists();
    void removalAfterTheLastLoggerReportsNoPort();
    void nothingIsForwardedWhileOpen();
    void pullingOutTheOpenLoggerClosesThenReportsRemoval_data();
    void pullingOutTheOpenLoggerClosesThenReportsRemoval();
    void openTwiceLeavesTheFirstConnection();
    void openRefusesAPortThatIsNotALogger();
    void destroyingWhileOpenClosesThePortFirst();
    void volumeOfTheAlternateIdentityIsFound_data();
    void volumeOfTheAlternateIdentityIsFound();

private:
    std::unique_ptr<PtyPair> m_first;
    std::unique_ptr<PtyPair> m_second;
};

void TestLoglinkConnection::init()
{
    m_first = std::make_unique<PtyPair>();
    m_second = std::make_unique<PtyPair>();
    QVERIFY(m_first->isValid() && m_second->isValid());
}

void TestLoglinkConnection::cleanup()
{
    // The loop iterates a copy of the device list taken before unplugging, and unplugs each entry
    // by its serial number.
    FakeDeviceSource* source = fakeDevices();
    const QList<ExtraDevice> devices = source->devices();
    for (const ExtraDevice& device : devices)
        source->unplug(device.serialNumber);
    m_first.reset();
    m_second.reset();
}

void TestLoglinkConnection::arrivalWhileClosedTellsWhetherAPortExists()
{
    Loglink link;
    QSignalSpy arrival(&link, &Loglink::arrival);
    FakeDeviceSource* source = fakeDevices();

    // A logger whose serial device is not there yet: no port to offer.
    source->plug(logger("A1", QString()));
    // The same serial number is plugged first without a path and then with one, so the first
    // arrival reports false and the second true; the port is then listed at that path.
    source->plug(logger("A1", m_first->slavePath()));
    QCOMPARE(flags(arrival), (QList<bool>{false, true}));
    QVERIFY(!portAt(link, m_first->slavePath()).systemLocation.isEmpty());
}

void TestLoglinkConnection::removalAfterTheLastLoggerReportsNoPort()
{
    Loglink link;
    QSignalSpy removed(&link, &Loglink::removed);
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", m_first->slavePath()));
    source->plug(logger("B2", m_second->slavePath()));

    // Removing A1 leaves B2 plugged, which reports true; removing B2, the last one, reports false.
    source->unplug("A1");
    source->unplug("B2");
    QCOMPARE(flags(removed), (QList<bool>{true, false}));
}

void TestLoglinkConnection::nothingIsForwardedWhileOpen()
{
    Loglink link;
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", m_first->slavePath()));
    QVERIFY(link.open(portAt(link, m_first->slavePath()), kBaud, kData, kParity, kStop));
    QVERIFY(link.actived());

    QSignalSpy arrival(&link, &Loglink::arrival);
    QSignalSpy removed(&link, &Loglink::removed);
    QSignalSpy closed(&link, &Loglink::closed);
    // While a logger is open, another logger coming and going emits no signal and leaves the link
    // open.
    source->plug(logger("B2", m_second->slavePath()));
    source->unplug("B2");
    QCOMPARE(arrival.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(closed.count(), 0);
    QVERIFY(link.actived());
}

void TestLoglinkConnection::pullingOutTheOpenLoggerClosesThenReportsRemoval_data()
{
    QTest::addColumn<bool>("byPath");
    QTest::newRow("opened from the port list") << false;
    QTest::newRow("opened by path") << true;
}

void TestLoglinkConnection::pullingOutTheOpenLoggerClosesThenReportsRemoval()
{
    QFETCH(bool, byPath);
    Loglink link;
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", m_first->slavePath()));
    if (byPath)
        QVERIFY(link.openDevice(m_first->slavePath(), kBaud, kData, kParity, kStop));
    else
        QVERIFY(link.open(portAt(link, m_first->slavePath()), kBaud, kData, kParity, kStop));

    QStringList events;
    // The lambdas record the events in their order, so the comparison checks that the close comes
    // before the removal and that the removal reports no port left.
    connect(&link, &Loglink::closed, &link, [&]() { events << QStringLiteral("closed"); });
    connect(&link, &Loglink::removed, &link, [&](bool valid) {
        events << QStringLiteral("removed %1").arg(valid ? "true" : "false");
    });
    source->unplug("A1");
    QCOMPARE(events, (QStringList{"closed", "removed false"}));
    QVERIFY(!link.actived());
}

void TestLoglinkConnection::openTwiceLeavesTheFirstConnection()
{
    Loglink link;
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", m_first->slavePath()));
    source->plug(logger("B2", m_second->slavePath()));
    // The Plugport is found as a child of the link, so its own opened and closed signals can be
    // counted.
    auto* port = link.findChild<Plugport*>();
    QVERIFY(port);
    QSignalSpy opened(port, &Plugport::opened);
    QSignalSpy closed(port, &Plugport::closed);

    QVERIFY(link.open(portAt(link, m_first->slavePath()), kBaud, kData, kParity, kStop));
    // A second open fails, whether of another port or of the same one; one opened, no closed and a
    // working write show the first connection is untouched.
    QVERIFY(!link.open(portAt(link, m_second->slavePath()), kBaud, kData, kParity, kStop));
    QVERIFY(!link.open(portAt(link, m_first->slavePath()), kBaud, kData, kParity, kStop));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(closed.count(), 0);
    QVERIFY(link.actived());
    QVERIFY(port->write("x"));
}

void TestLoglinkConnection::openRefusesAPortThatIsNotALogger()
{
    Loglink link;
    // Plugged on the first pty, but with these identifiers the device is kept off the logger port
    // list.
    ExtraDevice other = logger("FTDI", m_first->slavePath());
    other.vendorId = 0x0403;
    other.productId = 0x6001;
    fakeDevices()->plug(other);
    QVERIFY(portAt(link, m_first->slavePath()).systemLocation.isEmpty());

    // A description of that port built by hand, with its identifiers, is refused, as is an empty
    // QSerialPortInfo; the link stays closed.
    SerialPortDescription description;
    description.portName = m_first->slavePath().mid(5);
    description.systemLocation = m_first->slavePath();
    description.vendorId = other.vendorId;
    description.productId = other.productId;
    description.hasIdentifiers = true;
    QVERIFY(!link.open(description, kBaud, kData, kParity, kStop));
    QVERIFY(!link.open(QSerialPortInfo(), kBaud, kData, kParity, kStop));
    QVERIFY(!link.actived());
}

void TestLoglinkConnection::destroyingWhileOpenClosesThePortFirst()
{
    fakeDevices()->plug(logger("A1", m_first->slavePath()));
    // The link is on the heap so that it can be deleted while the observer below still exists.
    auto* link = new Loglink;
    QVERIFY(link->open(portAt(*link, m_first->slavePath()), kBaud, kData, kParity, kStop));
    auto* port = link->findChild<Plugport*>();
    QVERIFY(port);

    int closedCount = 0;
    bool handlerWhole = false;
    QObject observer;
    // The observer outlives the link, so this connection is still in place when the port closes
    // during the delete.
    connect(port, &Plugport::closed, &observer, [&]() {
        ++closedCount;
        // Still inside the handler's own destructor: its base and records are intact.
        handlerWhole = qobject_cast<Loglink*>(port->parent()) != nullptr;
    });
    delete link;
    QCOMPARE(closedCount, 1);
    QVERIFY(handlerWhole);
}

void TestLoglinkConnection::volumeOfTheAlternateIdentityIsFound_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("its logger connected") << true;
    QTest::newRow("no logger connected") << false;
}

// A logger of the alternate identity connects like any other; its volume was searched under the
// main identity only, so every download waited eleven seconds and failed.
void TestLoglinkConnection::volumeOfTheAlternateIdentityIsFound()
{
    QFETCH(bool, connected);
    QTemporaryDir volume;
    QFile csv(volume.filePath(QStringLiteral("LOG.CSV")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("Time,Temperature,Humidity\n2024/01/02  03:04:05,20.5,50\n");
    csv.close();
    // The alternate identity is given by vendor 0x5656; the volume path points at the temporary
    // directory that holds LOG.CSV with one row.
    ExtraDevice alternate = logger("ALT1", m_first->slavePath());
    alternate.vendorId = 0x5656;
    alternate.volumePath = volume.path();
    fakeDevices()->plug(alternate);

    Loglink link;
    if (connected)
        QVERIFY(link.open(portAt(link, m_first->slavePath()), kBaud, kData, kParity, kStop));
    // Timing the download makes the test fail when the volume is found only after a long wait.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(link.readStoreDataFromCSV());
    QVERIFY(clock.elapsed() < 5000);
    // The single row's temperature of 20.5 reaches the data store, whether or not the logger was
    // opened first.
    QCOMPARE(link.getDataStore().temperatures, QList<double>{20.5});
}

QTEST_MAIN(TestLoglinkConnection)
#include "tst_loglinkconnection.moc"
