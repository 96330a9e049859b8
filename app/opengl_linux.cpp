/*
 * Tells the X11 platform plugin to load no OpenGL integration, unless the environment already
 * chose one.
 */
#include "platform.h"

#include <QtGlobal>

void leaveOpenGLUnloaded()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}
