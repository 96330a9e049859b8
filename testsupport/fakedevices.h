#pragma once

#include <extradevices.h>

// A source of extra devices for the tests of the USB layer and above: made-up loggers plugged in
// and out by hand, found by the port list, the registry search, the watcher and the volume finder
// like real ones. fakeDevices() is registered with ExtraDevices on first use.
class FakeDeviceSource : public ExtraDeviceSource
{
public:
    QList<ExtraDevice> devices() const override { return m_devices; }

    // Plugs a device in (or updates one already in), announcing the arrival.
    void plug(const ExtraDevice& device);
    void unplug(const QString& serialNumber);
    void unplugAll();
    void setVolume(const QString& serialNumber, const QString& volumePath);

private:
    QList<ExtraDevice> m_devices;
};

FakeDeviceSource* fakeDevices();
