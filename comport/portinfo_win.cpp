#include "portinfo.h"

// Windows names a port by its COM name, and QSerialPortInfo looks the rest up itself.
QSerialPortInfo makeSerialPortInfo(const SerialPortDescription& description)
{
    return QSerialPortInfo(description.portName.isEmpty() ? description.systemLocation : description.portName);
}
