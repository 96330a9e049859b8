#pragma once

#include <QLoggingCategory>

// Debug output of the protocol library: frames in lower-case hexadecimal, one line per step.
Q_DECLARE_LOGGING_CATEGORY(lcLoglink)
