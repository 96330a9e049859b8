#pragma once

#include "plugport_global.h"

#include <comport.h>
#include <portinfo.h>

#include <QList>
#include <QString>

class Plugwatch;

// One serial port of the device registry that belongs to a USB device with wanted identifiers.
class PLUGPORT_EXPORT PlugportInfo
{
public:
    PlugportInfo() = default;
    PlugportInfo(const QString& portName, const QString& friendlyName, const QString& instanceId)
        : portName(portName), friendlyName(friendlyName), instanceId(instanceId) {}

    QString portName;     // COM5 on Windows, ttyACM0 on Linux
    QString friendlyName; // upper-cased, for example USB SERIAL DEVICE (COM5)
    QString instanceId;   // upper-cased, for example USB\VID_2E88&PID_4608\5&1A2B3C4D&0&2
};

// The logger's serial port: a Comport that knows the USB identifiers of the logger, offers only
// the logger's ports, opens a port only after finding it in the device registry, and closes
// itself when its logger is pulled out. Besides its own pair it accepts vendor 0x5656,
// product 0x4608.
class PLUGPORT_EXPORT Plugport : public Comport
{
    Q_OBJECT
public:
    static constexpr ushort kAltVendorId = 0x5656;
    static constexpr ushort kAltProductId = 0x4608;

    Plugport(ushort vid, ushort pid, QObject* parent = nullptr);
    ~Plugport() override;

    bool open(const QSerialPortInfo& info, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
              QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
    // Opens one of loggerPorts(), under the same checks.
    bool open(const SerialPortDescription& port, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
              QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
    // Opens a serial device by its path (a pseudo-terminal included). The registry entry of the
    // port, when it is a logger's, is remembered so that pulling the logger out still closes it.
    bool open(const QString& path, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
              QSerialPort::Parity parity, QSerialPort::StopBits stopBits);

    // The USB identity of the logger whose port is open (own or alternate pair); false while
    // closed or when the open port is no logger's.
    bool openIdentity(ushort* vid, ushort* pid) const;

    QList<PlugportInfo> getUSBInfo(ushort vid, ushort pid);
    static bool getHardwareID(const QString& id, ushort& vid, ushort& pid);

    // Every logger port: those of the system's list and those of the extra device sources
    // (simulated loggers), which a QSerialPortInfo cannot describe.
    QList<SerialPortDescription> loggerPorts() const;

public slots:
    // The logger ports of the system's list.
    QList<QSerialPortInfo> getAllPorts() const override;
    // Whether any logger port is present, the extra device sources' included.
    bool isHaveValidPort() const override;

signals:
    void arrival(QString devInfo);
    void removed(QString devInfo);

private slots:
    void usbArrival(const QString& devInfo);
    void usbRemoved(const QString& devInfo);

private:
    bool matchesIdentity(quint16 vid, quint16 pid) const;
    // The registry entry of a port name among the logger's ports (own pair, then alternate pair).
    bool findRegistryEntry(const QString& portName, PlugportInfo* entry);
    // Whether a removed device is the one whose port is open; the rule belongs to the platform.
    bool isOpenDevice(const QString& devInfo) const;
    bool openChecked(const SerialPortDescription& port, const QSerialPortInfo& info, QSerialPort::BaudRate baudRate,
                     QSerialPort::DataBits dataBits, QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
    // The logger's ports the platform knows besides the system's port list (the extra device
    // sources on Linux), already filtered by identity.
    QList<SerialPortDescription> platformPorts() const;

    ushort m_vid;
    ushort m_pid;
    Plugwatch* m_watcher = nullptr;
    PlugportInfo m_info;
};
