// Linux: a USB storage volume is a block device under /sys/block whose device sits below the USB
// device in the kernel's device tree; where it is mounted is in /proc/self/mountinfo. A volume
// that is there but not mounted can be mounted through UDisks2 on the system bus, as a desktop's
// file manager would.
#include "flashvol_linux.h"
#include "flashvol_p.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace FlashvolLinux {

namespace {

QByteArray readAttribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(256).trimmed();
}

bool hexEquals(const QByteArray& text, quint16 value)
{
    bool ok = false;
    const uint parsed = text.toUInt(&ok, 16);
    return ok && parsed == value;
}

// Walks up from the block device's device to the first USB device (the level that carries
// idVendor and idProduct; its interfaces and the SCSI levels below do not).
bool belongsToUsbDevice(const QString& devicePath, const QString& sysRoot, quint16 vendorId, quint16 productId)
{
    QString dir = QFileInfo(devicePath).canonicalFilePath();
    if (dir.isEmpty())
        return false;
    const QString stop = QFileInfo(sysRoot).canonicalFilePath();
    while (dir.length() > 1 && dir != stop) {
        const QByteArray vendor = readAttribute(dir + QLatin1String("/idVendor"));
        if (!vendor.isEmpty())
            return hexEquals(vendor, vendorId) && hexEquals(readAttribute(dir + QLatin1String("/idProduct")), productId);
        dir = QFileInfo(dir).path();
    }
    return false;
}

} // namespace

QList<BlockDevice> usbBlockDevices(const QString& sysRoot, quint16 vendorId, quint16 productId)
{
    QList<BlockDevice> devices;
    const QDir block(sysRoot + QLatin1String("/block"));
    const QStringList disks = block.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& disk : disks) {
        const QString diskDir = block.filePath(disk);
        if (!belongsToUsbDevice(diskDir + QLatin1String("/device"), sysRoot, vendorId, productId))
            continue;
        BlockDevice whole;
        whole.name = disk;
        whole.number = QString::fromLatin1(readAttribute(diskDir + QLatin1String("/dev")));
        QList<BlockDevice> partitions;
        const QStringList children = QDir(diskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& child : children) {
            const QString childDir = diskDir + QLatin1Char('/') + child;
            if (!QFileInfo::exists(childDir + QLatin1String("/partition")))
                continue;
            BlockDevice partition;
            partition.name = child;
            partition.number = QString::fromLatin1(readAttribute(childDir + QLatin1String("/dev")));
            partitions.append(partition);
        }
        whole.partitioned = !partitions.isEmpty();
        devices.append(whole);
        devices.append(partitions);
    }
    return devices;
}

QString unescapeMountPath(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                bytes.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        bytes.append(c);
    }
    return QFile::decodeName(bytes);
}

QStringList mountPoints(const QByteArray& mountInfo, const QList<BlockDevice>& devices)
{
    struct Mount
    {
        QByteArray number;
        QByteArray source;
        QString point;
    };
    // Fields: id parent major:minor root mount-point options [optional...] - type source options
    QList<Mount> mounts;
    const QList<QByteArray> lines = mountInfo.split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const int separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 6 || separator + 2 >= fields.size())
            continue;
        if (fields.at(3) != "/")
            continue;
        mounts.append({fields.at(2), fields.at(separator + 2), unescapeMountPath(fields.at(4))});
    }

    QStringList points;
    for (const BlockDevice& device : devices) {
        const QByteArray number = device.number.toLatin1();
        const QByteArray source = "/dev/" + device.name.toLatin1();
        for (const Mount& mount : qAsConst(mounts)) {
            if ((!number.isEmpty() && mount.number == number) || unescapeMountPath(mount.source) == QString::fromLatin1(source)) {
                if (!points.contains(mount.point))
                    points.append(mount.point);
                break;
            }
        }
    }
    return points;
}

Scan scan(const QString& sysRoot, const QString& mountInfoPath, quint16 vendorId, quint16 productId)
{
    Scan result;
    result.devices = usbBlockDevices(sysRoot, vendorId, productId);
    if (result.devices.isEmpty())
        return result;
    QFile mountInfo(mountInfoPath);
    QByteArray table;
    if (mountInfo.open(QIODevice::ReadOnly))
        table = mountInfo.readAll(); // a proc file has no size: read to the end
    else
        qCDebug(lcFlashvol).noquote() << "FlashvolLinux::scan" << mountInfoPath << mountInfo.errorString();
    result.mountPoints = mountPoints(table, result.devices);
    if (result.mountPoints.isEmpty()) {
        // The volumes are the partitions, or the whole disk where it has none.
        for (const BlockDevice& device : qAsConst(result.devices)) {
            if (!device.partitioned)
                result.unmounted.append(device.name);
        }
    }
    return result;
}

