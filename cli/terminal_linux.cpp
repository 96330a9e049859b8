/*
 * Tells whether standard error is a terminal, using POSIX isatty.
 */
#include "progressline.h"

#include <cstdio>
#include <unistd.h>

bool ProgressLine::stderrIsTerminal()
{
    return ::isatty(fileno(stderr)) == 1;
}
