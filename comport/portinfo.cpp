/*
 * Copies each field of a QSerialPortInfo into a SerialPortDescription; hasIdentifiers is true only
 * when the port reports both a vendor and a product identifier.
 */
#include "portinfo.h"

SerialPortDescription describePort(const QSerialPortInfo& info)
{
    SerialPortDescription d;
    d.portName = info.portName();
    d.systemLocation = info.systemLocation();
    d.description = info.description();
    d.manufacturer = info.manufacturer();
    d.serialNumber = info.serialNumber();
    d.hasIdentifiers = info.hasVendorIdentifier() && info.hasProductIdentifier();
    d.vendorId = info.vendorIdentifier();
    d.productId = info.productIdentifier();
    return d;
}
