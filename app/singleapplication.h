#pragma once

#include <QApplication>
#include <QPointer>

class InstanceGuard;
class QWidget;

// The application object of a program that runs once per user (see InstanceGuard). The first
// instance brings its activation window back whenever a later one sends a message.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(const QString& id, int& argc, char** argv);
    ~SingleApplication() override;

    bool isRunning() const;
    bool sendMessage(const QString& message, int timeoutMs);
    // From now on a message, whatever its text, brings this window back: un-minimised, raised
    // and active.
    void setActivationWindow(QWidget* window, bool activateOnMessage = true);

    // Brings a window back from wherever it is (minimised, behind others).
    static void activate(QWidget* window);

signals:
    void messageReceived(const QString& message);

private:
    InstanceGuard* m_guard = nullptr;
    QPointer<QWidget> m_window;
    bool m_activate = false;
};
