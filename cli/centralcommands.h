#pragma once

#include "cliargs.h"

#include <QString>

class Download;
class JsonWriter;
class QIODevice;
class Summary;
struct CentralSendOutcome;
struct HistorySaveResult;

// The central store of the tool: --db URL, else LOGDESK_DB; empty for none.
QString databaseOf(const CliOptions& options);

// A download just saved in the History, sent to the central store (or marked "not yet sent" when
// it cannot be reached). A warning goes to err when it was not sent.
CentralSendOutcome sendToDatabase(const CliOptions& options, const Download& download, const Summary& summary,
                                  const HistorySaveResult& saved, QIODevice* err);

// "upload": "sent", "pending" or "failed", with "uploadId" or "uploadError".
void writeUploadJson(JsonWriter& w, const CentralSendOutcome& outcome);

// True for the history commands that concern the central store: list --db, sync, and export of a
// "db:<id>". Runs them; the exit code.
bool isDatabaseHistoryCommand(const CliOptions& options);
int runDatabaseHistoryCommand(const CliOptions& options, QIODevice* out, QIODevice* err);
