// The runtime folder is the user's own (mode 0700), so the lock and the socket in it are
// reachable by this user only; the user's id in the name keeps a shared fallback folder apart.
#include "instancename.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString baseName(const QString& id)
{
    const QByteArray key = QByteArray::number(uint(getuid())) + ':' + id.toUtf8();
    return QStringLiteral("logdesk-%1")
        .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16)));
}

QString runtimeDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

} // namespace

QString instanceLockPath(const QString& id)
{
    return runtimeDir() + QLatin1Char('/') + baseName(id) + QStringLiteral(".lock");
}

QString instanceServerName(const QString& id)
{
    return runtimeDir() + QLatin1Char('/') + baseName(id) + QStringLiteral(".socket");
}
