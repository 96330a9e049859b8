#pragma once

#include "extradevices_global.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

// A USB logger that a source other than the system reports: its USB identity, the serial device
// that speaks its protocol and the root of its storage volume.
struct ExtraDevice
{
    QString serialNumber;          // USB serial number; also the key of the device in its source
    quint16 vendorId = 0x2E88;
    quint16 productId = 0x4608;
    QString product;               // USB product name
    QString manufacturer;
    QString ttyPath;               // the serial device that opens it, for example /dev/pts/4
    QString volumePath;            // root of its storage volume; empty while the volume is absent
};

// A source of USB devices besides the system's own, for example the simulated loggers of a
// demonstration. It lists what is plugged in and announces every change with the device as it
// stands (a removal with the device as it was).
class EXTRADEVICES_EXPORT ExtraDeviceSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ExtraDevice> devices() const = 0;

signals:
    void deviceArrived(const ExtraDevice& device);
    void deviceRemoved(const ExtraDevice& device);
    void volumeChanged(const ExtraDevice& device);
};

// The extra sources the platform backends consult next to the real system: the port list, the
// device registry search, the device-change watcher and the volume finder. A source registered
// here is found exactly like real hardware by all the code above the backends.
class EXTRADEVICES_EXPORT ExtraDevices : public QObject
{
    Q_OBJECT
public:
    static ExtraDevices* instance();

    // Registers a source (not owned; it leaves by itself when destroyed). Its devices already
    // plugged in are announced as arrivals.
    void addSource(ExtraDeviceSource* source);
    // Unregisters a source; its devices are announced as removals.
    void removeSource(ExtraDeviceSource* source);

    // The devices of every source, sources in the order they were added.
    QList<ExtraDevice> devices() const;

signals:
    void deviceArrived(const ExtraDevice& device);
    void deviceRemoved(const ExtraDevice& device);
    void volumeChanged(const ExtraDevice& device);

private:
    explicit ExtraDevices(QObject* parent = nullptr);
    QList<QPointer<ExtraDeviceSource>> m_sources;
};

Q_DECLARE_METATYPE(ExtraDevice)
