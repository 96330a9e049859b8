/*
 * Defines the lcInstrum logging category used by the pump's debug and warning output.
 */
#include "instrum_log.h"

Q_LOGGING_CATEGORY(lcInstrum, "logdesk.instrum")
