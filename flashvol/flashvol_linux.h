#pragma once

#include "flashvol_global.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The Linux search: the storage volumes of a USB device, from the kernel's device tree (sysfs) and
// the mount table of this process (mountinfo). Both are taken as paths so that tests can give a
// made-up tree.
namespace FlashvolLinux {

// One block device of the USB device: a whole disk or one of its partitions.
struct FLASHVOL_EXPORT BlockDevice
{
    QString name;      // kernel name, for example "sdb1"
    QString number;    // "major:minor", for example "8:17"
    bool partitioned = false; // a whole disk that has partitions (its volumes are those)
};

struct FLASHVOL_EXPORT Scan
{
    QList<BlockDevice> devices;  // every block device of the USB device
    QStringList mountPoints;     // mounted volumes of those devices, in device order
    QStringList unmounted;       // names of devices that may hold a volume and are not mounted
};

// The block devices under <sysRoot>/block whose device belongs to a USB device with these
// identifiers (found by walking up from the block device to the USB device that has idVendor
// and idProduct), whole disks first, each followed by its partitions.
FLASHVOL_EXPORT QList<BlockDevice> usbBlockDevices(const QString& sysRoot, quint16 vendorId, quint16 productId);

// Mount points of the devices in a mountinfo text, matched by device number or by source
// "/dev/<name>". Only mounts of a file system's root count (not bind mounts of a folder inside).
FLASHVOL_EXPORT QStringList mountPoints(const QByteArray& mountInfo, const QList<BlockDevice>& devices);

// A mountinfo path with its octal escapes ("\040" for a space) turned back into characters.
FLASHVOL_EXPORT QString unescapeMountPath(const QByteArray& field);

// Both steps, reading <mountInfoPath>.
FLASHVOL_EXPORT Scan scan(const QString& sysRoot, const QString& mountInfoPath, quint16 vendorId, quint16 productId);

// The scan plus mounting: unless only mounted volumes are wanted, each volume that is present but
// not mounted is handed to the mount request, at most once per block device until that request
// has ended, so a caller that polls does not pile up requests.
class FLASHVOL_EXPORT Search
{
public:
    // Starts mounting block device <name> ("sdb1") and returns at once; the owner reports the end
    // through mountEnded. False when the system offers no way to mount (nothing was started).
    using MountRequest = std::function<bool(const QString& name)>;

    Search(const QString& sysRoot, const QString& mountInfoPath, MountRequest request);

    // Mount points of the USB device's volumes, empty while none is mounted.
    QStringList disks(quint16 vendorId, quint16 productId, bool mountedOnly);
    // The request for this device has ended, mounted or not: a later scan may ask again.
    void mountEnded(const QString& name);

private:
    QString m_sysRoot;
    QString m_mountInfoPath;
    MountRequest m_request;
    QSet<QString> m_pending;
};

} // namespace FlashvolLinux
