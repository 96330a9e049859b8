/*
 * Tells whether standard error is a character device, using _isatty.
 */
#include "progressline.h"

#include <cstdio>
#include <io.h>

bool ProgressLine::stderrIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}
