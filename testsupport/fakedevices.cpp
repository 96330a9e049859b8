/*
 * Holds devices that tests plug in and pull out by hand, emitting the ExtraDeviceSource signals
 * for each change. fakeDevices() makes one shared instance on its first call and registers it with
 * ExtraDevices. plug replaces a same-serial entry in place, and unplug removes the first match.
 * unplugAll drains the list through unplug so that each removal is announced, and setVolume
 * signals only when a path differs.
 */
#include "fakedevices.h"

void FakeDeviceSource::plug(const ExtraDevice& device)
{
    for (ExtraDevice& d : m_devices) {
        if (d.serialNumber == device.serialNumber) {
            d = device;
            emit deviceArrived(device);
            return;
        }
    }
    m_devices.append(device);
    emit deviceArrived(device);
}

void FakeDeviceSource::unplug(const QString& serialNumber)
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).serialNumber == serialNumber) {
            const ExtraDevice gone = m_devices.takeAt(i);
            emit deviceRemoved(gone);
            return;
        }
    }
}

void FakeDeviceSource::unplugAll()
{
    // Each unplug takes the first entry out, so the list shrinks every pass and the loop ends.
    while (!m_devices.isEmpty())
        unplug(m_devices.first().serialNumber);
}

void FakeDeviceSource::setVolume(const QString& serialNumber, const QString& volumePath)
{
    for (ExtraDevice& d : m_devices) {
        if (d.serialNumber == serialNumber && d.volumePath != volumePath) {
            d.volumePath = volumePath;
            emit volumeChanged(d);
        }
    }
}

FakeDeviceSource* fakeDevices()
{
    static FakeDeviceSource* source = [] {
        auto* created = new FakeDeviceSource;
        ExtraDevices::instance()->addSource(created);
        return created;
    }();
    return source;
}
