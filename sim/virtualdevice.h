#pragma once

#include "logsim_global.h"

#include <extradevices.h>

#include <QList>
#include <QString>

// The simulated loggers plugged into this process, as one source of extra devices. It registers
// itself with ExtraDevices when first used, so the port list, the device registry search, the
// arrival and removal notices and the volume finder see every simulated logger plugged in here.
// SimulatedLogger::plugIn() and unplug() keep it up to date; nothing else needs to call it.
class LOGSIM_EXPORT VirtualDeviceSource : public ExtraDeviceSource
{
    Q_OBJECT
public:
    static VirtualDeviceSource* instance();

    // The plugged-in devices, in the order they were plugged in.
    QList<ExtraDevice> devices() const override;
    bool contains(const QString& serialNumber) const;

    // Plugs a device in (or updates one already in), announcing the arrival.
    void plug(const ExtraDevice& device);
    // Pulls a device out, announcing the removal.
    void unplug(const QString& serialNumber);
    // The volume of a plugged-in device appears (a path) or goes away (empty).
    void setVolume(const QString& serialNumber, const QString& volumePath);

private:
    explicit VirtualDeviceSource(QObject* parent = nullptr);
    QList<ExtraDevice> m_devices;
};
