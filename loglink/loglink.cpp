// Life of the handler and its connection: the transport it owns, opening, and the forwarding of
// device arrival and removal while no logger is connected.
#include "loglink.h"
#include "loglink_log.h"

#include <flashvol.h>
#include <plugport.h>

Loglink::Loglink(QObject* parent)
    : Instrum(parent)
{
    m_plugport = new Plugport(kVendorId, kProductId, this);
    m_device = m_plugport;
    // A reply is handed up as soon as its header and length say it is whole; the quiet gap
    // still ends a reply that is cut short, damaged or still coming.
    m_plugport->setCompleteCheck(&Loglink::isCompleteFrame);
    // The finder is a widget and cannot be a child of this QObject; deleted in the destructor.
    m_flashvol = new Flashvol();
    initConnect();
}

Loglink::~Loglink()
{
    // Close the port while the handler is still whole, so the pump's close handling sees it.
    m_plugport->close();
    delete m_flashvol;
    m_flashvol = nullptr;
}

void Loglink::initConnect()
{
    Instrum::initConnect();
    connect(m_plugport, &Plugport::arrival, this, &Loglink::serialDeviceArrival);
    connect(m_plugport, &Plugport::removed, this, &Loglink::serialDeviceRemoved);
}

void Loglink::initCommands()
{
    // Commands are queued on demand; the logger is never polled.
}

bool Loglink::open(const QSerialPortInfo& port, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                   QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    if (m_active)
        return false;
    if (!m_plugport->open(port, baudRate, dataBits, parity, stopBits))
        return false;
    return Instrum::open();
}

bool Loglink::open(const SerialPortDescription& port, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                   QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    if (m_active)
        return false;
    if (!m_plugport->open(port, baudRate, dataBits, parity, stopBits))
        return false;
    return Instrum::open();
}

bool Loglink::openDevice(const QString& path, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                         QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    if (m_active)
        return false;
    if (!m_plugport->open(path, baudRate, dataBits, parity, stopBits))
        return false;
    return Instrum::open();
}

QString Loglink::lastOpenError() const
{
    return m_plugport->lastError();
}

QList<QSerialPortInfo> Loglink::getAllPorts() const
{
    return m_plugport->getAllPorts();
}

QList<SerialPortDescription> Loglink::loggerPorts() const
{
    return m_plugport->loggerPorts();
}

void Loglink::setVolumeRoot(const QString& dir)
{
    m_flashvol->setFixedRoot(dir);
}

DeviceParam& Loglink::getDeviceParam()
{
    return m_deviceParam;
}

DataParam& Loglink::getDataParam()
{
    return m_dataParam;
}

DataStore& Loglink::getDataStore()
{
    return m_dataStore;
}

void Loglink::serialDeviceArrival(const QString& devInfo)
{
    Q_UNUSED(devInfo);
    if (m_active)
        return;
    emit arrival(isHaveValidPort());
}

void Loglink::serialDeviceRemoved(const QString& devInfo)
{
    Q_UNUSED(devInfo);
    if (m_active)
        return;
    emit removed(isHaveValidPort());
}
