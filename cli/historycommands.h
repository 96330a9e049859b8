#pragma once

#include "cliargs.h"

#include <QString>

class ComputerClock;
class Download;
class JsonWriter;
class QIODevice;
struct HistoryEntry;
struct HistorySaveResult;
class Summary;

// The program's History folder as the desktop program finds it: beside the program when its
// folder is writable and it is not an installed program (a portable install), else "History" in
// the per-user data folder of the program "logdesk".
QString defaultHistoryDir();

// "history": {"file": PATH, "replaced": [PATH...]}, what download --save and watch --save print.
void writeHistorySavedJson(JsonWriter& w, const HistorySaveResult& saved);

// The members of a stored download that "history show" prints after its file: download time,
// program, counts, settings, alarm information, summary and marks.
void writeDownloadJson(JsonWriter& w, const Download& download, const Summary& summary);

// One entry of "history list", a local history file or a download of the central store: "file",
// "path", "readable", with withState the integrity ("state", "fingerprint", "savedAt"), then
// "error" or the recording's facts (its first and last time in its logger's offset), and "host"
// when given. Starts on a new line. A list passes one clock for this computer's times of all its
// entries.
void writeCatalogEntry(JsonWriter& w, const HistoryEntry& entry, bool withState, const QString* host = nullptr,
                       ComputerClock* clock = nullptr);

// The folder of --history-dir, or the default.
QString historyDirOf(const CliOptions& options);

// Runs history list, show, export or delete; JSON to out, messages to err. Returns the exit code.
int runHistoryCommand(const CliOptions& options, QIODevice* out, QIODevice* err);
