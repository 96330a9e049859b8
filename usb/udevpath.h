#pragma once

#include <QMap>
#include <QString>

// Turns what udev tells about a USB device into the device path and instance identifier forms
// of devicepath.h. Pure functions over recorded text, so they run and are tested anywhere.
namespace usbpath {

// One USB device (subsystem usb, devtype usb_device) as udev describes it.
struct UdevUsbDevice
{
    QMap<QString, QString> properties; // DEVPATH, PRODUCT ("2e88/4608/100"), ID_VENDOR_ID, ID_MODEL_ID,
                                       // ID_SERIAL_SHORT, ID_MODEL, ...
    QMap<QString, QString> attributes; // idVendor, idProduct, serial, product; empty once it is gone
};

struct UsbIdentity
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serial;  // the serial number, or the device's kernel name ("1-1.2") when it has none
    QString product; // product name, may be empty

    bool isValid() const { return vendorId != 0 && productId != 0 && !serial.isEmpty(); }
};

// Identifiers from idVendor/idProduct, else ID_VENDOR_ID/ID_MODEL_ID, else PRODUCT; the serial
// number from the serial attribute, else ID_SERIAL_SHORT, else the last part of DEVPATH.
UsbIdentity usbIdentityFromUdev(const UdevUsbDevice& device);

// The device path of a udev USB device, empty when its identity is incomplete.
QString devicePathFromUdev(const UdevUsbDevice& device);

} // namespace usbpath
