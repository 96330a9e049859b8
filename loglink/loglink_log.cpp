/*
 * Defines the protocol library's logging category, switched on by the rule name logdesk.loglink.
 */
#include "loglink_log.h"

Q_LOGGING_CATEGORY(lcLoglink, "logdesk.loglink")
