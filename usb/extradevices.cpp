/*
 * Keeps one process-wide registry of extra device sources, held by QPointer so a destroyed source
 * reads as null. The registry re-emits each source's arrival, removal and volume signals as its
 * own, announces a source's present devices as arrivals when it is added and as removals when it
 * is removed, and lists the devices of the live sources in the order they were added.
 */
#include "extradevices.h"

#include <algorithm>

ExtraDevices::ExtraDevices(QObject* parent) : QObject(parent)
{
    // Registering the metatype lets ExtraDevice travel through queued connections.
    qRegisterMetaType<ExtraDevice>();
}

ExtraDevices* ExtraDevices::instance()
{
    // Lives for the whole process; sources come and go.
    static ExtraDevices* registry = new ExtraDevices;
    return registry;
}

void ExtraDevices::addSource(ExtraDeviceSource* source)
{
    if (!source || m_sources.contains(source))
        return;
    m_sources.append(source);
    connect(source, &ExtraDeviceSource::deviceArrived, this, &ExtraDevices::deviceArrived);
    connect(source, &ExtraDeviceSource::deviceRemoved, this, &ExtraDevices::deviceRemoved);
    connect(source, &ExtraDeviceSource::volumeChanged, this, &ExtraDevices::volumeChanged);
    // A destroyed source can no longer list its devices: only forget it.
    connect(source, &QObject::destroyed, this, [this]() {
        m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                       [](const QPointer<ExtraDeviceSource>& s) { return s.isNull(); }),
                        m_sources.end());
    });
    const QList<ExtraDevice> present = source->devices();
    for (const ExtraDevice& device : present)
        emit deviceArrived(device);
}

void ExtraDevices::removeSource(ExtraDeviceSource* source)
{
    if (!source || !m_sources.contains(source))
        return;
    m_sources.removeAll(source);
    // This also cuts the destroyed lambda, whose context object is this registry.
    disconnect(source, nullptr, this, nullptr);
    const QList<ExtraDevice> gone = source->devices();
    for (const ExtraDevice& device : gone)
        emit deviceRemoved(device);
}

QList<ExtraDevice> ExtraDevices::devices() const
{
    QList<ExtraDevice> all;
    for (const QPointer<ExtraDeviceSource>& source : m_sources) {
        if (source)
            all += source->devices();
    }
    return all;
}
