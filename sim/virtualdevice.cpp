#include "virtualdevice.h"

VirtualDeviceSource::VirtualDeviceSource(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<VirtualDevice>();
}

VirtualDeviceSource* VirtualDeviceSource::instance()
{
    // Lives for the whole process; simulated loggers plug in and out of it.
    static VirtualDeviceSource* source = new VirtualDeviceSource;
    return source;
}

QList<VirtualDevice> VirtualDeviceSource::devices() const
{
    return m_devices;
}

bool VirtualDeviceSource::contains(const QString& serialNumber) const
{
    for (const VirtualDevice& d : m_devices)
        if (d.serialNumber == serialNumber)
            return true;
    return false;
}

void VirtualDeviceSource::plug(const VirtualDevice& device)
{
    for (VirtualDevice& d : m_devices) {
        if (d.serialNumber == device.serialNumber) {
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
            const VirtualDevice gone = m_devices.takeAt(i);
            emit deviceRemoved(gone);
            return;
        }
    }
}

void VirtualDeviceSource::setVolume(const QString& serialNumber, const QString& volumePath)
{
    for (VirtualDevice& d : m_devices) {
        if (d.serialNumber == serialNumber) {
            if (d.volumePath == volumePath)
                return;
            d.volumePath = volumePath;
            emit volumeChanged(d);
            return;
        }
    }
}
