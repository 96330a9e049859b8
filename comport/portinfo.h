#pragma once

#include "comport_global.h"

#include <QSerialPortInfo>
#include <QString>

// What the system knows about one serial port: the fields a QSerialPortInfo reports. Our own
// record, because a QSerialPortInfo can describe only the ports of the system's own list; a port
// it does not know (the pseudo-terminal of a simulated logger) is described here and opened by
// its systemLocation.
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

// The description of a port of the system's list.
COMPORT_EXPORT SerialPortDescription describePort(const QSerialPortInfo& info);
