#pragma once

#include <QString>

class QWidget;

// The few window-system calls of the program, one file per platform.

// Opens a document (the manual) with the desktop's viewer. False when that failed.
bool openDocument(const QString& path);

// Lets the window system move window with the mouse from a press on it, until the button is
// released. False when the window system refused.
bool startWindowMove(QWidget* window);

// Called before the application object exists. The windows draw without OpenGL; on X11 the
// platform would still load the system's OpenGL driver at start (with a software renderer, over
// 30 MB of memory for nothing). Left to the environment when QT_XCB_GL_INTEGRATION is set.
void leaveOpenGLUnloaded();
