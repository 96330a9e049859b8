/*
 * Table-driven tests pin down the usbpath string rules: reading vendor and product identifiers
 * from Windows-style device paths and instance ids, building both forms back from identifiers and
 * a serial, and taking port names from friendly names and locations. They also cover deciding
 * whether a removal notice concerns the open logger, and turning a udev device's properties and
 * attributes into a device path. Each *_data slot fills rows that its partner slot reads with
 * QFETCH and checks with QCOMPARE. The helpers in the anonymous namespace only build inputs. Out
 * parameters start at zero, so rows that expect failure also record what a parser left behind.
 */
#include "devicepath.h"
#include "udevpath.h"

#include <QtTest>

using namespace usbpath;

namespace {

// Class suffix that windowsPath puts after the final '#'; the tests only compare it as text.
const QString kClass = QStringLiteral("{a5dcbf10-6530-11d2-901f-00c04fb951ed}");

QString windowsPath(const QString& middle)
{
    return QStringLiteral("\\\\?\\") + middle + QLatin1Char('#') + kClass;
}

// Splits each entry at its first '=': "PRODUCT=2e88/4608/100" gives key PRODUCT and value
// 2e88/4608/100. A value may itself hold '=', an entry without '=' gets an empty value, and a
// repeated key keeps the later value because QMap::insert replaces.
QMap<QString, QString> keyValues(const QStringList& pairs)
{
    QMap<QString, QString> map;
    for (const QString& pair : pairs)
        map.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return map;
}

} // namespace

// Device paths, instance identifiers and the udev translation: the strings every platform's
// backend hands to the same matching rules.
class TestDevicePath : public QObject
{
    Q_OBJECT

private slots:
    void devicePathIdentifiers_data();
    void devicePathIdentifiers();
    void failedParseLeavesOutParametersAlone();
    void identifierTest_data();
    void identifierTest();
    void instanceIdIdentifiers_data();
    void instanceIdIdentifiers();
    void comPortFromFriendlyName_data();
    void comPortFromFriendlyName();
    void builtFormsParseBack_data();
    void builtFormsParseBack();
    void portNameFromLocation_data();
    void portNameFromLocation();
    void removalRules_data();
    void removalRules();
    void udevDeviceToPath_data();
    void udevDeviceToPath();
};

void TestDevicePath::devicePathIdentifiers_data()
{
    // Failing rows expect the zeros the test starts with, because a failed parseDevicePath writes
    // nothing.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<ushort>("vid");
    QTest::addColumn<ushort>("pid");

    QTest::newRow("logger") << windowsPath("USB#VID_2E88&PID_4608#0001") << true << ushort(0x2E88) << ushort(0x4608);
    // Parts are split at '#' and pieces within a part at '&'; the MI_00 piece and the trailing
    // instance part do not disturb the read.
    QTest::newRow("interface suffix ignored")
        << windowsPath("USB#VID_2E88&PID_4608&MI_00#6&1a2b&0&0000") << true << ushort(0x2E88) << ushort(0x4608);
    QTest::newRow("product before vendor in the part")
        << windowsPath("USB#PID_4608&VID_2E88#0001") << true << ushort(0x2E88) << ushort(0x4608);
    QTest::newRow("lower-case hex digits") << windowsPath("USB#VID_2e88&PID_46a8#0001") << true << ushort(0x2E88)
                                           << ushort(0x46A8);
    // Fewer than four digits are accepted here, unlike parseInstanceId, which needs exactly four.
    QTest::newRow("short widths") << windowsPath("USB#VID_88&PID_4#0001") << true << ushort(0x88) << ushort(0x4);
    // Only the low 16 bits are kept: 0x12E88 gives 0x2E88 and 0xFFFF4608 gives 0x4608.
    QTest::newRow("wider value keeps low 16 bits")
        << windowsPath("USB#VID_12E88&PID_FFFF4608#0001") << true << ushort(0x2E88) << ushort(0x4608);
    // Within one part a repeated marker overwrites the earlier one, so VID_1111 is replaced by
    // VID_2E88.
    QTest::newRow("later piece wins") << windowsPath("USB#VID_1111&PID_4608&VID_2E88#0001") << true << ushort(0x2E88)
                                      << ushort(0x4608);
    // The HID part carries only VID_1111, so it is passed over for the next part, which carries
    // both markers.
    QTest::newRow("vendor-only part skipped, later part read")
        << windowsPath("HID#VID_1111#VID_2E88&PID_4608#0001") << true << ushort(0x2E88) << ushort(0x4608);
    // The first part with both markers holds vendor zero, and the parse fails there instead of
    // moving on to the valid later part.
    QTest::newRow("only the first part with both markers counts")
        << windowsPath("USB#VID_0000&PID_4608#VID_2E88&PID_4608") << false << ushort(0) << ushort(0);
    // A zero vendor counts as failure; a zero product does too, as
    // failedParseLeavesOutParametersAlone shows.
    QTest::newRow("vendor of four zeros") << windowsPath("USB#VID_0000&PID_4608#0001") << false << ushort(0)
                                          << ushort(0);
    // Markers match case-sensitively.
    QTest::newRow("lower-case markers") << windowsPath("usb#vid_2e88&pid_4608#0001") << false << ushort(0)
                                        << ushort(0);
    // Both markers must sit in the same '#'-separated part.
    QTest::newRow("markers in different parts") << windowsPath("USB#VID_2E88#PID_4608#0001") << false << ushort(0)
                                                << ushort(0);
    QTest::newRow("not hexadecimal") << windowsPath("USB#VID_2G88&PID_4608#0001") << false << ushort(0) << ushort(0);
    QTest::newRow("marker without digits") << windowsPath("USB#VID_&PID_4608#0001") << false << ushort(0)
                                           << ushort(0);
    QTest::newRow("empty") << QString() << false << ushort(0) << ushort(0);
}

