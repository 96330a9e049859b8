#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QtGlobal>

Q_DECLARE_LOGGING_CATEGORY(lcFlashvol)

// The platform's own search for one finder, a child of it.
class FlashvolBackend : public QObject
{
public:
    using QObject::QObject;

    // Root directories of the mounted volumes of the USB device with these identifiers. Unless
    // mountedOnly, a volume that is present but not mounted is handed to the system to mount
    // without waiting for the outcome.
    virtual QList<QString> disks(quint16 vendorId, quint16 productId, bool mountedOnly) = 0;
};

// Creates the platform's search as a child of the finder.
FlashvolBackend* createFlashvolBackend(QObject* finder);
