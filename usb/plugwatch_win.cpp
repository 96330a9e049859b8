/*
 * Windows side of Plugwatch. The hidden widget's native window registers for device-interface
 * notifications of the USB device interface class. WM_DEVICECHANGE arrival and removal-complete
 * messages are turned into device paths for report(). The registration handle lives in the static
 * slot m_handls, which each registration overwrites and unregistration clears.
 */
#include "plugwatch.h"

#include <windows.h>
#include <dbt.h>

namespace {

// GUID_DEVINTERFACE_USB_DEVICE, {A5DCBF10-6530-11D2-901F-00C04FB951ED}
const GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) == 32, "notification filter layout");

} // namespace

// Empty here; it is defined so the std::unique_ptr<Backend> member has a complete type to destroy.
struct Plugwatch::Backend
{
};

// Shared by every watcher of this library copy: the handle of the latest registration.
void** Plugwatch::m_handls = new void*[1]{nullptr};

// Sized to nothing and hidden: the widget exists only for its native window, which receives the
// notifications.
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
    DEV_BROADCAST_DEVICEINTERFACE_W filter;
    ZeroMemory(&filter, sizeof(filter));
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_reserved = 0;
    filter.dbcc_classguid = kUsbDeviceInterface;

    // Asking for the window handle creates the native window. A failed registration stores a
    // null handle and the watcher stays silent.
    const HWND window = reinterpret_cast<HWND>(winId());
    m_handls[0] = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void Plugwatch::unregisterNotifications()
{
    // Skipped when nothing is held, including after a failed registration. Clearing the slot makes
    // repeated calls harmless, since RegisterDeviceChange and the destructor may both call this.
    if (m_handls[0]) {
        UnregisterDeviceNotification(static_cast<HDEVNOTIFY>(m_handls[0]));
        m_handls[0] = nullptr;
    }
}

bool Plugwatch::nativeEvent(const QByteArray& eventType, void* message, NativeResult* result)
{
    Q_UNUSED(result);
    // Only native Windows messages can carry WM_DEVICECHANGE; every other event type is left to
    // Qt.
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (!msg || msg->message != WM_DEVICECHANGE)
        return false;
    // Other device events, such as removal queries, are left to Qt.
    if (msg->wParam != DBT_DEVICEARRIVAL && msg->wParam != DBT_DEVICEREMOVECOMPLETE)
        return false;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(msg->lParam);
    // Only interface broadcasts have the layout cast to below; other broadcast types are left
    // unhandled.
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
        return false;
    const auto* deviceInterface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
    const QString path = QString::fromWCharArray(deviceInterface->dbcc_name);
    // Returning report's result consumes only messages for the watched pair; all others continue
    // through Qt.
    return report(msg->wParam == DBT_DEVICEARRIVAL, path);
}
