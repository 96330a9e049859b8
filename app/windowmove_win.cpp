#include "platform.h"

#include <QWidget>

#include <windows.h>

namespace {

// SC_MOVE combined with the caption hit code: the system moves the window with the mouse.
constexpr WPARAM kMoveByCaption = 0xF012;

} // namespace

bool startWindowMove(QWidget* window)
{
    if (!ReleaseCapture())
        return false;
    if (!window || !window->isWindow())
        return false;
    SendMessageW(reinterpret_cast<HWND>(window->winId()), WM_SYSCOMMAND, kMoveByCaption, 0);
    return true;
}
