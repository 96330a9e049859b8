#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// Keeps a program to one instance per user and id. The first guard takes a lock file and listens
// on a local server; a later one finds the lock taken and can hand a message to the first. A
// lock or socket left behind by a crashed instance does not block the next start.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit InstanceGuard(const QString& id, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // Whether another instance owns the id.
    bool isRunning() const { return m_running; }
    // Hands a message to the running instance; waits (processing events) up to timeoutMs for it
    // to be taken. False when it was not.
    bool sendMessage(const QString& message, int timeoutMs);

signals:
    void messageReceived(const QString& message);

private:
    void startServer();
    void onNewConnection();

    QString m_id;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_running = false;
};
