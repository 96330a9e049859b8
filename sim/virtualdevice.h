#pragma once

#include "virtualdevice_global.h"

#include <QList>
#include <QObject>
#include <QString>

// A simulated USB logger as the platform layer sees it: its USB identity, the serial device that
// speaks its protocol and the root of its storage volume.
struct VirtualDevice
{
    QString serialNumber;          // USB serial number; also the key of the device
    quint16 vendorId = 0x2E88;
    quint16 productId = 0x4608;
    QString product;               // USB product name
    QString manufacturer;
    QString ttyPath;               // the serial device that opens it, for example /dev/pts/4
    QString volumePath;            // root of its storage volume; empty while the volume is absent
};

// The in-process registry of simulated loggers. The platform backends (port list, device
// registry search, device-change watcher, volume finder) consult it next to the real system, so
// a simulated logger is found exactly like a real one by all the code above them.
class VIRTUALDEVICE_EXPORT VirtualDeviceSource : public QObject
{
    Q_OBJECT
public:
    static VirtualDeviceSource* instance();

    // The plugged-in devices, in the order they were plugged in.
    QList<VirtualDevice> devices() const;
    bool contains(const QString& serialNumber) const;

    // Plugs a device in (or updates one already in), announcing the arrival.
    void plug(const VirtualDevice& device);
    // Pulls a device out, announcing the removal.
    void unplug(const QString& serialNumber);
    // The volume of a plugged-in device appears (a path) or goes away (empty).
    void setVolume(const QString& serialNumber, const QString& volumePath);

signals:
    void deviceArrived(const VirtualDevice& device);
    void deviceRemoved(const VirtualDevice& device);
    void volumeChanged(const VirtualDevice& device);

private:
    explicit VirtualDeviceSource(QObject* parent = nullptr);
    QList<VirtualDevice> m_devices;
};

Q_DECLARE_METATYPE(VirtualDevice)
