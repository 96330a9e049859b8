/*
 * Defines the report library's logging category; rules and filters select it by the name
 * logdesk.report.
 */
#include "report_log.h"

Q_LOGGING_CATEGORY(lcReport, "logdesk.report")
