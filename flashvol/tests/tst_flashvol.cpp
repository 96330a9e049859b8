// The volume finder: the Linux search over a made-up sysfs tree and mountinfo, the fixed root
// and the simulated loggers.
#include "flashvol.h"
#include "flashvol_linux.h"
#include "fakedevices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// USB controller path under the made-up sysfs root; the three USB disks hang below it, the virtio
// disk vda does not.
const QString kUsb = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1");

// Creates the parent folders first, and succeeds only if the file opened and every byte was
// written.
bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The target is stored as given, so a relative target resolves from the link's folder; symlink
// fails if the link already exists, so each link is made once, in initTestCase.
bool symlinkTo(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).path());
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// A USB device at <usbPort> with one storage interface holding disk <disk>, linked the way the
// kernel links them: /sys/block/<disk> -> ../devices/.../block/<disk>, and its "device" link
// relative to that.
bool addUsbDisk(const QString& sys, const QString& usbPort, const QByteArray& vendor, const QByteArray& product,
                const QString& disk, const QByteArray& number, const QList<QPair<QString, QByteArray>>& partitions)
{
    // The vendor and product files sit on this USB device folder, several levels above the disk,
    // so a match for sdb can only come from that ancestor.
    const QString usbDevice = sys + "/" + kUsb + "/" + usbPort;
    const QString scsiDevice = usbDevice + "/" + usbPort + ":1.1/host6/target6:0:0/6:0:0:0";
    const QString diskDir = scsiDevice + "/block/" + disk;
    // The "device" link resolves from diskDir up three levels to target6:0:0 and back down into
    // the SCSI device folder; the /sys/block link is relative to sys, so its leading "../" leaves
    // sys/block.
    bool ok = writeText(usbDevice + "/idVendor", vendor + "\n") && writeText(usbDevice + "/idProduct", product + "\n")
        && writeText(usbDevice + "/" + usbPort + ":1.1/bInterfaceNumber", "01\n") && writeText(diskDir + "/dev", number + "\n")
        && symlinkTo("../../../6:0:0:0", diskDir + "/device")
        && symlinkTo("../" + QDir(sys).relativeFilePath(diskDir), sys + "/block/" + disk);
    // Each partition is a subfolder of the disk with its own dev number and a "partition" file;
    // once ok is false, the && stops any further writing.
    for (const auto& partition : partitions) {
        ok = ok && writeText(diskDir + "/" + partition.first + "/dev", partition.second + "\n")
            && writeText(diskDir + "/" + partition.first + "/partition", "1\n");
    }
    return ok;
}

// Builds one line of the kernel's mountinfo format: mount id, parent id 28, major:minor, root
// inside the filesystem, mount point, options, the optional "shared:300", the "-" separator, type
// vfat, source and superblock options. For example mountLine(4, "8:17", "/", "/m", "/dev/sdb1")
// gives "4 28 8:17 / /m rw,nosuid,nodev,relatime shared:300 - vfat /dev/sdb1 rw,fmask=0022".
QByteArray mountLine(int id, const QByteArray& number, const QByteArray& root, const QByteArray& point,
                     const QByteArray& source)
{
    return QByteArray::number(id) + " 28 " + number + " " + root + " " + point
        + " rw,nosuid,nodev,relatime shared:300 - vfat " + source + " rw,fmask=0022\n";
}

} // namespace

class TestFlashvol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsMountedVolumesOfTheUsbDevice_data();
    void findsMountedVolumesOfTheUsbDevice();
    void unescapesMountPaths_data();
    void unescapesMountPaths();
    void asksOnceToMountEachUnmountedVolume();
    void fixedRootIsReportedWhileItExists();
    void reportsVolumesOfExtraDevices();

private:
    // Holds the whole test tree and removes it with the test object; m_sys is its "sys" folder,
    // built once in initTestCase and read by every test, while each test writes its own mountinfo
    // file beside it.
    QTemporaryDir m_tree;
    QString m_sys;
};

void TestFlashvol::initTestCase()
{
    QVERIFY(m_tree.isValid());
    m_sys = m_tree.filePath("sys");
    // The logger with one partition, a logger without partitions, another USB stick, and a disk
    // that is not on USB at all.
    QVERIFY(addUsbDisk(m_sys, "1-2", "2e88", "4608", "sdb", "8:16", {{"sdb1", "8:17"}}));
    // The upper-case "2E88" here and the lower-case "2e88" on sdb both have to match 0x2E88, as
    // the expected device list shows.
    QVERIFY(addUsbDisk(m_sys, "1-3", "2E88", "4608", "sdd", "8:48", {}));
    QVERIFY(addUsbDisk(m_sys, "1-4", "0781", "5567", "sdc", "8:32", {{"sdc1", "8:33"}}));
    // vda has a dev number and a device link but no USB ancestor with ids, so no search may report
    // it even while it is mounted at /.
    QVERIFY(writeText(m_sys + "/devices/pci0000:00/0000:00:02.0/virtio1/block/vda/dev", "254:0\n"));
    QVERIFY(symlinkTo("../../../virtio1", m_sys + "/devices/pci0000:00/0000:00:02.0/virtio1/block/vda/device"));
    QVERIFY(symlinkTo("../devices/pci0000:00/0000:00:02.0/virtio1/block/vda", m_sys + "/block/vda"));
}