void TestDevicePath::devicePathIdentifiers()
{
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(ushort, vid);
    QFETCH(ushort, pid);

    quint16 gotVid = 0;
    quint16 gotPid = 0;
    // parseDevicePath takes pointers; parseInstanceId below takes references.
    QCOMPARE(parseDevicePath(path, &gotVid, &gotPid), ok);
    QCOMPARE(gotVid, vid);
    QCOMPARE(gotPid, pid);
}

void TestDevicePath::failedParseLeavesOutParametersAlone()
{
    // Non-zero starting values show that a failure, here product zero, writes neither value, not
    // even the readable vendor.
    quint16 vid = 0x1234;
    quint16 pid = 0x5678;
    QVERIFY(!parseDevicePath(windowsPath("USB#VID_2E88&PID_0000#0001"), &vid, &pid));
    QCOMPARE(vid, quint16(0x1234));
    QCOMPARE(pid, quint16(0x5678));
}

void TestDevicePath::identifierTest_data()
{
    QTest::addColumn<ushort>("vid");
    QTest::addColumn<ushort>("pid");
    // Whether the alternate vendor 0x5656, paired with the expected product, is accepted as well.
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<bool>("match");

    QTest::newRow("own pair") << ushort(0x2E88) << ushort(0x4608) << false << true;
    QTest::newRow("own pair, alternate accepted") << ushort(0x2E88) << ushort(0x4608) << true << true;
    QTest::newRow("alternate pair refused") << ushort(0x5656) << ushort(0x4608) << false << false;
    QTest::newRow("alternate pair accepted") << ushort(0x5656) << ushort(0x4608) << true << true;
    // The alternate vendor passes only with the expected product, so 0x4609 fails.
    QTest::newRow("alternate vendor, other product") << ushort(0x5656) << ushort(0x4609) << true << false;
    QTest::newRow("other vendor") << ushort(0x0403) << ushort(0x4608) << true << false;
    // 0/0 never matches, even with the alternate allowed.
    QTest::newRow("no identifiers") << ushort(0) << ushort(0) << true << false;
}

void TestDevicePath::identifierTest()
{
    QFETCH(ushort, vid);
    QFETCH(ushort, pid);
    QFETCH(bool, alternate);
    QFETCH(bool, match);
    // The expected pair is fixed at 0x2E88/0x4608; rows vary only the found pair and the alternate
    // flag.
    QCOMPARE(identifiersMatch(vid, pid, 0x2E88, 0x4608, alternate), match);
}

