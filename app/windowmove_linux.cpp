/*
 * Asks the window system to drag the window, and reports false when that cannot start.
 */
#include "platform.h"

#include <QWidget>
#include <QWindow>

bool startWindowMove(QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    QWindow* handle = window->windowHandle();
    return handle && handle->startSystemMove();
}
