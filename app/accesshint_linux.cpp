#include "accesshint.h"

QString portAccessCommand()
{
    // Serial ports belong to the dialout group; membership counts from the next login.
    return QStringLiteral("sudo adduser $USER dialout");
}
