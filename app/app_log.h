#pragma once

#include <QLoggingCategory>

// Debug output of the program: start-up, options, connection steps.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
