#pragma once

#include <QLoggingCategory>

// Debug output of the download library: history files saved, opened, listed and refused.
Q_DECLARE_LOGGING_CATEGORY(lcDataset)
