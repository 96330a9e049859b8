#pragma once

#include <QLoggingCategory>

// The category of both USB libraries ("logdesk.usb"), defined once in each of them.
Q_DECLARE_LOGGING_CATEGORY(lcUsb)
