#pragma once

#include "flashvol_global.h"

#include <QList>
#include <QString>
#include <QWidget>

class FlashvolBackend;

// Finds the mounted storage volumes of a USB device by its vendor and product identifiers.
// getAllDisk rescans; getDisks answers from the last scan. A hidden widget, never shown.
class FLASHVOL_EXPORT Flashvol : public QWidget
{
    Q_OBJECT
public:
    explicit Flashvol(QWidget* parent = nullptr);
    ~Flashvol() override;

    // Rescans for volumes of the USB device with these identifiers and returns at once. With
    // mountedOnly true only volumes already mounted count; with false a volume that is present but
    // not mounted is also handed to the system to mount, and a later rescan finds it once mounted.
    void getAllDisk(ushort vendorId, ushort productId, bool mountedOnly);
    // Root directories of the volumes found by the last scan, as paths QDir accepts.
    virtual QList<QString> getDisks() const;

    // Reports this directory, while it exists, instead of searching (for a volume given on the
    // command line and for tests). Empty to search again.
    void setFixedRoot(const QString& dir);

private:
    FlashvolBackend* m_backend; // the platform's search, a child
    QList<QString> m_disks;
    QString m_fixedRoot;
};
