#pragma once

#include "cliargs.h"

#include <QString>
#include <QStringList>

class Download;
class RecordedClock;
class ComputerClock;
class JsonWriter;
class QIODevice;
class Summary;
struct ReportRecord;

// The summary of a download as JSON: per quantity the minimum and maximum with their times and
// the average, the mean kinetic temperature, per alarm its excursions and verdict, and the
// overall verdict. Temperatures in degrees Celsius, times as the logger recorded them in ISO 8601
// with its offset.
void writeSummaryJson(JsonWriter& w, const Download& download, const Summary& summary);

// A time of the recording in ISO 8601 with the logger's offset ("2024-03-31T01:00:00+01:00");
// null for an invalid time.
void writeRecordedTime(JsonWriter& w, const RecordedClock& clock, qint64 utcSeconds);
// A time of this computer (a download's or a save's) in ISO 8601 with this computer's offset at that
// instant, so that a program reading it knows the instant; null for an invalid time. A writer of many
// such times passes one clock for them all (it asks the zone far less often).
void writeComputerTime(JsonWriter& w, qint64 utcSeconds, ComputerClock* clock = nullptr);

// Checks the --xlsx and --pdf targets (and --csv with checkCsv) before any work is done, so a bad
// path costs no download: each must be writable, no two may be one file, and none may be the
// source file. Empty when all can be written, else the message.
QString checkExportTargets(const CliOptions& options, bool checkCsv, const QString& source = QString());

// Writes the --xlsx and --pdf files (and --csv in the tool's CSV form with writeCsv), each into
// place only when complete; one that fails keeps none of the others from being written. Progress
// goes to err when it is a terminal. Each file written is entered in the audit trail (historyFile:
// the stored download it came from, if any). A message for each file that failed.
QStringList writeExports(const Download& download, const Summary& summary, const CliOptions& options, bool writeCsv,
                         QIODevice* err, const QString& historyFile = QString(),
                         const ReportRecord* record = nullptr);


