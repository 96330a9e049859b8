/*
 * Supplies Plugport's Linux side. udev tells which tty belongs to a USB device with given
 * identifiers, and ExtraDevices adds simulated loggers that only have a pseudo-terminal path.
 * getUSBInfo lists every match of one exact pair. findRegistryEntry resolves a single port name
 * against the own pair and then the alternate pair. platformPorts exposes the simulated loggers to
 * loggerPorts. Each entry gets an upper-cased friendly name and an instance identifier built from
 * vendor, product and serial, which isOpenDevice later compares on removal.
 */
#include "plugport.h"

#include "devicepath.h"
#include "extradevices.h"
#include "udev_linux.h"
#include "usblog.h"

#include <portinfo.h>

#include <QPair>

// The device registry on Linux: tty devices (ttyACM*, ttyUSB*) whose USB parent device carries
// the identifiers, and the devices of the extra sources (simulated loggers). Ports are named by the kernel (ttyACM0); a
// simulated logger by its pseudo-terminal (pts/4).

namespace {

// Example: product "Data Logger" on ttyACM0 gives DATA LOGGER (TTYACM0); an empty product gives
// USB SERIAL DEVICE (TTYACM0).
QString friendlyName(const QString& product, const QString& portName)
{
    const QString name = product.isEmpty() ? QStringLiteral("USB Serial Device") : product;
    return QStringLiteral("%1 (%2)").arg(name, portName).toUpper();
}

} // namespace

QList<SerialPortDescription> Plugport::platformPorts() const
{
    QList<SerialPortDescription> ports;
    const QList<ExtraDevice> devices = ExtraDevices::instance()->devices();
    for (const ExtraDevice& device : devices) {
        // A simulated logger without a tty path cannot be opened and is skipped. The identity test
        // is the same as for system ports, alternate pair included.
        if (device.ttyPath.isEmpty() || !matchesIdentity(device.vendorId, device.productId))
            continue;
        SerialPortDescription description;
        description.portName = usbpath::portNameFromLocation(device.ttyPath);
        // Because systemLocation is the tty path itself, openChecked opens this description by
        // path rather than through a QSerialPortInfo.
        description.systemLocation = device.ttyPath;
        description.description = device.product;
        description.manufacturer = device.manufacturer;
        description.serialNumber = device.serialNumber;
        description.vendorId = device.vendorId;
        description.productId = device.productId;
        // Set because vendorId and productId are filled in from the device.
        description.hasIdentifiers = true;
        ports.append(description);
    }
    return ports;
}

// Matches only the exact pair given, never the alternate. A failed udev enumeration still leaves
// the simulated loggers to be listed.
QList<PlugportInfo> Plugport::getUSBInfo(ushort vid, ushort pid)
{
    QList<PlugportInfo> result;

    UdevPtr udev(udev_new());
    UdevEnumeratePtr enumerate(udev ? udev_enumerate_new(udev.get()) : nullptr);
    if (enumerate && udev_enumerate_add_match_subsystem(enumerate.get(), "tty") >= 0
        && udev_enumerate_scan_devices(enumerate.get()) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
        {
            UdevDevicePtr tty(udev_device_new_from_syspath(udev.get(), udev_list_entry_get_name(entry)));
            if (!tty)
                continue;
            // Owned by the tty device.
            udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_device");
            // A tty with no USB device above it cannot belong to a logger.
            if (!usb)
                continue;
            const usbpath::UsbIdentity identity = usbpath::usbIdentityFromUdev(readUdevUsbDevice(usb, true));
            // Ports whose USB parent has an invalid identity or another pair are dropped.
            if (!identity.isValid() || identity.vendorId != vid || identity.productId != pid)
                continue;
            // The kernel's sysname, for example ttyACM0, is the port name callers compare against.
            const QString portName = QString::fromUtf8(udev_device_get_sysname(tty.get()));
            if (portName.isEmpty())
                continue;
            result.append(PlugportInfo(portName, friendlyName(identity.product, portName),
                                       usbpath::makeInstanceId(identity.vendorId, identity.productId,
                                                               identity.serial)));
        }
    } else {
        qCDebug(lcUsb) << "Plugport::getUSBInfo" << "cannot enumerate serial devices";
    }

    const QList<ExtraDevice> devices = ExtraDevices::instance()->devices();
    for (const ExtraDevice& device : devices) {
        // Simulated loggers are matched by exact pair too, with the port name derived from the tty
        // path just as platformPorts derives it.
        if (device.ttyPath.isEmpty() || device.vendorId != vid || device.productId != pid)
            continue;
        const QString portName = usbpath::portNameFromLocation(device.ttyPath);
        result.append(PlugportInfo(portName, friendlyName(device.product, portName),
                                   usbpath::makeInstanceId(device.vendorId, device.productId, device.serialNumber)));
    }
    return result;
}

bool Plugport::findRegistryEntry(const QString& portName, PlugportInfo* entry)
{
    // The one tty device of that name, asked of udev directly: enumerating every tty of the
    // system (a hundred on many machines) costs tens of milliseconds per identity.
    const QPair<ushort, ushort> identities[] = {{m_vid, m_pid}, {kAltVendorId, kAltProductId}};
    usbpath::UsbIdentity identity;
    UdevPtr udev(udev_new());
    const QByteArray sysname = portName.toUtf8();
    // A name with a slash, such as the pseudo-terminal name pts/4, is not asked of udev and can
    // only match a simulated logger.
    if (udev && !sysname.isEmpty() && !sysname.contains('/')) {
        UdevDevicePtr tty(udev_device_new_from_subsystem_sysname(udev.get(), "tty", sysname.constData()));
        // Owned by the tty device.
        udev_device* usb = tty ? udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_device") : nullptr;
        // Read once here and then tested against each pair in the loop below.
        if (usb)
            identity = usbpath::usbIdentityFromUdev(readUdevUsbDevice(usb, true));
    }
    // Fetched once outside the loop, so both pairs see the same list of simulated loggers.
    const QList<ExtraDevice> devices = ExtraDevices::instance()->devices();
    for (const auto& wanted : identities) {
        if (identity.isValid() && identity.vendorId == wanted.first && identity.productId == wanted.second) {
            *entry = PlugportInfo(portName, friendlyName(identity.product, portName),
                                  usbpath::makeInstanceId(identity.vendorId, identity.productId, identity.serial));
            return true;
        }
        for (const ExtraDevice& device : devices) {
            // The name comparison uses the same derivation from the tty path as platformPorts and
            // open(path), so the names agree.
            if (device.ttyPath.isEmpty() || device.vendorId != wanted.first || device.productId != wanted.second
                || usbpath::portNameFromLocation(device.ttyPath) != portName)
                continue;
            *entry = PlugportInfo(portName, friendlyName(device.product, portName),
                                  usbpath::makeInstanceId(device.vendorId, device.productId, device.serialNumber));
            return true;
        }
    }
    // Neither pair matched: openChecked refuses the port, and open(path) keeps a default entry.
    return false;
}

bool Plugport::isOpenDevice(const QString& devInfo) const
{
    // udev names the removed device exactly, so only the open logger itself closes the port.
    return usbpath::removalMatchesDevice(devInfo, m_info.instanceId);
}
