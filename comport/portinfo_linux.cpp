#include "portinfo.h"

#include <QList>

// QSerialPortInfo keeps its fields in a private record and offers no way to set them. Its
// port finders, declared friends of the class, build one through a private constructor
// from that record. We declare a record of the same layout and define a function with the
// friend's name: it is the only place that may call that constructor. The function is
// hidden in this library and reads only the description makeSerialPortInfo hands it, so
// nothing else can reach it. A test reads every field back; it fails if the layout drifts.
class QSerialPortInfoPrivate
{
public:
    QString portName;
    QString device;
    QString description;
    QString manufacturer;
    QString serialNumber;
    quint16 vendorIdentifier = 0;
    quint16 productIdentifier = 0;
    bool hasVendorIdentifier = false;
    bool hasProductIdentifier = false;
};

namespace {
const SerialPortDescription* pendingDescription = nullptr;
}

QList<QSerialPortInfo> availablePortsByFiltersOfDevices(bool& ok)
{
    ok = pendingDescription != nullptr;
    if (!ok)
        return {};

    QSerialPortInfoPrivate d;
    d.portName = pendingDescription->portName;
    d.device = pendingDescription->systemLocation;
    d.description = pendingDescription->description;
    d.manufacturer = pendingDescription->manufacturer;
    d.serialNumber = pendingDescription->serialNumber;
    d.vendorIdentifier = pendingDescription->vendorId;
    d.productIdentifier = pendingDescription->productId;
    d.hasVendorIdentifier = pendingDescription->hasIdentifiers;
    d.hasProductIdentifier = pendingDescription->hasIdentifiers;
    return {QSerialPortInfo(d)};
}

QSerialPortInfo makeSerialPortInfo(const SerialPortDescription& description)
{
    pendingDescription = &description;
    bool ok = false;
    const QList<QSerialPortInfo> ports = availablePortsByFiltersOfDevices(ok);
    pendingDescription = nullptr;
    return ok && !ports.isEmpty() ? ports.first() : QSerialPortInfo();
}