Search::Search(const QString& sysRoot, const QString& mountInfoPath, MountRequest request)
    : m_sysRoot(sysRoot)
    , m_mountInfoPath(mountInfoPath)
    , m_request(std::move(request))
{
}

QStringList Search::disks(quint16 vendorId, quint16 productId, bool mountedOnly)
{
    const Scan found = scan(m_sysRoot, m_mountInfoPath, vendorId, productId);
    if (!found.mountPoints.isEmpty())
        return found.mountPoints;
    if (found.devices.isEmpty()) {
        qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "no block device of the USB device";
        return {};
    }
    if (found.unmounted.isEmpty()) {
        qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "no volume on the USB device";
        return {};
    }
    qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "volume not mounted:" << found.unmounted.join(QLatin1Char(' '));
    if (mountedOnly)
        return {};
    for (const QString& name : found.unmounted) {
        if (m_pending.contains(name))
            continue;
        if (m_request(name))
            m_pending.insert(name);
    }
    return {};
}

void Search::mountEnded(const QString& name)
{
    m_pending.remove(name);
}

} // namespace FlashvolLinux

namespace {

const QString kUdisksService = QStringLiteral("org.freedesktop.UDisks2");
const QString kUdisksBlockPath = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
const QString kUdisksFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
// Mounting a small FAT volume takes well under a second; a stuck daemon must not leave the device
// marked as being mounted for ever.
constexpr int kMountTimeoutMs = 10000;

// UDisks2 names its objects after the device, every character outside [A-Za-z0-9] written as _xx
// in hexadecimal ("dm-0" is dm_2d0).
QString udisksObjectName(const QString& name)
{
    QString escaped;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            escaped += c;
        else
            escaped += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return escaped;
}

// The usual failures in plain words; the error's own name and message follow in the log.
QString mountFailure(const QDBusError& error)
{
    const QString name = error.name();
    if (name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")))
        return QStringLiteral("not authorised");
    if (name == QLatin1String("org.freedesktop.UDisks2.Error.AlreadyMounted"))
        return QStringLiteral("already mounted");
    switch (error.type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return QStringLiteral("no answer from UDisks2");
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return QStringLiteral("UDisks2 has no file system on the device (yet)");
    default:
        return QStringLiteral("refused");
    }
}

bool udisksMissing(const QDBusError& error)
{
    return error.type() == QDBusError::ServiceUnknown
        || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// Mounts through UDisks2 on the system bus, as a desktop's file manager would. The calls are
// asynchronous: their watchers are children of the finder, and the outcome only goes to the log
// and frees the device for another attempt; the finder's next scan sees the mount itself.
class LinuxBackend : public FlashvolBackend
{
public:
    explicit LinuxBackend(QObject* finder)
        : FlashvolBackend(finder)
        , m_finder(finder)
        , m_search(QStringLiteral("/sys"), QStringLiteral("/proc/self/mountinfo"),
                   [this](const QString& name) { return requestMount(name); })
    {
    }

    QList<QString> disks(quint16 vendorId, quint16 productId, bool mountedOnly) override
    {
        return m_search.disks(vendorId, productId, mountedOnly);
    }

private:
    bool requestMount(const QString& name);
    void mountFinished(const QString& name, QDBusPendingCallWatcher* watcher);
    void giveUp(const QString& reason);

    QObject* m_finder;
    FlashvolLinux::Search m_search;
    bool m_unavailable = false; // no system bus or no UDisks2: said once, not asked again
};

bool LinuxBackend::requestMount(const QString& name)
{
    if (m_unavailable)
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        giveUp(QStringLiteral("no system D-Bus"));
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kUdisksService, kUdisksBlockPath + udisksObjectName(name),
                                                       kUdisksFilesystem, QStringLiteral("Mount"));
    call << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kMountTimeoutMs), m_finder);
    // Connected with this backend as context: the finder deletes it before the watchers.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name](QDBusPendingCallWatcher* done) { mountFinished(name, done); });
    qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "asked UDisks2 to mount" << name;
    return true;
}

void LinuxBackend::mountFinished(const QString& name, QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    m_search.mountEnded(name);
    const QDBusPendingReply<QString> reply = *watcher;
    if (!reply.isError()) {
        qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "mounted" << name << "on" << reply.value();
        return;
    }
    const QDBusError error = reply.error();
    if (udisksMissing(error)) {
        giveUp(QStringLiteral("no UDisks2 on the system bus"));
        return;
    }
    qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "mounting" << name << "failed:" << mountFailure(error)
                                  << "(" + error.name() + ": " + error.message() + ")";
}

void LinuxBackend::giveUp(const QString& reason)
{
    if (m_unavailable)
        return;
    m_unavailable = true;
    qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "volumes are not mounted here:" << reason;
}

} // namespace

FlashvolBackend* createFlashvolBackend(QObject* finder)
{
    return new LinuxBackend(finder);
}
