#pragma once

#include "flashvol_global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace FlashvolLinux
