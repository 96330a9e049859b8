#pragma once

#include "report_global.h"

#include <QString>

#include <functional>

// Progress of a long export, and the caller's way to stop it. Both are optional; progress is
// called at most every few thousand rows (and with done == total at the end), cancelled before
// each step.
struct REPORT_EXPORT ExportProgress
{
    std::function<void(qint64 done, qint64 total)> progress;
    std::function<bool()> cancelled;
};

// How an export ended. On failure nothing was left at the target (unless it is a device or pipe
// written in place) and errorText says why in words for the user.
struct REPORT_EXPORT ExportResult
{
    bool ok = false;
    bool cancelled = false;
    QString errorText;
    int pages = 0;      // PDF only
    qint64 rows = 0;    // samples written
};
