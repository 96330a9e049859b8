#pragma once

#include <QApplication>
#include <QPointer>

#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// The application object of a program that runs once per user. The first instance holds a lock
// file and listens on a local server; a later one finds the lock taken, hands its message over
// and ends. A lock or socket left behind by a crashed instance does not block the next start.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(const QString& id, int& argc, char** argv);
    ~SingleApplication() override;

    // Whether another instance owns the id.
    bool isRunning() const { return m_running; }
    // Hands a message to the running instance; waits (processing events) up to timeoutMs for
    // it to arrive. False when it was not taken.
    bool sendMessage(const QString& message, int timeoutMs);
    // From now on a message brings this window back (un-minimised, raised, active).
    void setActivationWindow(QWidget* window, bool activateOnMessage = true);

public slots:
    void activateWindow();

signals:
    void messageReceived(const QString& message);

private:
    void startServer();
    void onNewConnection();

    QString m_id;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_window;
    bool m_running = false;
};
