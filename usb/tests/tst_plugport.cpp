/*
 * Drives Plugport and Plugwatch on Linux against simulated loggers. fakeDevices() supplies a
 * device source whose plug and unplug calls announce loggers, and a logger that must really open
 * gets the slave end of a PtyPair as its tty. The tests check which devices the watcher and the
 * port finder accept, what loggerPorts and getUSBInfo list, what open requires, and the
 * closed-then-removed order when the open logger goes. cleanup runs after every test function and
 * unplugs all simulated devices, so no test sees devices left by an earlier one.
 */
#include "plugport.h"
#include "plugwatch.h"
#include "ptypair.h"

#include <portinfo.h>
#include "fakedevices.h"

#include <QtTest>

#include <memory>

namespace {

// Serial settings passed to every open call; only the port differs between tests.
constexpr auto kBaud = QSerialPort::Baud115200;
constexpr auto kData = QSerialPort::Data8;
constexpr auto kParity = QSerialPort::NoParity;
constexpr auto kStop = QSerialPort::OneStop;

// The default identifiers are the pair that each Plugport and Plugwatch here is built for.
ExtraDevice logger(const QString& serial, const QString& ttyPath, quint16 vid = 0x2E88, quint16 pid = 0x4608)
{
    ExtraDevice device;
    device.serialNumber = serial;
    device.vendorId = vid;
    device.productId = pid;
    device.product = QStringLiteral("TH Logger");
    device.manufacturer = QStringLiteral("Logdesk");
    device.ttyPath = ttyPath;
    return device;
}

// hasIdentifiers is false only when both identifiers are zero, as the port-without-identifiers row
// needs.
SerialPortDescription portOf(const QString& portName, const QString& location, quint16 vid, quint16 pid)
{
    SerialPortDescription description;
    description.portName = portName;
    description.systemLocation = location;
    description.vendorId = vid;
    description.productId = pid;
    description.hasIdentifiers = vid != 0 || pid != 0;
    return description;
}

// The port of the list at this location; an empty description when it is not listed.
SerialPortDescription findPort(const QList<SerialPortDescription>& ports, const QString& location)
{
    for (const SerialPortDescription& port : ports) {
        if (port.systemLocation == location)
            return port;
    }
    return SerialPortDescription();
}

// Records the order of a port's closed() and removed() signals.
struct EventLog : QObject
{
    QStringList events;
    void watch(Plugport* port)
    {
        connect(port, &Plugport::closed, this, [this]() { events << QStringLiteral("closed"); });
        connect(port, &Plugport::removed, this, [this](const QString& devInfo) {
            // Keeps the third '#'-separated field, the serial: in
            // \\?\USB#VID_2E88&PID_4608#A1#{...} fields 0, 1 and 2 are \\?\USB, VID_2E88&PID_4608
            // and A1, giving "removed A1".
            events << QStringLiteral("removed ") + devInfo.section(QLatin1Char('#'), 2, 2);
        });
    }
};

// Turns the debug lines of the USB libraries on even where the environment turns them off.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
// Installed as the global logging filter; it calls the filter it replaced first, so that filter's
// settings still apply, then forces debug output on for the one category compared below.
void usbDebugOn(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "logdesk.usb") == 0)
        category->setEnabled(QtDebugMsg, true);
}

} // namespace

// The port finder and the watcher on Linux, with simulated loggers as the device registry: the
// port list, opening through the registry, and which removals close the port.
class TestPlugport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void watcherReportsItsOwnPairOnly();
    void watcherHoldsOneRegistration();
    void portListAndRegistryShowSimulatedLoggers();
    void openNeedsTheRegistryEntry_data();
    void openNeedsTheRegistryEntry();
    void openFailureIsLoggedWithReason();
    void removalWhileClosedIsPassedOn();
    void removalClosesOnlyTheOpenLogger();
    void alternatePairRemovalLeavesPortOpen();
    void openByPathClosesWhenItsLoggerGoes();
    void refusedSecondOpenKeepsTheOpenLoggersEntry_data();
    void refusedSecondOpenKeepsTheOpenLoggersEntry();
    void destroyingOpenPortClosesOnce();
};

void TestPlugport::cleanup()
{
    // The device list is taken once, before any unplug changes the source.
    FakeDeviceSource* source = fakeDevices();
    const QList<ExtraDevice> devices = source->devices();
    for (const ExtraDevice& device : devices)
        source->unplug(device.serialNumber);
}