void TestDevicePath::instanceIdIdentifiers_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<ushort>("vid");
    QTest::addColumn<ushort>("pid");

    QTest::newRow("logger") << "USB\\VID_2E88&PID_4608\\5&1A2B3C4D&0&2" << true << ushort(0x2E88) << ushort(0x4608);
    QTest::newRow("interface suffix") << "USB\\VID_2E88&PID_4608&MI_00\\6&2B&0&0000" << true << ushort(0x2E88)
                                      << ushort(0x4608);
    // '+' instead of '&' between pieces does not stop the read.
    QTest::newRow("other separators") << "FTDIBUS\\VID_0403+PID_6001+A5XK3RJT\\0000" << true << ushort(0x0403)
                                      << ushort(0x6001);
    // Exactly four hex digits are read after each marker: VID_2E881 gives 0x2E88 and the trailing
    // 1 is ignored.
    QTest::newRow("five digits read as four") << "USB\\VID_2E881&PID_46081\\X" << true << ushort(0x2E88)
                                              << ushort(0x4608);
    // Unlike parseDevicePath, zero identifiers parse successfully here.
    QTest::newRow("zeros are a value") << "USB\\VID_0000&PID_0000\\X" << true << ushort(0) << ushort(0);
    // The vendor is written before the product is looked for.
    QTest::newRow("product before vendor") << "USB\\PID_4608&VID_2E88\\X" << false << ushort(0x2E88) << ushort(0);
    // Three digits are too few, and nothing is written.
    QTest::newRow("three digits") << "USB\\VID_2E8&PID_4608\\X" << false << ushort(0) << ushort(0);
    QTest::newRow("lower-case markers") << "usb\\vid_2e88&pid_4608\\x" << false << ushort(0) << ushort(0);
    // As with product-before-vendor, the vendor is already written when the product is missing, so
    // a failed parseInstanceId can leave partial output.
    QTest::newRow("no product") << "USB\\VID_2E88\\X" << false << ushort(0x2E88) << ushort(0);
    QTest::newRow("empty") << QString() << false << ushort(0) << ushort(0);
}

void TestDevicePath::instanceIdIdentifiers()
{
    QFETCH(QString, id);
    QFETCH(bool, ok);
    QFETCH(ushort, vid);
    QFETCH(ushort, pid);

    quint16 gotVid = 0;
    quint16 gotPid = 0;
    QCOMPARE(parseInstanceId(id, gotVid, gotPid), ok);
    QCOMPARE(gotVid, vid);
    QCOMPARE(gotPid, pid);
}

void TestDevicePath::comPortFromFriendlyName_data()
{
    QTest::addColumn<QString>("friendlyName");
    QTest::addColumn<QString>("port");

    QTest::newRow("two digits") << "USB SERIAL DEVICE (COM12)" << "COM12";
    // The first COM followed by digits wins, even outside the parentheses.
    QTest::newRow("first of two") << "COM3 BRIDGE (COM4)" << "COM3";
    // COM without digits yields an empty string.
    QTest::newRow("no number") << "USB SERIAL DEVICE (COM)" << QString();
    QTest::newRow("none") << "USB SERIAL DEVICE" << QString();
    // The caller upper-cases first; lower case alone does not match.
    QTest::newRow("lower case") << "usb serial device (com5)" << QString();
    QTest::newRow("upper-cased by the caller") << QString("usb serial device (com5)").toUpper() << "COM5";
}

void TestDevicePath::comPortFromFriendlyName()
{
    QFETCH(QString, friendlyName);
    QFETCH(QString, port);
    QCOMPARE(usbpath::comPortFromFriendlyName(friendlyName), port);
}

void TestDevicePath::builtFormsParseBack_data()
{
    // Each row gives the identifiers and serial fed to makeDevicePath and makeInstanceId, and the
    // two strings they must build.
    QTest::addColumn<ushort>("vid");
    QTest::addColumn<ushort>("pid");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("instanceId");

    QTest::newRow("logger") << ushort(0x2E88) << ushort(0x4608) << "0001" << windowsPath("USB#VID_2E88&PID_4608#0001")
                            << "USB\\VID_2E88&PID_4608\\0001";
    // Identifiers are padded to four upper-case hex digits; the device path keeps the serial's
    // case while the instance id upper-cases it.
    QTest::newRow("narrow values padded") << ushort(0x5) << ushort(0x46) << "a1b2"
                                          << windowsPath("USB#VID_0005&PID_0046#a1b2") << "USB\\VID_0005&PID_0046\\A1B2";
    // '#', backslash, '/' and space in the serial each become '_', so the serial cannot add
    // separators to either form.
    QTest::newRow("separators in the serial") << ushort(0x2E88) << ushort(0x4608) << "A#1\\2/3 4"
                                              << windowsPath("USB#VID_2E88&PID_4608#A_1_2_3_4")
                                              << "USB\\VID_2E88&PID_4608\\A_1_2_3_4";
    // A serial shaped like a bus position, with dash and dot, passes through unchanged.
    QTest::newRow("bus position stand-in") << ushort(0x2E88) << ushort(0x4608) << "1-1.2"
                                           << windowsPath("USB#VID_2E88&PID_4608#1-1.2")
                                           << "USB\\VID_2E88&PID_4608\\1-1.2";
}

