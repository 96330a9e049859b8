#include "udevpath.h"

#include "devicepath.h"

#include <QStringList>

namespace usbpath {

namespace {

// A udev hexadecimal identifier ("2e88", "0x2e88" never occurs); 0 when it is not one.
quint16 parseHexId(const QString& text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 16);
    return ok && value <= 0xFFFF ? quint16(value) : 0;
}

QString value(const QMap<QString, QString>& map, const char* key)
{
    return map.value(QLatin1String(key)).trimmed();
}

} // namespace

UsbIdentity usbIdentityFromUdev(const UdevUsbDevice& device)
{
    UsbIdentity identity;

    identity.vendorId = parseHexId(value(device.attributes, "idVendor"));
    identity.productId = parseHexId(value(device.attributes, "idProduct"));
    if (identity.vendorId == 0 || identity.productId == 0) {
        identity.vendorId = parseHexId(value(device.properties, "ID_VENDOR_ID"));
        identity.productId = parseHexId(value(device.properties, "ID_MODEL_ID"));
    }
    if (identity.vendorId == 0 || identity.productId == 0) {
        // PRODUCT is "vendor/product/bcdDevice" in hexadecimal without leading zeros, and is
        // still present in a removal.
        const QStringList product = value(device.properties, "PRODUCT").split(QLatin1Char('/'));
        if (product.size() >= 2) {
            identity.vendorId = parseHexId(product.at(0));
            identity.productId = parseHexId(product.at(1));
        }
    }

    identity.serial = value(device.attributes, "serial");
    if (identity.serial.isEmpty())
        identity.serial = value(device.properties, "ID_SERIAL_SHORT");
    if (identity.serial.isEmpty()) {
        // Without a serial number the device's place on the bus names it for as long as it is in.
        identity.serial = value(device.properties, "DEVPATH").section(QLatin1Char('/'), -1);
    }

    identity.product = value(device.attributes, "product");
    if (identity.product.isEmpty())
        identity.product = value(device.properties, "ID_MODEL").replace(QLatin1Char('_'), QLatin1Char(' '));
    return identity;
}

QString devicePathFromUdev(const UdevUsbDevice& device)
{
    const UsbIdentity identity = usbIdentityFromUdev(device);
    if (!identity.isValid())
        return QString();
    return makeDevicePath(identity.vendorId, identity.productId, identity.serial);
}

} // namespace usbpath
