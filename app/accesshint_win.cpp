#include "accesshint.h"

QString portAccessCommand()
{
    return QString(); // every user may open a serial port
}
