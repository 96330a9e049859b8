/*
 * Implements the platform-independent part of the logger port. It owns a Plugwatch that reports
 * plug events for its vendor and product pair. It lists system serial ports whose identifiers
 * match, and it opens a port only after identity and registry checks. Every open path records the
 * port's registry entry in m_info. usbRemoved later uses that entry, through the platform's
 * isOpenDevice, to close the port when its own logger is pulled out. Registry lookup and extra
 * ports come from the platform files.
 */
#include "plugport.h"

#include "devicepath.h"
#include "plugwatch.h"
#include "usblog.h"

Plugport::Plugport(ushort vid, ushort pid, QObject* parent) : Comport(parent), m_vid(vid), m_pid(pid)
{
    // The watcher is created without a parent, so this object must delete it in the destructor.
    m_watcher = new Plugwatch(vid, pid);
    connect(m_watcher, &Plugwatch::arrival, this, &Plugport::usbArrival);
    connect(m_watcher, &Plugwatch::removed, this, &Plugport::usbRemoved);
}

Plugport::~Plugport()
{
    // Connections are cut before deleting, so nothing the watcher emits while being torn down
    // reaches a Plugport that is itself being destroyed.
    disconnect(m_watcher, nullptr, this, nullptr);
    delete m_watcher;
    m_watcher = nullptr;
}

bool Plugport::matchesIdentity(quint16 vid, quint16 pid) const
{
    // The final true lets the alternate pair match as well as m_vid and m_pid, the same flag
    // Plugwatch's private copy passes.
    return usbpath::identifiersMatch(vid, pid, m_vid, m_pid, true);
}

QList<QSerialPortInfo> Plugport::getAllPorts() const
{
    QList<QSerialPortInfo> ports;
    const QList<QSerialPortInfo> available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : available) {
        if (matchesIdentity(info.vendorIdentifier(), info.productIdentifier()))
            ports.append(info);
    }
    return ports;
}

QList<SerialPortDescription> Plugport::loggerPorts() const
{
    QList<SerialPortDescription> ports;
    const QList<QSerialPortInfo> listed = getAllPorts();
    for (const QSerialPortInfo& info : listed)
        ports.append(describePort(info));
    // System ports come first, then the platform's extra ports; on Windows that second list is
    // always empty.
    return ports + platformPorts();
}

bool Plugport::isHaveValidPort() const
{
    return !loggerPorts().isEmpty();
}

bool Plugport::openIdentity(ushort* vid, ushort* pid) const
{
    ushort v = 0;
    ushort p = 0;
    // The outputs are written only on success, so the caller's values stay untouched while closed
    // or when the stored instance identifier yields no pair.
    if (!m_opened || !getHardwareID(m_info.instanceId, v, p))
        return false;
    *vid = v;
    *pid = p;
    return true;
}

bool Plugport::getHardwareID(const QString& id, ushort& vid, ushort& pid)
{
    return usbpath::parseInstanceId(id, vid, pid);
}

bool Plugport::open(const QSerialPortInfo& info, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                    QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    return openChecked(describePort(info), info, baudRate, dataBits, parity, stopBits);
}

bool Plugport::open(const SerialPortDescription& port, QSerialPort::BaudRate baudRate,
                    QSerialPort::DataBits dataBits, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    // A default QSerialPortInfo is null, so openChecked opens by systemLocation, which also
    // reaches the pseudo-terminals of simulated loggers.
    return openChecked(port, QSerialPortInfo(), baudRate, dataBits, parity, stopBits);
}

bool Plugport::openChecked(const SerialPortDescription& port, const QSerialPortInfo& info,
                           QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                           QSerialPort::StopBits stopBits)
{
    // Refused before anything changes: the entry of the port already open is what decides
    // whether pulling a logger out closes it.
    if (m_opened) {
        m_lastError = tr("The serial port %1 is already open.").arg(portLocation());
        qCDebug(lcUsb).noquote() << "Plugport::open" << port.portName << m_lastError;
        return false;
    }
    if (!matchesIdentity(port.vendorId, port.productId)) {
        qCDebug(lcUsb).noquote() << "Plugport::open" << port.portName << "is not a logger's port";
        return false;
    }
    PlugportInfo entry;
    // The registry entry supplies the instance identifier that isOpenDevice compares when a device
    // is removed; a port with the right identifiers but no entry is refused.
    if (!findRegistryEntry(port.portName, &entry)) {
        qCDebug(lcUsb).noquote() << "Plugport::open" << port.portName << "is not in the device registry";
        return false;
    }
    // Stored before opening. A failed open leaves it set, but usbRemoved ignores the entry while
    // m_opened is false, and the next open overwrites it.
    m_info = entry;
    const bool opened = info.isNull() ? Comport::open(port.systemLocation, baudRate, dataBits, parity, stopBits)
                                      : Comport::open(info, baudRate, dataBits, parity, stopBits);
    if (!opened) {
        // Most often a permission problem: the user may not open the logger's device.
        qCDebug(lcUsb).noquote() << "Plugport::open" << port.systemLocation << lastError();
        return false;
    }
    return true;
}

bool Plugport::open(const QString& path, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                    QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    // No identity check here: any path opens. A path outside the registry resets m_info to a
    // default entry, so a previously open logger's entry cannot close this port.
    if (m_opened)
        return false;
    PlugportInfo entry;
    m_info = findRegistryEntry(usbpath::portNameFromLocation(path), &entry) ? entry : PlugportInfo();
    if (!Comport::open(path, baudRate, dataBits, parity, stopBits)) {
        qCDebug(lcUsb).noquote() << "Plugport::open" << path << lastError();
        return false;
    }
    return true;
}

void Plugport::usbArrival(const QString& devInfo)
{
    qCDebug(lcUsb).noquote() << "Plugport::usbArrival" << devInfo;
    // Arrivals are forwarded whether or not a port is open.
    emit arrival(devInfo);
}

void Plugport::usbRemoved(const QString& devInfo)
{
    qCDebug(lcUsb).noquote() << "Plugport::usbRemoved" << devInfo;
    // While closed every watched removal is forwarded, since the watcher's report() already emits
    // only for matching identifiers.
    if (!m_opened) {
        emit removed(devInfo);
        return;
    }
    // While open, only the removal of the open logger is passed on, after closing its port.
    if (!isOpenDevice(devInfo))
        return;
    // Closing before emitting means receivers of removed already see the port closed.
    close();
    emit removed(devInfo);
}
