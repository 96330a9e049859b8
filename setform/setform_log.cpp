/*
 * Defines lcSetform, the logging category for the dialog's debug and warning messages.
 */
#include "setform_log.h"

Q_LOGGING_CATEGORY(lcSetform, "logdesk.setform")
