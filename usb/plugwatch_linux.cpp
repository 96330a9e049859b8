#include "plugwatch.h"

#include "devicepath.h"
#include "extradevices.h"
#include "udev_linux.h"
#include "usblog.h"


#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>

// Linux has no device-change messages: a udev monitor on USB devices (subsystem usb, devtype
// usb_device) read through a socket notifier on the GUI thread, plus the extra device sources.
// Each event becomes a device path in the Windows form, so the same rules decide on both.
struct Plugwatch::Backend
{
    UdevPtr udev;
    UdevMonitorPtr monitor;
    std::unique_ptr<QSocketNotifier> notifier;
    // A removal carries no attributes any more: the path each device had when it came, by syspath.
    QHash<QString, QString> pathBySyspath;
    // Devices whose arrival was reported. One already present when the watch began is not among
    // them: its "add" may still be on its way (it was plugged in as the watch began, and its serial
    // port may not have existed for the owner's own first look), so that one is reported.
    QSet<QString> reported;
    QMetaObject::Connection extraArrived;
    QMetaObject::Connection extraRemoved;

    ~Backend()
    {
        QObject::disconnect(extraArrived);
        QObject::disconnect(extraRemoved);
    }
};

void** Plugwatch::m_handls = nullptr;

Plugwatch::Plugwatch(ushort vid, ushort pid) : QWidget(nullptr), m_vid(vid), m_pid(pid)
{
    resize(0, 0);
    hide();
    registerNotifications();
}

Plugwatch::~Plugwatch()
{
    unregisterNotifications();
}

void Plugwatch::registerNotifications()
{
    m_backend = std::make_unique<Backend>();
    Backend* backend = m_backend.get();

    ExtraDevices* extra = ExtraDevices::instance();
    backend->extraArrived = connect(extra, &ExtraDevices::deviceArrived, this, [this](const ExtraDevice& device) {
        report(true, usbpath::makeDevicePath(device.vendorId, device.productId, device.serialNumber));
    });
    backend->extraRemoved = connect(extra, &ExtraDevices::deviceRemoved, this, [this](const ExtraDevice& device) {
        report(false, usbpath::makeDevicePath(device.vendorId, device.productId, device.serialNumber));
    });

    backend->udev.reset(udev_new());
    if (!backend->udev) {
        qCWarning(lcUsb) << "Plugwatch::registerNotifications" << "udev is not available";
        return;
    }
    // Events come from the udev daemon once its rules have run; without a daemon (a container,
    // a minimal system) straight from the kernel, which still names the device.
    const char* source = QFileInfo::exists(QStringLiteral("/run/udev/control")) ? "udev" : "kernel";
    backend->monitor.reset(udev_monitor_new_from_netlink(backend->udev.get(), source));
    if (!backend->monitor
        || udev_monitor_filter_add_match_subsystem_devtype(backend->monitor.get(), "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(backend->monitor.get()) < 0) {
        qCWarning(lcUsb) << "Plugwatch::registerNotifications" << "cannot monitor USB devices";
        backend->monitor.reset();
        return;
    }

    // Devices already present get their paths now, so that their removal is reported under the
    // same path as an arrival would have been.
    UdevEnumeratePtr enumerate(udev_enumerate_new(backend->udev.get()));
    if (enumerate && udev_enumerate_add_match_subsystem(enumerate.get(), "usb") >= 0
        && udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", "usb_device") >= 0
        && udev_enumerate_scan_devices(enumerate.get()) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
        {
            const char* syspath = udev_list_entry_get_name(entry);
            UdevDevicePtr device(udev_device_new_from_syspath(backend->udev.get(), syspath));
            if (!device)
                continue;
            const QString path = usbpath::devicePathFromUdev(readUdevUsbDevice(device.get(), true));
            if (!path.isEmpty())
                backend->pathBySyspath.insert(QString::fromUtf8(syspath), path);
        }
    }

    const int fd = udev_monitor_get_fd(backend->monitor.get());
    backend->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(backend->notifier.get(), &QSocketNotifier::activated, this, [this]() {
        if (!m_backend || !m_backend->monitor)
            return;
        UdevDevicePtr device(udev_monitor_receive_device(m_backend->monitor.get()));
        if (!device)
            return;
        const QString action = QString::fromUtf8(udev_device_get_action(device.get()));
        const QString syspath = QString::fromUtf8(udev_device_get_syspath(device.get()));
        const char* devtype = udev_device_get_devtype(device.get());
        if (!devtype || qstrcmp(devtype, "usb_device") != 0)
            return;

        if (action == QLatin1String("add")) {
            const QString path = usbpath::devicePathFromUdev(readUdevUsbDevice(device.get(), true));
            if (path.isEmpty()) {
                qCWarning(lcUsb).noquote() << "Plugwatch::deviceAdded" << "no identity for" << syspath;
                return;
            }
            // A repeated "add" (udevadm trigger replays them for present devices) is no arrival.
            if (m_backend->reported.contains(syspath) && m_backend->pathBySyspath.value(syspath) == path) {
                qCDebug(lcUsb).noquote() << "Plugwatch::deviceAdded" << "already present:" << syspath;
                return;
            }
            m_backend->pathBySyspath.insert(syspath, path);
            m_backend->reported.insert(syspath);
            report(true, path);
        } else if (action == QLatin1String("remove")) {
            m_backend->reported.remove(syspath);
            QString path = m_backend->pathBySyspath.take(syspath);
            if (path.isEmpty())
                path = usbpath::devicePathFromUdev(readUdevUsbDevice(device.get(), false));
            if (!path.isEmpty())
                report(false, path);
        }
    });
}

void Plugwatch::unregisterNotifications()
{
    m_backend.reset();
}

bool Plugwatch::nativeEvent(const QByteArray& eventType, void* message, NativeResult* result)
{
    // Device changes do not come as window messages here; leave every event to Qt.
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(result);
    return false;
}
