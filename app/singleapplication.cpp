/*
 * Wraps the application object around an InstanceGuard. The running check and message sending pass
 * straight through, and each received message is re-emitted and, once an activation window is set,
 * brings that window forward.
 */
#include "singleapplication.h"

#include "instanceguard.h"

#include <QWidget>

SingleApplication::SingleApplication(const QString& id, int& argc, char** argv) : QApplication(argc, argv)
{
    m_guard = new InstanceGuard(id, this);
    connect(m_guard, &InstanceGuard::messageReceived, this, &SingleApplication::messageReceived);
    connect(m_guard, &InstanceGuard::messageReceived, this, [this] {
        // The window is held by a QPointer, so a destroyed window reads as null and no activation
        // is tried.
        if (m_activate && m_window)
            activate(m_window);
    });
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::isRunning() const
{
    return m_guard->isRunning();
}

bool SingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    return m_guard->sendMessage(message, timeoutMs);
}

void SingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_window = window;
    m_activate = activateOnMessage;
}

void SingleApplication::activate(QWidget* window)
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
