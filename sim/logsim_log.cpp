/*
 * Defines lcSim, the logdesk.sim logging category for the simulator's messages.
 */
#include "logsim_log.h"

Q_LOGGING_CATEGORY(lcSim, "logdesk.sim")
