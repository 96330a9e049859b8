#pragma once

#include "comport_global.h"

#include <QByteArray>
#include <QObject>

// A byte-stream device that takes whole frames to write and hands up what it receives as one
// QByteArray per burst. The command pump talks to the logger only through this interface.
class COMPORT_EXPORT SerialDevice : public QObject
{
    Q_OBJECT
public:
    explicit SerialDevice(QObject* parent = nullptr) : QObject(parent) {}
    ~SerialDevice() override = default;

signals:
    void opened();
    void closed();
    void readyRead(QByteArray data);

public slots:
    virtual bool open() { return true; }
    virtual void close() {}
    virtual bool write(const QByteArray& data) = 0;
    virtual bool isHaveValidPort() const = 0;

protected:
    bool m_opened = false;
    QByteArray m_buffer;
};
