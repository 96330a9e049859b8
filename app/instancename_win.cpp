// The lock file lives in the user's own temporary folder; the pipe name carries the user's
// name, and the server restricts the pipe to this user (QLocalServer::UserAccessOption).
#include "instancename.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

QString baseName(const QString& id)
{
    const QByteArray key = qgetenv("USERDOMAIN") + '\\' + qgetenv("USERNAME") + ':' + id.toUtf8();
    return QStringLiteral("logdesk-%1")
        .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16)));
}

} // namespace

QString instanceLockPath(const QString& id)
{
    return QDir::tempPath() + QLatin1Char('/') + baseName(id) + QStringLiteral(".lock");
}

QString instanceServerName(const QString& id)
{
    return baseName(id);
}
