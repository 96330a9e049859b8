/*
 * Builds the tool's usage text from a single raw string literal covering options, commands, JSON
 * and CSV layouts, exit codes and examples. The list of fields that write accepts is not spelled
 * out in the literal. writableFieldsHelp() supplies it at the %1 marker.
 */
#include "clirunner.h"
#include "recordfields.h"

// Builds a new QString on each call. There is no state, so repeated calls give the same text as
// long as writableFieldsHelp() does.
QString cliHelpText()
{
    // Because the literal is raw with an empty delimiter, quotes and backslashes are kept as
    // typed: "\n" in the CSV section prints as a backslash and an n. Any ) directly followed by a
    // double quote would end the literal early. Leading spaces and the final newline before the
    // closing delimiter are part of the text. QString::arg fills the lowest-numbered %-digit
    // marker, so "%RH" is untouched. A new % followed by a digit elsewhere in the text would
    // compete with %1 for the field list.
    return QStringLiteral(
R"(Usage: logdesk-cli [--port PATH] [--volume DIR] [--verbose] COMMAND [ARGS]

Reads and writes the settings of a USB temperature and humidity logger, starts and stops its
recording, downloads its samples, exports them as spreadsheet, CSV and PDF report, and keeps
the history of downloads. Results are printed as JSON on standard output; messages (and, on a
terminal, progress) go to standard error.

Options (before or after the command):
  --port PATH      use this serial device (any tty, a pseudo-terminal included) instead of
                   searching for a logger by its USB identity; opened 115200 8N1, no flow control.
                   Without it the first logger port found is used.
  --volume DIR     use DIR as the root of the logger's storage volume instead of searching for
                   it. The download waits for DIR to appear as it would for the volume.
  --csv FILE       (download, history export) also write the samples to FILE as CSV
  --xlsx FILE      (download, history export) also write a spreadsheet: a Summary sheet and a
                   Data sheet with one row per sample (date-time cells as the logger's clock
                   recorded them; its offset from UTC is on the Summary sheet)
  --pdf FILE       (download, history export) also write the PDF report (A4): the summary with
                   the verdict and alarm table, the chart and every sample; (history compare)
                   the comparison report
  --save           (download) store the download in the history; an earlier download of the
                   same recording (its samples exactly the first samples of this one) is replaced
  --history-dir DIR  (write, start, stop, download, watch, history, audit) the folder of the
                   history instead of the program's History folder: beside the program when its
                   folder is writable and it is not installed, else "History" in the per-user
                   data folder of logdesk (~/.local/share/logdesk). Its audit trail
                   (DIR/audit.jsonl) is the one written and read
  --db URL         (download --save, watch --download --save, history) the central store: a
                   PostgreSQL connection string ("host=db dbname=logs user=qa") or URI
                   ("postgresql://qa@db/logs?sslmode=require"); LOGDESK_DB when not given. A saved
                   download is also sent there ("upload": "sent", "uploadId"); when the store
                   cannot be reached it stays in the History marked not yet sent ("upload":
                   "pending", a warning, exit 0). Passwords from the URI, PGPASSWORD or ~/.pgpass;
                   a password is never printed
  --verbose        show the debug log on standard error (frames in hexadecimal), for support
  -h, --help       show this text
  --version        show the version

Commands:
  ports                  one line per logger port found: "<portName>\t<description>";
                         exit 3 when none is found
  read                   reads the settings; prints {"device": {...}}
  write FIELD=VALUE...   reads the settings, sets the named fields on that copy, writes it
                         (writeFlag 1) and reads again; prints {"device": {...}} as read back
  write --profile FILE [FIELD=VALUE...]
                         writes the settings of a profile (fields on the line win), reads them
                         back and compares every field given: prints {"device": {...},
                         "mismatch": {FIELD: {"wanted", "got"}, ...}}; exit 1 when a field
                         differs. A profile that is not valid is refused before anything is
                         written (exit 2, naming the field)
  profile save FILE [--with-id]
                         reads the settings into the profile FILE (written whole or not at all):
                         {"format": "logdesk-profile", "version": 1, unit, thresholds, alarm
                         modes and delays, interval, start mode and delay, stop mode, recording
                         mode, time zone, language, adjustments, the description when there is
                         one, and with --with-id the device ID}; never the serial number or the
                         clock. Prints {"profile": FILE, "serialNumber": ...}
  start                  reads the settings, then starts recording; prints {"device": {...}}
                         as read afterwards
  stop                   reads the settings, then stops recording (a software start mode is
                         cleared, others stay); prints {"device": {...}} as read afterwards
  download [--csv FILE] [--xlsx FILE] [--pdf FILE] [--save]
                         reads the settings, the store and alarm information and the mark,
                         then imports the samples from the CSV file on the logger's volume;
                         prints {"device": {...}, "data": {...}, "records": [...], "marks": [...],
                         "incomplete": [...], "importedRows": N, "unreadableRows": N,
                         "announcedCount": N, "summary": {...}} and, with --save,
                         "history": {"file", "replaced"}
  history list           the stored downloads, sorted by first sample time:
                         {"folder": DIR, "entries": [...]}, one object per file with "file",
                         "path", "readable", "deviceId", "serialNumber", "description",
                         "firstTime", "lastTime", "count", "verdict"; a file that cannot be read
                         has "readable": false and "error" instead, and a warning is printed
  history show FILE      one stored download: "file", "downloadedAt", "programVersion",
                         "downloadUnit", "announcedCount", "unreadableRows", "device", "data",
                         "summary" and "marks", as download prints them (no samples)
  history export FILE --xlsx F --pdf F --csv F
                         writes a stored download to the files given (at least one); no two
                         of them may be one file, nor the stored download itself
  history list --db URL  the central store's downloads: {"database": URL without password,
                         "entries": [...]} as the local list, "file" being "db:<id>", plus "host"
  history sync [--db URL]
                         sends every download of the History not yet sent (left pending, or
                         saved while no central store was set), one line each: {"file",
                         "index", "total", "upload": "sent" or "pending", "uploadId" or
                         "uploadError"}; nothing to send prints nothing
  history export db:<id> --xlsx F --pdf F --csv F
                         as for a file, from the central store
  history delete FILE    deletes a stored download; prints {"deleted": PATH}
  A FILE without a folder in its name is looked for in the history folder (with or
  without ".d") before the working folder.
  history compare FILE... [--pdf F]
                         several stored downloads side by side: {"downloads": [...]}, one
                         object per FILE in the order given with "file", "deviceId",
                         "serialNumber", "description" and "summary" (as download prints it);
                         --pdf writes the comparison report: the summaries table and one chart,
                         every temperature in the first FILE's unit (the JSON, as everywhere,
                         in degrees Celsius).
                         FILE is a path, or a file name (with or without ".d") in the history
  history verify [FILE...]
                         checks each stored download (no FILE: the whole history) against the
                         fingerprint stored when it was saved; one JSON line per file: "file",
                         "path", "state" ("intact", "modified", "unreadable", or
                         "no-fingerprint" for files saved by older versions), "fingerprint",
                         "savedAt"; exit 7 when any is modified or unreadable. history list and
                         history show carry "state" and "fingerprint" too; show lists the
                         "signOffs"
  history sign FILE --meaning reviewed|approved|rejected [--comment TEXT]
                         records a review sign-off of an intact stored download in the audit
                         trail: your operating-system account and full name, the time, the
                         meaning, the comment and the record's fingerprint. It is attribution by
                         the account you are logged in as, not a password-checked signature
  audit list [--since T] [--action A]
                         prints the audit trail, one JSON object per line as stored: "time"
                         (UTC), "user", "name", "host", "program", "action", the action's fields,
                         "prev" and "hash". --since takes a date or an ISO 8601 date-time (local
                         time unless it ends in Z or an offset); --action one of settings-written,
                         recording-started, recording-stopped, download-saved, download-replaced,
                         export-written, history-deleted, review-signed
  audit verify           checks the chain of the audit trail; prints {"file", "state": "intact"
                         or "broken", "entries"} and for a broken one "line" and "reason" (the
                         first line that was changed, or that follows a removed, added or moved
                         line); exit 7 when broken
  watch [--download [--save]] [--configure FILE [--start]]
                         a station: prints one JSON line per logger that is plugged in or
                         pulled out, {"event": "arrival" or "removal", "port", "serialNumber",
                         "vendorId", "productId"} (loggers already plugged in count as arrivals),
                         until interrupted (Ctrl+C, SIGTERM: exit 0). With --download each logger
                         is downloaded as it arrives, one after the other, and one line follows per
                         download: {"event": "download", "port", "serialNumber", "outcome" ("ok",
                         "failed", or "removed" when pulled out), "deviceId", "description",
                         "count", "announced", "summary", and with --save "history"; "error" says
                         what went wrong}. --volume DIR gives the volumes: DIR/<serial number>
                         (waited for as a volume is), or DIR itself once it holds a CSV file.
                         With --configure FILE each logger is given the profile FILE (checked
                         once, at the start) and, with --start, started; one line per logger:
                         {"event": "configured", "port", "serialNumber", "outcome" ("ok",
                         "mismatch", "failed", "skipped"), "mismatch", "error"}. With --download
                         too, a logger is downloaded (and saved) first and configured only when
                         that succeeded, so re-configuring never loses its data.

