/*
 * Each getAllDisk call rebuilds the list of volume roots. It uses the fixed root alone, or the
 * platform backend's roots merged with matching extra devices. getDisks returns that list until
 * the next call.
 */
#include "flashvol.h"
#include "flashvol_p.h"

#include <extradevices.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

// Defines the category declared in flashvol_p.h, which the platform backends also log to.
Q_LOGGING_CATEGORY(lcFlashvol, "logdesk.flashvol")

Flashvol::Flashvol(QWidget* parent)
    : QWidget(parent)
    , m_backend(createFlashvolBackend(this))
{
    // Keeps the widget off screen even if something shows it.
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
}

Flashvol::~Flashvol() = default;

void Flashvol::getAllDisk(ushort vendorId, ushort productId, bool mountedOnly)
{
    // Cleared first, so an empty or failed scan keeps no roots from an earlier one.
    m_disks.clear();
    if (!m_fixedRoot.isEmpty()) {
        if (QFileInfo(m_fixedRoot).isDir())
            m_disks.append(QDir::fromNativeSeparators(m_fixedRoot));
        else
            qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "fixed root absent" << m_fixedRoot;
        // A set fixed root replaces the search entirely: neither the backend nor the extra devices
        // are asked.
        return;
    }

    // Backend roots come first, in the backend's order, with repeats dropped.
    for (const QString& root : m_backend->disks(vendorId, productId, mountedOnly)) {
        if (!m_disks.contains(root))
            m_disks.append(root);
    }
    // Devices of the extra sources (simulated loggers) are found exactly like real ones.
    const QList<ExtraDevice> devices = ExtraDevices::instance()->devices();
    for (const ExtraDevice& device : devices) {
        // Only devices matching both identifiers and having a volume path count. Their paths get
        // '/' separators before the duplicate check.
        if (device.vendorId != vendorId || device.productId != productId || device.volumePath.isEmpty())
            continue;
        const QString root = QDir::fromNativeSeparators(device.volumePath);
        if (!m_disks.contains(root))
            m_disks.append(root);
    }
    qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << m_disks.join(QLatin1Char(';'));
}

QList<QString> Flashvol::getDisks() const
{
    return m_disks;
}

void Flashvol::setFixedRoot(const QString& dir)
{
    m_fixedRoot = dir;
}
