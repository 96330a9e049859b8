#pragma once

#include "comport_global.h"

#include <QSerialPortInfo>
#include <QString>

// What the system knows about one serial port: the fields a QSerialPortInfo reports.
struct SerialPortDescription
{
    QString portName;       // for example ttyACM0, COM5, pts/3
    QString systemLocation; // the device path that opens it, for example /dev/ttyACM0
    QString description;
    QString manufacturer;
    QString serialNumber;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool hasIdentifiers = false;
};

// Builds a QSerialPortInfo for a port the system's own port list does not know (a
// pseudo-terminal of the simulated logger, or a test's fake port), so that such a port can be
// handed through every interface that takes a QSerialPortInfo.
COMPORT_EXPORT QSerialPortInfo makeSerialPortInfo(const SerialPortDescription& description);