JSON:
  "device" holds every setting under its field name (the FIELD names of write), "data" the
  store and alarm information. Temperatures are in degrees Celsius and humidities in %RH,
  whatever unit the logger displays. The logger's own date-times (settings, store information,
  records) are its clock as written, "yyyy-MM-ddTHH:mm:ss", or null when the logger's value is not
  a valid date-time; every other date-time carries its offset in ISO 8601: the summary's, the
  marks of history show and firstTime and lastTime of history list in the logger's offset (for
  a download stored before the offset was kept, this computer's offset at the download), so
  they read the same on every computer; downloadedAt and savedAt in this computer's.
  updateTime is true or false; every other number is a JSON number, texts are JSON strings. "records" and "marks" are arrays of
  {"time": T, "temperature": x, "humidity": y}, one per line, in the logger's order; the
  download output is written record by record. "incomplete" names the requests of the
  download the logger did not answer (deviceParam, alarmParam, serialNumber, description,
  configTime, language, alarmInfo, markData); their parts of the output keep default values.
  It is empty when everything was read. The samples do not depend on them. "importedRows" is
  the number of rows taken from the logger's sample file, "unreadableRows" how many of them had
  a time or a number that could not be read (kept with a null time or a null value, no
  reading), and "announcedCount" the record count the logger announced (at most 65535);
  standard error warns when rows are unreadable or fewer than announced.
  "summary": "count", "unreadableRows", "intervalSeconds" (the recording's: the store
  information's, or the median spacing of the samples where the two disagree), "firstTime",
  "lastTime", "durationSeconds" (the time the samples cover going forward), "clockWentBack"
  (null, or where the logger's clock went back: "count", "index" of the first sample after
  the first jump, its "from" and "to" times); "temperature" and "humidity" (null without humidity) with "minimum",
  "minimumTime", "maximum", "maximumTime", "average", and for temperature "mkt" (mean kinetic
  temperature, dH = 83.144 kJ/mol), rows without a reading left out; "alarms", one object per
  alarm of the logger ("alarm": highTemperature, lowTemperature, highHumidity, lowHumidity)
  with the recording's own "enabled", "mode" (1 Single, 2 Accumulation), "threshold" and
  "delaySeconds" (from its alarm information), "now" (the logger's settings now, only where
  they differ), "excursions", "longestSeconds", "totalSeconds" (each sample out of range stands
  for the time to the next sample, at most one interval; the last for one interval),
  "firstTime" (null when never out of range) and "verdict"; and the overall "verdict". A
  verdict is "OK", "ALARM" or "UNKNOWN" (the settings or the alarm information were not read):
  Single mode alarms on one excursion lasting at least the delay, Accumulation on the time out
  of range adding up to the delay, a delay of 0 on the first sample out of range. The summary's
  times are the logger's clock in ISO 8601 with its offset (2024-03-31T01:00:00+01:00);
  "clockAheadSeconds" is the logger's clock at the download minus this computer's (null when not
  read) and "clockWrong" true beyond three minutes (its clock or time zone is wrong).

CSV (--csv):
  Two formats of one writer. download --csv keeps its older columns for scripts: a header
  line "time,temperature,humidity", then one line per sample: the logger's clock as written,
  yyyy-MM-ddTHH:mm:ss without an offset (empty when the time stamp could not be read), the
  temperature in degrees Celsius, the humidity in %RH (empty where a value could not be read).
  history export --csv writes the window's CSV format: the header No.,Time,Temperature (°C),
  Humidity (%RH) (the display unit; no humidity column for a logger without one), then per
  sample its number, its time in ISO 8601 with the logger's offset (2024-03-31T01:00:00+01:00)
  and the values. Both: "\n" line ends, UTF-8; written only when the samples were imported; a
  device or pipe given as FILE is written in place.

Spreadsheet and PDF (--xlsx, --pdf):
  in the unit the logger displayed at the download (degrees Celsius or Fahrenheit) and %RH,
  times as the logger recorded them, at its offset from UTC (named on every PDF page). Every output file is
  written to a temporary file beside it and renamed into place when complete, so a failed
  export leaves the old file (or none); a device or pipe given as FILE is written in place.

Fields of write (FIELD=VALUE, values in the JSON forms above, without quotes):
%1
  Thresholds are written to the nearest 0.01 degree and 0.1 %RH; a low threshold above its
  high one (as given, or as the logger holds it) is refused. A description longer than
  the logger keeps is cut at a character boundary, with a warning.

Exit codes:
  0  success; for download, the samples were imported, even when other requests went
     unanswered ("incomplete" lists them, and standard error warns)
  1  the logger did not answer, or a command of the sequence failed (the output says which);
     a failed write may have changed some settings. For download: the store information was
     not read, so the samples were not imported
  2  usage error: unknown command, option, field or value (the message names it), or an
     output file (--csv, --xlsx, --pdf) or the standard output cannot be written (closed,
     a full disk, the file size limit); the other outputs are written all the same and
     every failure is told
  3  no logger found, or its port cannot be opened (the message gives the reason)
  4  the sample import failed: no volume, a volume folder that cannot be read, no CSV file in
     its top folder, or a file that could not be read or is too large (1 GiB at most)
  5  history: the file is missing, not a history file, damaged or of a newer program, or
     it could not be deleted; download --save: the download could not be stored (the JSON
     and the other outputs are written all the same); the audit trail of the history folder
     cannot be written (write, start, stop, download --save or with outputs, history delete,
     export and sign then do nothing)
  7  history verify: a stored download was changed after it was saved, or cannot be read;
     audit verify: the audit trail is broken; history sign: the record was changed
  6  central store: it cannot be reached, refused the user or password, has no database of
     the name given, the user lacks a right it needs (to connect, to make or write its
     tables), or it was set up by a newer program (history list --db, sync, db:<id>)

Examples:
  logdesk-cli read
  logdesk-cli write interval=600 highTemp=30.5 description="cold room 2"
  logdesk-cli write deviceTime=now updateTime=true
  logdesk-cli profile save cold-chain.json
  logdesk-cli write --profile cold-chain.json description="truck 4"
  logdesk-cli watch --download --save --configure cold-chain.json --start
  logdesk-cli --port /dev/ttyACM0 download --csv samples.csv > download.json
  logdesk-cli download --save --pdf report.pdf --xlsx report.xlsx > download.json
  logdesk-cli history list
  LOGDESK_DB="host=qa-db dbname=logdesk user=dock1" logdesk-cli download --save
  logdesk-cli history sync --db postgresql://dock1@qa-db/logdesk
  logdesk-cli history export ID007_SN1234_20240101-120000.d --pdf report.pdf
  logdesk-cli history verify
  logdesk-cli history sign ID007_SN1234_20240101-120000.d --meaning approved --comment "released"
  logdesk-cli audit list --since 2024-03-01 --action settings-written
)")
        .arg(writableFieldsHelp());
}