void TestPlugport::watcherReportsItsOwnPairOnly()
{
    Plugwatch watcher(0x2E88, 0x4608);
    // The watcher is not shown on construction.
    QVERIFY(watcher.isHidden());
    QSignalSpy arrival(&watcher, &Plugwatch::arrival);
    QSignalSpy removed(&watcher, &Plugwatch::removed);

    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", "/dev/null"));
    source->plug(logger("ALT", "/dev/null", 0x5656, 0x4608)); // only the port finder's copy takes it
    source->plug(logger("FTDI", "/dev/null", 0x0403, 0x6001));
    // Of the three, only A1 carries the watcher's own pair.
    QCOMPARE(arrival.count(), 1);

    source->unplug("FTDI");
    source->unplug("ALT");
    // Removals of the alternate and FTDI devices are not reported either.
    QCOMPARE(removed.count(), 0);
    source->unplug("A1");
    QCOMPARE(removed.count(), 1);
}

void TestPlugport::watcherHoldsOneRegistration()
{
    Plugwatch watcher(0x2E88, 0x4608);
    QSignalSpy arrival(&watcher, &Plugwatch::arrival);
    FakeDeviceSource* source = fakeDevices();

    // Unregistering twice is harmless and stops arrivals, so A1 goes unnoticed.
    watcher.UnregisterDeviceChange();
    watcher.UnregisterDeviceChange();
    source->plug(logger("A1", "/dev/null"));
    QCOMPARE(arrival.count(), 0);

    // Registering twice still leaves one registration: B2 arrives once, not twice.
    watcher.RegisterDeviceChange();
    watcher.RegisterDeviceChange();
    source->plug(logger("B2", "/dev/null"));
    QCOMPARE(arrival.count(), 1);
}

void TestPlugport::portListAndRegistryShowSimulatedLoggers()
{
    // Each simulated logger gets a real tty path from its own pseudo-terminal.
    PtyPair own, alternate, other;
    QVERIFY(own.isValid() && alternate.isValid() && other.isValid());
    Plugport port(0x2E88, 0x4608);
    FakeDeviceSource* source = fakeDevices();

    // Counted before plugging, so ports already on the machine do not skew the check.
    const int before = port.loggerPorts().size();
    const QList<QSerialPortInfo> systemPorts = port.getAllPorts();
    source->plug(logger("own#1", own.slavePath()));
    source->plug(logger("ALT", alternate.slavePath(), 0x5656, 0x4608));
    source->plug(logger("FTDI", other.slavePath(), 0x0403, 0x6001));
    QVERIFY(port.isHaveValidPort());

    const QList<SerialPortDescription> ports = port.loggerPorts();
    // The own and the alternate pair are listed; the FTDI device is not.
    QCOMPARE(ports.size(), before + 2);
    const SerialPortDescription ownPort = findPort(ports, own.slavePath());
    // The port name is the location without its five-character /dev/ prefix, so /dev/pts/3 gives
    // pts/3.
    QCOMPARE(ownPort.portName, own.slavePath().mid(5));
    QCOMPARE(ownPort.vendorId, quint16(0x2E88));
    QCOMPARE(ownPort.productId, quint16(0x4608));
    QCOMPARE(ownPort.serialNumber, QString("own#1"));
    QCOMPARE(ownPort.description, QString("TH Logger"));
    QVERIFY(!findPort(ports, alternate.slavePath()).systemLocation.isEmpty());
    QVERIFY(findPort(ports, other.slavePath()).systemLocation.isEmpty());
    // The system's own list knows nothing of pseudo-terminals.
    QCOMPARE(port.getAllPorts().size(), systemPorts.size());

    const QString name = own.slavePath().mid(5); // pts/N
    bool found = false;
    // Each entry's friendly name is the upper-cased product with the upper-cased port name in
    // parentheses, and the serial own#1 appears as OWN_1 in the instance id.
    const QList<PlugportInfo> entries = port.getUSBInfo(0x2E88, 0x4608);
    for (const PlugportInfo& entry : entries) {
        if (entry.portName != name)
            continue;
        found = true;
        QCOMPARE(entry.friendlyName, QString("TH LOGGER (%1)").arg(name.toUpper()));
        QCOMPARE(entry.instanceId, QString("USB\\VID_2E88&PID_4608\\OWN_1"));
    }
    QVERIFY(found);
    // Asking for the FTDI pair must not return the own logger's port.
    for (const PlugportInfo& entry : port.getUSBInfo(0x0403, 0x6001))
        QVERIFY(entry.portName != name);

    // Called directly so the return to the starting count is checked inside this test.
    cleanup();
    QCOMPARE(port.loggerPorts().size(), before);
}

