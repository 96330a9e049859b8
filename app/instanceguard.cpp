#include "instanceguard.h"

#include "app_log.h"
#include "instancename.h"

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace {

// One message per connection: its UTF-8 text and a newline; the receiver answers with a newline
// once it has taken it.
constexpr char kEnd = '\n';
constexpr int kRetryMs = 100;

} // namespace

InstanceGuard::InstanceGuard(const QString& id, QObject* parent) : QObject(parent), m_id(id)
{
    m_lock = std::make_unique<QLockFile>(instanceLockPath(id));
    // Stale only when the process that wrote it is gone, however long it has been running.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        startServer();
        return;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_running = true;
        return;
    }
    // The lock cannot even be written (no runtime folder, say): run unguarded rather than not at all.
    qCWarning(lcApp) << "InstanceGuard::InstanceGuard" << "cannot use the lock file" << instanceLockPath(id);
    startServer();
}

InstanceGuard::~InstanceGuard()
{
    if (m_server)
        m_server->close();
}

void InstanceGuard::startServer()
{
    const QString name = instanceServerName(m_id);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket of that name can only be left over from a crash.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qCWarning(lcApp) << "InstanceGuard::startServer" << name << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::onNewConnection);
}

void InstanceGuard::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QString message = QString::fromUtf8(socket->readLine()).trimmed();
            socket->write(QByteArray(1, kEnd));
            socket->flush();
            qCDebug(lcApp) << "InstanceGuard::onNewConnection" << message;
            emit messageReceived(message);
        });
    }
}

bool InstanceGuard::sendMessage(const QString& message, int timeoutMs)
{
    const QString name = instanceServerName(m_id);
    QEventLoop loop;
    QLocalSocket socket;
    bool delivered = false;
    QTimer retry;
    retry.setSingleShot(true);
    retry.setInterval(kRetryMs);

    connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(message.toUtf8() + kEnd); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.readAll().contains(kEnd)) {
            delivered = true;
            loop.quit();
        }
    });
    // The first instance may hold the lock but not listen yet: try again until the time is up.
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
        if (!delivered)
            retry.start();
    });
    connect(&retry, &QTimer::timeout, &loop, [&] {
        socket.abort();
        socket.connectToServer(name);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    socket.connectToServer(name);
    loop.exec();
    socket.abort();
    qCDebug(lcApp) << "InstanceGuard::sendMessage" << message << (delivered ? "taken" : "not taken");
    return delivered;
}
