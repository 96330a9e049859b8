#pragma once

#include "plugwatch_global.h"

#include <QString>
#include <QWidget>

#include <memory>

// The plugwatch library exports this class. The plugport library compiles its own private copy
// (PLUGWATCH_PRIVATE_COPY), which reports the device path and also accepts the alternate
// identifier pair; that copy is not exported.
#if defined(PLUGWATCH_PRIVATE_COPY)
#  define PLUGWATCH_CLASS_EXPORT
#else
#  define PLUGWATCH_CLASS_EXPORT PLUGWATCH_EXPORT
#endif

// A hidden, parentless widget that tells its owner when a USB device with its vendor and
// product identifiers is plugged in or pulled out. On Windows it receives the system's
// device-change notifications for the USB device class; on Linux it reads a udev monitor and the
// simulated loggers. Either way every notification is a device path of the form
// \\?\USB#VID_2E88&PID_4608#<serial>#{a5dcbf10-6530-11d2-901f-00c04fb951ed}, matched by the same
// rules. Create it on the GUI thread.
class PLUGWATCH_CLASS_EXPORT Plugwatch : public QWidget
{
    Q_OBJECT
public:
    Plugwatch(ushort vid, ushort pid);
    ~Plugwatch() override;

#if !defined(PLUGWATCH_PRIVATE_COPY)
    // Registers for notifications again, releasing a registration already held.
    void RegisterDeviceChange();
    // Releases the registration, if any.
    void UnregisterDeviceChange();
#endif

signals:
#if defined(PLUGWATCH_PRIVATE_COPY)
    void removed(QString devInfo);
    void arrival(QString devInfo);
#else
    void removed();
    void arrival();
#endif

protected:
    // The result's type of the native event hook: long on Qt 5, qintptr on Qt 6.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    using NativeResult = qintptr;
#else
    using NativeResult = long;
#endif
    bool nativeEvent(const QByteArray& eventType, void* message, NativeResult* result) override;

private:
    static bool getVPID(const QString& path, ushort* vid, ushort* pid);
    // Applies the identifier test to a device path and emits arrival or removed; true if it did.
    bool report(bool arrived, const QString& path);

    void registerNotifications();
    void unregisterNotifications();

    ushort m_vid;
    ushort m_pid;

    // Windows: the handle of the last registration made by any watcher of this library copy
    // (an array of one HDEVNOTIFY, allocated once and never freed).
    static void** m_handls;

    // Linux: the udev monitor and what it has seen.
    struct Backend;
    std::unique_ptr<Backend> m_backend;
};
