#pragma once

#include <QLoggingCategory>

// Debug output of the data view: downloads, history files, exports.
Q_DECLARE_LOGGING_CATEGORY(lcViewpane)