void TestPlugport::openNeedsTheRegistryEntry_data()
{
    QTest::addColumn<ushort>("deviceVid"); // the simulated logger on the pseudo-terminal
    QTest::addColumn<ushort>("devicePid");
    QTest::addColumn<ushort>("portVid"); // the port handed to open
    QTest::addColumn<ushort>("portPid");
    QTest::addColumn<bool>("listedName"); // the port carries the registry's name for it
    QTest::addColumn<bool>("opens");

    QTest::newRow("logger") << ushort(0x2E88) << ushort(0x4608) << ushort(0x2E88) << ushort(0x4608) << true << true;
    QTest::newRow("alternate pair") << ushort(0x5656) << ushort(0x4608) << ushort(0x5656) << ushort(0x4608) << true
                                    << true;
    // The port's name is not the one the registry lists, so open refuses despite matching
    // identifiers.
    QTest::newRow("name not in the registry") << ushort(0x2E88) << ushort(0x4608) << ushort(0x2E88)
                                              << ushort(0x4608) << false << false;
    QTest::newRow("port of other identifiers") << ushort(0x2E88) << ushort(0x4608) << ushort(0x0403)
                                               << ushort(0x6001) << true << false;
    // A port without identifiers is refused even though its name is listed.
    QTest::newRow("port without identifiers") << ushort(0x2E88) << ushort(0x4608) << ushort(0) << ushort(0) << true
                                              << false;
    // The port claims the own pair, but the registry entry under its name belongs to another pair,
    // so open refuses.
    QTest::newRow("registry entry of another pair") << ushort(0x0403) << ushort(0x6001) << ushort(0x2E88)
                                                    << ushort(0x4608) << true << false;
}

void TestPlugport::openNeedsTheRegistryEntry()
{
    QFETCH(ushort, deviceVid);
    QFETCH(ushort, devicePid);
    QFETCH(ushort, portVid);
    QFETCH(ushort, portPid);
    QFETCH(bool, listedName);
    QFETCH(bool, opens);

    PtyPair pty;
    QVERIFY(pty.isValid());
    fakeDevices()->plug(logger("A1", pty.slavePath(), deviceVid, devicePid));

    Plugport port(0x2E88, 0x4608);
    QSignalSpy opened(&port, &Plugport::opened);
    // A listed name is the registry's name for the pty: its path without /dev/.
    const QString name = listedName ? pty.slavePath().mid(5) : QStringLiteral("ttyNOTLISTED");
    QCOMPARE(port.open(portOf(name, pty.slavePath(), portVid, portPid), kBaud, kData, kParity, kStop), opens);
    QCOMPARE(opened.count(), opens ? 1 : 0);
    // write succeeds only while the port is open, so it mirrors the open result.
    QCOMPARE(port.write(QByteArray("\x5a", 1)), opens);
}

void TestPlugport::openFailureIsLoggedWithReason()
{
    // The registry entry alone puts this location in loggerPorts, even though it cannot be opened.
    const QString missing = QStringLiteral("/nonexistent/ttyLOGGER");
    fakeDevices()->plug(logger("A1", missing));
    Plugport port(0x2E88, 0x4608);
    const SerialPortDescription info = findPort(port.loggerPorts(), missing);
    QVERIFY(!info.systemLocation.isEmpty());

    // The filter is swapped in just around open, so only that call's debug output is forced on;
    // installFilter returns the filter it replaced, which is put back right after.
    previousFilter = QLoggingCategory::installFilter(usbDebugOn);
    // The test fails if this debug line is not emitted; the pattern needs the location followed by
    // a non-empty reason.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Plugport::open /nonexistent/ttyLOGGER \\S.*"));
    const bool opened = port.open(info, kBaud, kData, kParity, kStop);
    QLoggingCategory::installFilter(previousFilter);

    QVERIFY(!opened);
    // The reason is also kept for lastError.
    QVERIFY(!port.lastError().isEmpty());
}

void TestPlugport::removalWhileClosedIsPassedOn()
{
    Plugport port(0x2E88, 0x4608);
    QSignalSpy removed(&port, &Plugport::removed);
    QSignalSpy arrival(&port, &Plugport::arrival);
    FakeDeviceSource* source = fakeDevices();

    source->plug(logger("A1", "/dev/null"));
    source->plug(logger("ALT", "/dev/null", 0x5656, 0x4608));
    // With nothing open, arrivals of both the own and the alternate pair are passed on.
    QCOMPARE(arrival.count(), 2);
    // The argument is the Windows-style device path built from the logger's identifiers and
    // serial.
    QCOMPARE(arrival.at(0).at(0).toString(), QString("\\\\?\\USB#VID_2E88&PID_4608#A1#"
                                                     "{a5dcbf10-6530-11d2-901f-00c04fb951ed}"));

    source->unplug("A1");
    source->unplug("ALT");
    // Both removals are passed on as well.
    QCOMPARE(removed.count(), 2);
    QVERIFY(removed.at(1).at(0).toString().contains("VID_5656&PID_4608#ALT#"));
}

