#include "comport.h"

#include "comport_log.h"

#include <QMutexLocker>
#include <QTimer>

Comport::Comport(QObject* parent)
    : SerialDevice(parent)
    , m_serialPort(new QSerialPort(this))
    , m_timer(new QTimer(this))
{
    connect(m_serialPort, &QIODevice::readyRead, this, &Comport::portReadyRead);
    connect(m_timer, &QTimer::timeout, this, &Comport::timerTimeout);
    // A device that goes away under an open port (a USB bridge pulled out, a pseudo-terminal whose
    // far end closed) shows up as a read or resource error, and the port would report it again on
    // every turn of the event loop. It is closed as if by close(), so the owner learns the
    // connection is gone even when no device-change notice names it.
    connect(m_serialPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !m_opened || m_failing)
            return;
        m_failing = true;
        qCDebug(lcComport).noquote() << "Comport::portError" << m_location << m_serialPort->errorString();
        // Not from inside the serial port's own signal.
        QMetaObject::invokeMethod(this, &Comport::close, Qt::QueuedConnection);
    });
}

Comport::~Comport()
{
    close();
    delete m_timer;
    m_timer = nullptr;
    delete m_serialPort;
    m_serialPort = nullptr;
}

bool Comport::open(const QSerialPortInfo& info, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                   QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    return openPort(info, info.systemLocation(), baudRate, dataBits, parity, stopBits);
}

bool Comport::open(const QString& path, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                   QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    // Asking the system's port list for its description would enumerate every serial device of
    // the system for nothing the port needs.
    return openPort(QSerialPortInfo(), path, baudRate, dataBits, parity, stopBits);
}

bool Comport::openPort(const QSerialPortInfo& info, const QString& location, QSerialPort::BaudRate baudRate,
                       QSerialPort::DataBits dataBits, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    if (m_opened) {
        m_lastError = tr("The serial port %1 is already open.").arg(m_location);
        qCDebug(lcComport).noquote() << "Comport::open" << location << m_lastError;
        return false;
    }

    m_portInfo = info;
    m_location = location;
    if (location.isEmpty()) {
        m_lastError = tr("No serial port was given.");
        qCDebug(lcComport).noquote() << "Comport::open" << m_lastError;
        return false;
    }

    // The name may be a whole path: the port opens exactly the device it names.
    m_serialPort->setPortName(location);
    if (!m_serialPort->open(QIODevice::ReadWrite)) {
        m_lastError = m_serialPort->errorString();
        qCDebug(lcComport).noquote() << "Comport::open" << location << m_lastError;
        return false;
    }

    // Results ignored: a driver that refuses a line setting still leaves a port that carries
    // bytes (pseudo-terminals and USB bridges take whatever they are given).
    m_serialPort->setBaudRate(baudRate, QSerialPort::AllDirections);
    m_serialPort->setDataBits(dataBits);
    m_serialPort->setParity(parity);
    m_serialPort->setStopBits(stopBits);
    m_serialPort->setFlowControl(QSerialPort::NoFlowControl);
    // Bytes still waiting from an earlier client (a reply that came too late for it) would lead
    // the first reply of this one and spoil it.
    m_serialPort->clear(QSerialPort::Input);

    m_lastError.clear();
    m_failing = false;
    m_opened = true;
    qCDebug(lcComport).noquote() << "Comport::open" << location;
    emit opened();
    return true;
}

void Comport::setSampleInterval(int interval)
{
    // A running timer keeps its interval: the burst being gathered ends as it began.
    m_sampleInterval = interval;
}

void Comport::close()
{
    if (!m_opened)
        return;

    m_timer->stop();
    m_serialPort->close();
    {
        // Bytes of an unfinished burst would otherwise lead the first reply after the next
        // open and spoil it.
        QMutexLocker locker(&m_mutex);
        m_buffer.clear();
    }
    m_opened = false;
    qCDebug(lcComport).noquote() << "Comport::close" << m_location;
    emit closed();
}

bool Comport::write(const QByteArray& data)
{
    if (!m_opened)
        return false;

    qCDebug(lcComport).noquote() << "Comport::write" << data.toHex();
    const qint64 written = m_serialPort->write(data);
    return written == qint64(data.size());
}

bool Comport::isHaveValidPort() const
{
    return !getAllPorts().isEmpty();
}

QList<QSerialPortInfo> Comport::getAllPorts() const
{
    return QSerialPortInfo::availablePorts();
}

// Bursts are taken out of the buffer under the lock and emitted after it is released: a
// receiver may spin the event loop (the sample import does), and a read arriving meanwhile
// must not block on the lock its own emitter still holds.
void Comport::portReadyRead()
{
    if (!m_opened || !m_serialPort->isOpen())
        return;
    if (m_serialPort->bytesAvailable() <= 0)
        return;

    const QByteArray bytes = m_serialPort->readAll();
    qCDebug(lcComport).noquote() << "Comport::portReadyRead" << bytes.toHex();

    if (m_sampleInterval <= 0) {
        // A burst still gathered under the previous interval goes out first and whole, and
        // its timer must not deliver it again.
        m_timer->stop();
        QByteArray pending;
        {
            QMutexLocker locker(&m_mutex);
            pending.swap(m_buffer);
        }
        if (!pending.isEmpty()) {
            emit readyRead(pending);
            if (!m_opened)
                return;
        }
        emit readyRead(bytes);
        return;
    }

    QByteArray full;
    bool complete = false;
    {
        QMutexLocker locker(&m_mutex);
        m_buffer.append(bytes);
        complete = m_complete && m_complete(m_buffer);
        if (complete || m_buffer.size() >= kMaxBurstBytes)
            full.swap(m_buffer);
    }
    if (complete) {
        // Waiting out the gap would only add idle time: nothing more belongs to this burst.
        m_timer->stop();
        emit readyRead(full);
        return;
    }
    if (!full.isEmpty()) {
        // No frame is this long: the decoder rejects it and the request is asked again, while
        // the buffer starts afresh instead of growing for as long as the line stays busy.
        m_timer->stop();
        qCDebug(lcComport) << "Comport::portReadyRead" << "line never quiet, burst of" << full.size()
                           << "bytes handed over";
        emit readyRead(full);
        return;
    }
    // Every arrival pushes the end of the burst out by one whole interval.
    m_timer->start(m_sampleInterval);
}

void Comport::timerTimeout()
{
    m_timer->stop();
    QByteArray burst;
    {
        QMutexLocker locker(&m_mutex);
        burst.swap(m_buffer);
    }
    if (burst.isEmpty())
        return;
    qCDebug(lcComport).noquote() << "Comport::timerTimeout" << burst.toHex();
    emit readyRead(burst);
}
