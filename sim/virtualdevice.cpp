/*
 * Keeps the list of simulated devices that are plugged in and announces each change through the
 * ExtraDeviceSource signals. The single instance is made on the first call to instance() and
 * registered with ExtraDevices at that moment, so the registry sees every later change. plug
 * replaces an entry with the same serial number in place and announces it again. unplug removes
 * the match, and setVolume emits a signal only when the path differs. Both ignore unknown serial
 * numbers.
 */
#include "virtualdevice.h"

VirtualDeviceSource::VirtualDeviceSource(QObject* parent) : ExtraDeviceSource(parent)
{
}

VirtualDeviceSource* VirtualDeviceSource::instance()
{
    // Lives for the whole process; simulated loggers plug in and out of it.
    static VirtualDeviceSource* source = [] {
        auto* created = new VirtualDeviceSource;
        ExtraDevices::instance()->addSource(created);
        return created;
    }();
    return source;
}

QList<ExtraDevice> VirtualDeviceSource::devices() const
{
    return m_devices;
}

bool VirtualDeviceSource::contains(const QString& serialNumber) const
{
    for (const ExtraDevice& d : m_devices)
        if (d.serialNumber == serialNumber)
            return true;
    return false;
}

void VirtualDeviceSource::plug(const ExtraDevice& device)
{
    for (ExtraDevice& d : m_devices) {
        if (d.serialNumber == device.serialNumber) {
            // Replacing in place keeps the device's original position in the list.
            d = device;
            emit deviceArrived(device);
            return;
        }
    }
    m_devices.append(device);
    emit deviceArrived(device);
}

void VirtualDeviceSource::unplug(const QString& serialNumber)
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).serialNumber == serialNumber) {
            const ExtraDevice gone = m_devices.takeAt(i);
            emit deviceRemoved(gone);
            return;
        }
    }
}

void VirtualDeviceSource::setVolume(const QString& serialNumber, const QString& volumePath)
{
    for (ExtraDevice& d : m_devices) {
        if (d.serialNumber == serialNumber) {
            // An unchanged path emits no signal, so repeated calls cannot produce duplicate volume
            // notices.
            if (d.volumePath == volumePath)
                return;
            d.volumePath = volumePath;
            emit volumeChanged(d);
            return;
        }
    }
}