void TestFlashvol::findsMountedVolumesOfTheUsbDevice_data()
{
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QStringList>("mountPoints");
    QTest::addColumn<QStringList>("unmounted");
    const QByteArray system = mountLine(1, "254:0", "/", "/", "/dev/vda") + mountLine(2, "0:21", "/", "/proc", "proc");
    // sdc1 is mounted but belongs to the other stick, so it must never appear among the logger's
    // mount points.
    const QByteArray stick = mountLine(3, "8:33", "/", "/media/user/STICK", "/dev/sdc1");
    // "\040" is the octal escape mountinfo uses for a space.
    QTest::newRow("partition mounted, path with a space")
        << system + stick + mountLine(4, "8:17", "/", "/media/user/LOG\\040GER", "/dev/sdb1")
        << QStringList{"/media/user/LOG GER"} << QStringList{};
    // The number 0:99 matches no device, so sdd is found only through its source /dev/sdd.
    QTest::newRow("disk without partitions matched by source")
        << system + mountLine(5, "0:99", "/", "/mnt/logger", "/dev/sdd") << QStringList{"/mnt/logger"} << QStringList{};
    // The table lists sdd before sdb1, yet sdb1's mount comes first: results follow the device
    // order, not the table's.
    QTest::newRow("both loggers, in device order")
        << mountLine(5, "8:48", "/", "/mnt/b", "/dev/sdd") + mountLine(4, "8:17", "/", "/mnt/a", "/dev/sdb1")
        << QStringList{"/mnt/a", "/mnt/b"} << QStringList{};
    // The root "/DATA" is a folder inside the filesystem, not its top, so sdb1 still counts as
    // unmounted.
    QTest::newRow("bind mount of a folder does not count")
        << system + mountLine(6, "8:17", "/DATA", "/srv/data", "/dev/sdb1") << QStringList{}
        << QStringList{"sdb1", "sdd"};
    // Only volumes are listed as unmounted: sdb1 and the unpartitioned sdd, never the partitioned
    // disk sdb itself.
    QTest::newRow("nothing mounted") << system + stick << QStringList{} << QStringList{"sdb1", "sdd"};
    QTest::newRow("no mount table") << QByteArray() << QStringList{} << QStringList{"sdb1", "sdd"};
    // "x" and "1 2 3" are too short and " - - -" has no real fields; each is skipped and the valid
    // line after them is still read.
    QTest::newRow("garbage lines skipped")
        << QByteArray("x\n1 2 3\n - - -\n") + mountLine(4, "8:17", "/", "/m", "/dev/sdb1") << QStringList{"/m"}
        << QStringList{};
}

void TestFlashvol::findsMountedVolumesOfTheUsbDevice()
{
    QFETCH(QByteArray, mountInfo);
    QFETCH(QStringList, mountPoints);
    QFETCH(QStringList, unmounted);
    const QString table = m_tree.filePath("mountinfo");
    QVERIFY(writeText(table, mountInfo));
    const FlashvolLinux::Scan found = FlashvolLinux::scan(m_sys, table, 0x2E88, 0x4608);
    QStringList names;
    // Each device becomes name=number, with "+" for a disk that has partitions.
    for (const FlashvolLinux::BlockDevice& device : found.devices)
        names << device.name + "=" + device.number + (device.partitioned ? "+" : "");
    // The device list is the same for every row because it comes from the sysfs tree alone; sdc
    // and vda are never in it.
    QCOMPARE(names, (QStringList{"sdb=8:16+", "sdb1=8:17", "sdd=8:48"}));
    QCOMPARE(found.mountPoints, mountPoints);
    QCOMPARE(found.unmounted, unmounted);

    // Other identifiers find the other stick only; unknown ones nothing.
    QCOMPARE(FlashvolLinux::usbBlockDevices(m_sys, 0x0781, 0x5567).size(), 2);
    QVERIFY(FlashvolLinux::usbBlockDevices(m_sys, 0x2E88, 0x4609).isEmpty());
    // A sys root that does not exist gives an empty list.
    QVERIFY(FlashvolLinux::usbBlockDevices(m_tree.filePath("nothing"), 0x2E88, 0x4608).isEmpty());
}

void TestFlashvol::unescapesMountPaths_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << QByteArray("/media/LOGGER") << "/media/LOGGER";
    QTest::newRow("space") << QByteArray("/media/a\\040b") << "/media/a b";
    QTest::newRow("tab newline backslash") << QByteArray("/m/\\011\\012\\134") << "/m/\t\n\\";
    QTest::newRow("UTF-8 name") << QByteArray("/media/\xE6\x95\xB0\xE6\x8D\xAE") << QString::fromUtf8("/media/数据");
    // "\09x" is not three octal digits and the trailing backslash has none, so both stay as
    // written.
    QTest::newRow("not an escape") << QByteArray("/m/\\09x\\") << "/m/\\09x\\";
}

