#include "flashvol_p.h"

QList<QString> flashvolPlatformDisks(quint16 vendorId, quint16 productId, bool mount)
{
    Q_UNUSED(vendorId) Q_UNUSED(productId) Q_UNUSED(mount)
    return {};
}