void TestPlugport::removalClosesOnlyTheOpenLogger()
{
    PtyPair first, second;
    QVERIFY(first.isValid() && second.isValid());
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", first.slavePath()));
    source->plug(logger("B2", second.slavePath()));

    Plugport port(0x2E88, 0x4608);
    EventLog log;
    log.watch(&port);
    // Opened from the port list, so the port holds A1's registry entry.
    QVERIFY(port.open(findPort(port.loggerPorts(), first.slavePath()), kBaud, kData, kParity, kStop));

    // A second logger of the same model goes: the open one stays connected.
    source->unplug("B2");
    QCOMPARE(log.events, QStringList());
    QVERIFY(port.write("x"));

    // The open logger goes: the port closes first, then the removal is reported.
    source->unplug("A1");
    QCOMPARE(log.events, (QStringList{"closed", "removed A1"}));
    // Once closed, write fails.
    QVERIFY(!port.write("x"));
}

void TestPlugport::alternatePairRemovalLeavesPortOpen()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", pty.slavePath()));
    // This device shares the open logger's product but uses the alternate vendor.
    source->plug(logger("A1ALT", "/dev/null", 0x5656, 0x4608));

    Plugport port(0x2E88, 0x4608);
    EventLog log;
    log.watch(&port);
    QVERIFY(port.open(findPort(port.loggerPorts(), pty.slavePath()), kBaud, kData, kParity, kStop));
    source->unplug("A1ALT");
    // While a port is open, another device's removal emits neither closed nor removed, unlike the
    // closed case above.
    QCOMPARE(log.events, QStringList());
    QVERIFY(port.write("x"));
}

void TestPlugport::openByPathClosesWhenItsLoggerGoes()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", pty.slavePath()));

    Plugport port(0x2E88, 0x4608);
    EventLog log;
    log.watch(&port);
    // Opening by path also ties the port to A1, so A1's removal closes it.
    QVERIFY(port.open(pty.slavePath(), kBaud, kData, kParity, kStop));
    // A second open while one is open is refused.
    QVERIFY(!port.open(pty.slavePath(), kBaud, kData, kParity, kStop));
    source->unplug("A1");
    QCOMPARE(log.events, (QStringList{"closed", "removed A1"}));
}

void TestPlugport::refusedSecondOpenKeepsTheOpenLoggersEntry_data()
{
    QTest::addColumn<bool>("byPath");
    QTest::newRow("from the port list") << false;
    QTest::newRow("by path") << true;
}

void TestPlugport::refusedSecondOpenKeepsTheOpenLoggersEntry()
{
    QFETCH(bool, byPath);
    PtyPair first, second;
    QVERIFY(first.isValid() && second.isValid());
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", first.slavePath()));
    // B2 uses the alternate pair, which open would accept on its own.
    source->plug(logger("B2", second.slavePath(), 0x5656, 0x4608));

    Plugport port(0x2E88, 0x4608);
    EventLog log;
    log.watch(&port);
    QVERIFY(port.open(findPort(port.loggerPorts(), first.slavePath()), kBaud, kData, kParity, kStop));
    if (byPath)
        QVERIFY(!port.open(second.slavePath(), kBaud, kData, kParity, kStop));
    else
        QVERIFY(!port.open(findPort(port.loggerPorts(), second.slavePath()), kBaud, kData, kParity, kStop));

    // The logger really open is still the one whose removal closes the port.
    source->unplug("B2");
    QCOMPARE(log.events, QStringList());
    source->unplug("A1");
    QCOMPARE(log.events, (QStringList{"closed", "removed A1"}));
}

void TestPlugport::destroyingOpenPortClosesOnce()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger("A1", pty.slavePath()));

    auto port = std::make_unique<Plugport>(0x2E88, 0x4608);
    EventLog log;
    log.watch(port.get());
    QVERIFY(port->open(findPort(port->loggerPorts(), pty.slavePath()), kBaud, kData, kParity, kStop));
    // Destroying the open port emits closed once and no removed.
    port.reset();
    QCOMPARE(log.events, QStringList{"closed"});

    // The watcher went with the port: later notices reach nobody.
    source->unplug("A1");
    // Replugging reaches no one either; Qt drops the log's connections when the port is destroyed.
    source->plug(logger("A1", pty.slavePath()));
    QCOMPARE(log.events, QStringList{"closed"});
}

QTEST_MAIN(TestPlugport)
#include "tst_plugport.moc"
