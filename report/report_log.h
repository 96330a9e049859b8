#pragma once

#include <QLoggingCategory>

// Debug output of the exports: which file, how many rows, how it ended.
Q_DECLARE_LOGGING_CATEGORY(lcReport)
