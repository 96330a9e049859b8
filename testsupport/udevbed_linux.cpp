/*
 * Wraps a umockdev test bed: the constructor creates one only when LD_PRELOAD names umockdev, and
 * without it every method does nothing, returns an empty path or returns -1. add() builds a USB
 * device, a CDC-ACM interface under it and a tty under the interface, with the attributes and udev
 * properties the Linux port list reads. plug(), uevent() and unplug() send events for devices
 * built that way.
 */
#include "udevbed.h"

#include <umockdev.h>

#include <QByteArray>

namespace {

QByteArray hex4(quint16 value)
{
    // Lower-case hexadecimal padded to four digits: 0x2E88 gives "2e88", 0x1A gives "001a".
    return QByteArray::number(value, 16).rightJustified(4, '0');
}

} // namespace

UdevBed::UdevBed()
{
    if (qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("umockdev")))
        m_bed = umockdev_testbed_new();
}

UdevBed::~UdevBed()
{
    if (m_bed)
        g_object_unref(m_bed);
}

QString UdevBed::add(const UsbSerialSpec& spec)
{
    if (!m_bed)
        return QString();
    const QByteArray vid = hex4(spec.vendorId), pid = hex4(spec.productId);
    const QByteArray serial = spec.serial.toUtf8(), product = spec.product.toUtf8();
    const QByteArray busName = spec.busName.toUtf8();
    // Unpadded lower-case identifiers: the default spec gives "2e88/4608/100".
    const QByteArray productProp = QByteArray::number(spec.vendorId, 16) + '/' + QByteArray::number(spec.productId, 16)
                                   + "/100";
    gchar* usb = umockdev_testbed_add_device(
        m_bed, "usb", busName.constData(), nullptr,
        // attributes
        "idVendor", vid.constData(), "idProduct", pid.constData(), "serial", serial.constData(), "product",
        product.constData(), nullptr,
        // udev properties
        "DEVTYPE", "usb_device", "PRODUCT", productProp.constData(), "ID_VENDOR_ID", vid.constData(), "ID_MODEL_ID",
        pid.constData(), "ID_SERIAL_SHORT", serial.constData(), "ID_MODEL", product.constData(), nullptr);
    if (!usb)
        return QString();
    const QByteArray ifName = busName + ":1.0";
    gchar* iface = umockdev_testbed_add_device(m_bed, "usb", ifName.constData(), usb, "bInterfaceClass", "02",
                                               nullptr, "DEVTYPE", "usb_interface", "DRIVER", "cdc_acm", nullptr);
    // The serial port list leaves out ttys whose parent has no driver.
    umockdev_testbed_set_attribute_link(m_bed, iface, "driver", "../../../bus/usb/drivers/cdc_acm");
    // Copied here because g_free(usb) releases the string it comes from.
    const QString usbSyspath = QString::fromUtf8(usb);
    // A device description with a node line and no node contents makes the node a pseudo-terminal.
    const QByteArray tty = spec.ttyName.toUtf8();
    // The properties udev's rules give a USB serial tty, as the port list reads them.
    const QByteArray description = "P: " + QByteArray(iface).mid(4) + "/tty/" + tty + "\nN: " + tty
                                   + "\nE: DEVNAME=/dev/" + tty + "\nE: SUBSYSTEM=tty\nE: MAJOR=166\nE: MINOR=0"
                                   + "\nE: ID_BUS=usb\nE: ID_USB_DRIVER=cdc_acm\nE: ID_VENDOR_ID=" + vid
                                   + "\nE: ID_MODEL_ID=" + pid + "\nE: ID_SERIAL_SHORT=" + serial
                                   + "\nE: ID_MODEL=" + QByteArray(product).replace(' ', '_') + "\n\n";
    GError* error = nullptr;
    // A failure only warns: the USB device and interface stay in the tree and their syspath is
    // still returned.
    if (!umockdev_testbed_add_from_string(m_bed, description.constData(), &error)) {
        qWarning("UdevBed::add: %s", error ? error->message : "cannot add the tty");
        g_clear_error(&error);
    }
    g_free(iface);
    g_free(usb);
    return usbSyspath;
}

QString UdevBed::plug(const UsbSerialSpec& spec)
{
    const QString syspath = add(spec);
    // Only the USB device gets the event; its interface and tty are added without one.
    if (!syspath.isEmpty())
        umockdev_testbed_uevent(m_bed, syspath.toUtf8().constData(), "add");
    return syspath;
}

void UdevBed::uevent(const QString& syspath, const char* action)
{
    if (m_bed && !syspath.isEmpty())
        umockdev_testbed_uevent(m_bed, syspath.toUtf8().constData(), action);
}

void UdevBed::unplug(const QString& usbSyspath)
{
    if (!m_bed || usbSyspath.isEmpty())
        return;
    const QByteArray path = usbSyspath.toUtf8();
    // The event goes out while the device is still in the tree; the removal that follows takes its
    // children with it.
    umockdev_testbed_uevent(m_bed, path.constData(), "remove");
    umockdev_testbed_remove_device(m_bed, path.constData());
}

int UdevBed::masterFd(const UsbSerialSpec& spec) const
{
    // devNode gives "/dev/ttyACM0" for the default spec.
    return m_bed ? umockdev_testbed_get_dev_fd(m_bed, devNode(spec).toUtf8().constData()) : -1;
}