void TestDevicePath::builtFormsParseBack()
{
    QFETCH(ushort, vid);
    QFETCH(ushort, pid);
    QFETCH(QString, serial);
    QFETCH(QString, path);
    QFETCH(QString, instanceId);

    QCOMPARE(makeDevicePath(vid, pid, serial), path);
    QCOMPARE(makeInstanceId(vid, pid, serial), instanceId);

    quint16 gotVid = 0, gotPid = 0;
    // Both built forms must parse back to the pair they were built from.
    QVERIFY(parseDevicePath(path, &gotVid, &gotPid));
    QCOMPARE(gotVid, vid);
    QCOMPARE(gotPid, pid);
    // gotVid and gotPid are reused; parseInstanceId overwrites both on success.
    QVERIFY(parseInstanceId(instanceId, gotVid, gotPid));
    QCOMPARE(gotVid, vid);
    QCOMPARE(gotPid, pid);
    // Reading the serial back gives the token, not the raw serial, and the instance id's reading
    // is upper-case.
    QCOMPARE(serialOfDevicePath(path), serialToken(serial));
    QCOMPARE(serialOfInstanceId(instanceId), serialToken(serial).toUpper());
}

void TestDevicePath::portNameFromLocation_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("name");

    // A leading /dev/ is stripped and deeper directories kept, so /dev/pts/4 gives pts/4.
    QTest::newRow("usb tty") << "/dev/ttyACM0" << "ttyACM0";
    QTest::newRow("pseudo-terminal") << "/dev/pts/4" << "pts/4";
    QTest::newRow("windows device") << "\\\\.\\COM12" << "COM12";
    QTest::newRow("bare name") << "COM5" << "COM5";
}

void TestDevicePath::portNameFromLocation()
{
    QFETCH(QString, location);
    QFETCH(QString, name);
    QCOMPARE(usbpath::portNameFromLocation(location), name);
}

void TestDevicePath::removalRules_data()
{
    // devInfo is the removed device's path; openInstanceId is the instance id of the logger the
    // port opened through the registry, empty when none.
    QTest::addColumn<QString>("devInfo");
    QTest::addColumn<QString>("openInstanceId");
    QTest::addColumn<bool>("byIdentifiers"); // Windows
    QTest::addColumn<bool>("byDevice");      // Linux

    const QString open = QStringLiteral("USB\\VID_2E88&PID_4608\\A1");
    QTest::newRow("the open logger") << windowsPath("USB#VID_2E88&PID_4608#A1") << open << true << true;
    // Same identifiers, different serial: the identifier rule matches, the device rule does not.
    QTest::newRow("second logger of the same model") << windowsPath("USB#VID_2E88&PID_4608#B2") << open << true
                                                     << false;
    // The vendor differs from the open instance id's, so neither rule matches.
    QTest::newRow("alternate pair") << windowsPath("USB#VID_5656&PID_4608#A1") << open << false << false;
    // Unlike parseDevicePath, both rules accept the lower-case path, and the device rule matches
    // serial a1 to A1.
    QTest::newRow("path in lower case") << windowsPath("usb#vid_2e88&pid_4608#a1") << open << true << true;
    // The open id names an interface whose serial part, 6&2B3C&0&0000, differs from the path's
    // 0001, so only the identifier rule matches.
    QTest::newRow("composite: interface instance id")
        << windowsPath("USB#VID_2E88&PID_4608#0001") << "USB\\VID_2E88&PID_4608&MI_00\\6&2B3C&0&0000" << true
        << false;
    QTest::newRow("bus position stand-in") << windowsPath("USB#VID_2E88&PID_4608#1-1.2")
                                           << "USB\\VID_2E88&PID_4608\\1-1.2" << true << true;
    // An empty open instance id matches nothing.
    QTest::newRow("nothing opened through the registry") << windowsPath("USB#VID_2E88&PID_4608#A1") << QString()
                                                         << false << false;
    QTest::newRow("path without identifiers") << windowsPath("USB#ROOT_HUB30#4&1") << open << false << false;
    // Without a serial part the identifiers still match, but the device rule finds no serial equal
    // to A1.
    QTest::newRow("path without serial part") << "\\\\?\\USB#VID_2E88&PID_4608" << open << true << false;
}

void TestDevicePath::removalRules()
{
    QFETCH(QString, devInfo);
    QFETCH(QString, openInstanceId);
    QFETCH(bool, byIdentifiers);
    QFETCH(bool, byDevice);

    QCOMPARE(removalMatchesIdentifiers(devInfo, openInstanceId), byIdentifiers);
    QCOMPARE(removalMatchesDevice(devInfo, openInstanceId), byDevice);
}

