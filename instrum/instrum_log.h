#pragma once

#include <QLoggingCategory>

// Debug output of the command pump: retries, failures and skipped commands with their frames.
Q_DECLARE_LOGGING_CATEGORY(lcInstrum)
