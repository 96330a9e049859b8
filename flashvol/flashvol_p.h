#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The platform's own search: root directories of the mounted volumes of the USB device with
// these identifiers, mounting one first when mount is true and the system allows it.
QList<QString> flashvolPlatformDisks(quint16 vendorId, quint16 productId, bool mount);
