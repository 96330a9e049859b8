/*
 * Defines the lcViewpane logging category, which rules can switch on or off by the name
 * logdesk.viewpane.
 */
#include "viewpane_log.h"

Q_LOGGING_CATEGORY(lcViewpane, "logdesk.viewpane")