void TestFlashvol::unescapesMountPaths()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, path);
    QCOMPARE(FlashvolLinux::unescapeMountPath(field), path);
}

void TestFlashvol::asksOnceToMountEachUnmountedVolume()
{
    const QString table = m_tree.filePath("mountinfo-search");
    const QByteArray system = mountLine(1, "254:0", "/", "/", "/dev/vda");
    QVERIFY(writeText(table, system));
    QStringList requests;
    bool canMount = true;
    // The callback records each name asked to be mounted and returns whether the request was made;
    // it captures canMount by reference, so setting it false later changes its answer.
    FlashvolLinux::Search search(m_sys, table, [&](const QString& name) {
        requests << name;
        return canMount;
    });

    // Only mounted volumes wanted: nothing is asked for.
    QVERIFY(search.disks(0x2E88, 0x4608, true).isEmpty());
    QVERIFY(requests.isEmpty());

    // Polling while the requests are pending asks once per volume, not once per scan.
    for (int scan = 0; scan < 3; ++scan)
        QVERIFY(search.disks(0x2E88, 0x4608, false).isEmpty());
    // Three scans, two requests: sdb1 and sdd each stay pending after their first request.
    QCOMPARE(requests, (QStringList{"sdb1", "sdd"}));

    // A request that ended without a mount may be made again; the other is still pending.
    search.mountEnded("sdd");
    QVERIFY(search.disks(0x2E88, 0x4608, false).isEmpty());
    QCOMPARE(requests, (QStringList{"sdb1", "sdd", "sdd"}));

    // Once mounted, the volume is reported and nothing more is asked.
    QVERIFY(writeText(table, system + mountLine(4, "8:17", "/", "/media/user/LOGGER", "/dev/sdb1")));
    QCOMPARE(search.disks(0x2E88, 0x4608, false), QStringList{"/media/user/LOGGER"});
    QCOMPARE(requests.size(), 3);

    // Where the system cannot mount, nothing stays pending: each scan may try again.
    QVERIFY(writeText(table, system));
    canMount = false;
    requests.clear();
    // A new Search starts with nothing pending, and its callback answers false, so no request
    // stays pending and both scans ask for both volumes.
    FlashvolLinux::Search refused(m_sys, table, [&](const QString& name) {
        requests << name;
        return canMount;
    });
    refused.disks(0x2E88, 0x4608, false);
    refused.disks(0x2E88, 0x4608, false);
    QCOMPARE(requests, (QStringList{"sdb1", "sdd", "sdb1", "sdd"}));
}

void TestFlashvol::fixedRootIsReportedWhileItExists()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("volume");
    Flashvol finder;
    finder.setFixedRoot(root);
    // The folder does not exist yet, so this scan finds no fixed root.
    finder.getAllDisk(0x2E88, 0x4608, false);
    QVERIFY(finder.getDisks().isEmpty());
    QVERIFY(QDir().mkpath(root));
    QVERIFY(finder.getDisks().isEmpty()); // answers from the last scan
    finder.getAllDisk(0x2E88, 0x4608, false);
    // Once a scan runs after the folder is made, the root is reported exactly as it was set.
    QCOMPARE(finder.getDisks(), QList<QString>{root});
    QVERIFY(QDir(root).removeRecursively());
    finder.getAllDisk(0x2E88, 0x4608, false);
    QVERIFY(finder.getDisks().isEmpty());
}

void TestFlashvol::reportsVolumesOfExtraDevices()
{
    QTemporaryDir dir;
    ExtraDevice logger;
    logger.serialNumber = QStringLiteral("FLASHVOL-TEST-1");
    logger.volumePath = dir.path();
    // other differs from the logger only in serial and product id 0x1234, noVolume only in serial
    // and an empty volume path; only the logger's path is expected.
    ExtraDevice other = logger;
    other.serialNumber = QStringLiteral("FLASHVOL-TEST-2");
    other.productId = 0x1234;
    ExtraDevice noVolume = logger;
    noVolume.serialNumber = QStringLiteral("FLASHVOL-TEST-3");
    noVolume.volumePath.clear();
    FakeDeviceSource* source = fakeDevices();
    source->plug(logger);
    source->plug(other);
    source->plug(noVolume);

    Flashvol finder;
    finder.getAllDisk(0x2E88, 0x4608, false);
    const QList<QString> disks = finder.getDisks();
    source->unplug(logger.serialNumber);
    finder.getAllDisk(0x2E88, 0x4608, false);
    const QList<QString> afterUnplug = finder.getDisks();
    // The other two are unplugged before the comparisons, since a failing QCOMPARE returns from
    // the function and would leave them plugged into the shared source.
    source->unplug(other.serialNumber);
    source->unplug(noVolume.serialNumber);

    QCOMPARE(disks, QList<QString>{dir.path()});
    // After the logger is unplugged, its path is no longer among the reported volumes.
    QVERIFY(!afterUnplug.contains(dir.path()));
}

QTEST_MAIN(TestFlashvol)
#include "tst_flashvol.moc"
