#include "plugwatch.h"

#include "devicepath.h"
#include "usblog.h"

Q_LOGGING_CATEGORY(lcUsb, "logdesk.usb")

namespace {
#if defined(PLUGWATCH_PRIVATE_COPY)
// The copy inside the port finder accepts the alternate pair as the port finder does.
constexpr bool kAcceptAlternate = true;
#else
constexpr bool kAcceptAlternate = false;
#endif
} // namespace

bool Plugwatch::getVPID(const QString& path, ushort* vid, ushort* pid)
{
    quint16 v = 0;
    quint16 p = 0;
    if (!usbpath::parseDevicePath(path, &v, &p))
        return false;
    *vid = v;
    *pid = p;
    return true;
}

bool Plugwatch::report(bool arrived, const QString& path)
{
    ushort vid = 0;
    ushort pid = 0;
    if (!getVPID(path, &vid, &pid))
        return false;
    if (!usbpath::identifiersMatch(vid, pid, m_vid, m_pid, kAcceptAlternate))
        return false;

    qCDebug(lcUsb).noquote() << (arrived ? "Plugwatch::arrival" : "Plugwatch::removed") << path;
#if defined(PLUGWATCH_PRIVATE_COPY)
    if (arrived)
        emit arrival(path);
    else
        emit removed(path);
#else
    if (arrived)
        emit arrival();
    else
        emit removed();
#endif
    return true;
}

#if !defined(PLUGWATCH_PRIVATE_COPY)
void Plugwatch::RegisterDeviceChange()
{
    // Never two registrations at once: their notifications would both arrive.
    unregisterNotifications();
    registerNotifications();
}

void Plugwatch::UnregisterDeviceChange()
{
    unregisterNotifications();
}
#endif
