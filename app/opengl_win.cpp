#include "platform.h"

void leaveOpenGLUnloaded()
{
    // Windows loads its OpenGL library only when a context is made, which the windows never do.
}
