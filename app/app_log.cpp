/*
 * Defines the lcApp logging category, named logdesk.app, that the program's debug and warning
 * output goes to.
 */
#include "app_log.h"

Q_LOGGING_CATEGORY(lcApp, "logdesk.app")
