/*
 * Registers the logging category that Comport writes its debug lines under.
 */
#include "comport_log.h"

Q_LOGGING_CATEGORY(lcComport, "logdesk.comport")
