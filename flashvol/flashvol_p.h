#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

Q_DECLARE_LOGGING_CATEGORY(lcFlashvol)

// The platform's own search: root directories of the mounted volumes of the USB device with
// these identifiers, mounting one first when mount is true and the system allows it.
QList<QString> flashvolPlatformDisks(quint16 vendorId, quint16 productId, bool mount);