void TestDevicePath::udevDeviceToPath_data()
{
    // Both lists hold key=value strings that keyValues turns into the device's two maps; path is
    // empty when no path can be built.
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QString>("path");

    // Its last component, 1-2, becomes the serial when no serial is found.
    const QString devpath = QStringLiteral("DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2");
    // As an add event arrives, with the attributes read from the device.
    QTest::newRow("add with attributes")
        << QStringList{"ACTION=add", devpath, "SUBSYSTEM=usb", "DEVTYPE=usb_device", "PRODUCT=2e88/4608/100",
                       "ID_VENDOR_ID=2e88", "ID_MODEL_ID=4608", "ID_SERIAL_SHORT=0001"}
        << QStringList{"idVendor=2e88", "idProduct=4608", "serial=0001", "product=TH Logger"}
        << windowsPath("USB#VID_2E88&PID_4608#0001");
    QTest::newRow("properties only")
        << QStringList{"ACTION=add", devpath, "ID_VENDOR_ID=2e88", "ID_MODEL_ID=4608", "ID_SERIAL_SHORT=0001"}
        << QStringList{} << windowsPath("USB#VID_2E88&PID_4608#0001");
    // The idVendor, idProduct and serial attributes take precedence over ID_VENDOR_ID, ID_MODEL_ID
    // and ID_SERIAL_SHORT.
    QTest::newRow("attributes win over properties")
        << QStringList{devpath, "ID_VENDOR_ID=1111", "ID_MODEL_ID=2222", "ID_SERIAL_SHORT=0001"}
        << QStringList{"idVendor=2e88", "idProduct=4608", "serial=0001"} << windowsPath("USB#VID_2E88&PID_4608#0001");
    // idVendor=zz is not hex, so the vendor comes from ID_VENDOR_ID while idProduct still supplies
    // the product.
    QTest::newRow("unreadable attribute falls back")
        << QStringList{devpath, "ID_VENDOR_ID=2e88", "ID_MODEL_ID=4608", "ID_SERIAL_SHORT=0001"}
        << QStringList{"idVendor=zz", "idProduct=4608"} << windowsPath("USB#VID_2E88&PID_4608#0001");
    // A removal: no attributes, PRODUCT still there.
    QTest::newRow("remove with PRODUCT only")
        << QStringList{"ACTION=remove", devpath, "SUBSYSTEM=usb", "DEVTYPE=usb_device", "PRODUCT=2e88/4608/100"}
        << QStringList{} << windowsPath("USB#VID_2E88&PID_4608#1-2");
    // PRODUCT's first two '/' fields give vendor and product, and ID_SERIAL_SHORT gives the
    // serial.
    QTest::newRow("remove with the serial from the database")
        << QStringList{"ACTION=remove", devpath, "PRODUCT=2e88/4608/100", "ID_SERIAL_SHORT=0001"} << QStringList{}
        << windowsPath("USB#VID_2E88&PID_4608#0001");
    // PRODUCT fields are unpadded hex: 5/46/0 gives VID_0005&PID_0046.
    QTest::newRow("PRODUCT without leading zeros")
        << QStringList{devpath, "PRODUCT=5/46/0"} << QStringList{} << windowsPath("USB#VID_0005&PID_0046#1-2");
    // With no serial anywhere, the last DEVPATH component 1-2 takes its place.
    QTest::newRow("no serial number: bus position")
        << QStringList{devpath} << QStringList{"idVendor=2e88", "idProduct=4608"}
        << windowsPath("USB#VID_2E88&PID_4608#1-2");
    // The space in the serial becomes '_', as in serialToken.
    QTest::newRow("serial with spaces") << QStringList{devpath}
                                        << QStringList{"idVendor=2e88", "idProduct=4608", "serial=AB 12"}
                                        << windowsPath("USB#VID_2E88&PID_4608#AB_12");
    // Without a vendor and product the result is an empty string.
    QTest::newRow("no identifiers") << QStringList{devpath, "DEVTYPE=usb_device"} << QStringList{} << QString();
    // Vendor zero from PRODUCT also gives an empty path.
    QTest::newRow("vendor zero") << QStringList{devpath, "PRODUCT=0/4608/100"} << QStringList{} << QString();
}

void TestDevicePath::udevDeviceToPath()
{
    QFETCH(QStringList, properties);
    QFETCH(QStringList, attributes);
    QFETCH(QString, path);

    UdevUsbDevice device;
    device.properties = keyValues(properties);
    device.attributes = keyValues(attributes);
    QCOMPARE(devicePathFromUdev(device), path);
}

QTEST_GUILESS_MAIN(TestDevicePath)
#include "tst_devicepath.moc"
