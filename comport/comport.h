#pragma once

#include "comport_global.h"
#include "serialdevice.h"

#include <QList>
#include <QMutex>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <functional>

class QTimer;

// SerialDevice over a QSerialPort. Writes whole frames without waiting; gathers received bytes
// into bursts that end when the line has been quiet for the sample interval.
class COMPORT_EXPORT Comport : public SerialDevice
{
    Q_OBJECT
public:
    explicit Comport(QObject* parent = nullptr);
    ~Comport() override;

    bool open(const QSerialPortInfo& info, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
              QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
    // Opens a serial device by its path (any tty, a pseudo-terminal included), which a
    // QSerialPortInfo from the system's port list cannot describe.
    bool open(const QString& path, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
              QSerialPort::Parity parity, QSerialPort::StopBits stopBits);

    // A line that never goes quiet (noise, a flood) would grow the burst without end: past this
    // many bytes, far above the largest frame, the bytes are handed over as one burst anyway.
    static constexpr int kMaxBurstBytes = 4096;

    // Milliseconds of silence that end a burst; 0 or less delivers every read at once.
    void setSampleInterval(int interval);
    int sampleInterval() const { return m_sampleInterval; }

    // Tells whether the bytes gathered so far are one whole message of the protocol spoken on the
    // line. Such a burst is handed over at once instead of after the quiet gap; anything else
    // (a message still coming, bytes that cannot be read as one) still waits for the gap.
    using CompleteCheck = std::function<bool(const QByteArray& burst)>;
    void setCompleteCheck(CompleteCheck check) { m_complete = std::move(check); }

    // The reason of the last failed open (for example a permission error), empty otherwise.
    QString lastError() const { return m_lastError; }
    // The device path given to the last open, for example /dev/ttyACM0 or /dev/pts/4.
    QString portLocation() const { return m_location; }

private:
    // The opens above take the port and its settings; the bare SerialDevice::open() stays hidden.
    using SerialDevice::open;
    bool openPort(const QSerialPortInfo& info, const QString& location, QSerialPort::BaudRate baudRate,
                  QSerialPort::DataBits dataBits, QSerialPort::Parity parity, QSerialPort::StopBits stopBits);

public slots:
    void close() override;
    bool write(const QByteArray& data) override;
    bool isHaveValidPort() const override;
    virtual QList<QSerialPortInfo> getAllPorts() const;

private slots:
    void portReadyRead();
    void timerTimeout();

protected:
    QSerialPort* m_serialPort = nullptr;
    QSerialPortInfo m_portInfo; // null for a port opened by its path
    QString m_location;
    QTimer* m_timer = nullptr;
    int m_sampleInterval = 50;
    CompleteCheck m_complete;
    QMutex m_mutex;
    QString m_lastError;
    bool m_failing = false; // the device went away; the port closes on the next turn of the loop
};
