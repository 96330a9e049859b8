#pragma once

#include "cliargs.h"

#include <audittrail.h>

#include <QString>

class Download;
class QIODevice;

// Whether the audit trail of the History folder the options name can take an entry; empty when
// it can, else the message. Asked before an action that cannot be undone.
QString auditCheck(const CliOptions& options);

// Appends one entry to that trail; empty on success, else the message.
QString auditAppend(const CliOptions& options, const QString& action, const AuditFields& fields);

// The entry of an export just written: its path, format, SHA-256 and the download it holds.
QString auditExport(const CliOptions& options, const QString& path, const QString& format, const Download& download,
                    const QString& historyFile = QString());

// Runs audit list and audit verify; JSON to out, messages to err. Returns the exit code.
int runAuditCommand(const CliOptions& options, QIODevice* out, QIODevice* err);
