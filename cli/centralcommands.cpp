/*
 * Runs the history commands that use the central store and sends newly saved downloads to it.
 * isDatabaseHistoryCommand decides from the options whether runDatabaseHistoryCommand handles a
 * history command. That function resolves the store URL, then lists the store, syncs unsent local
 * files, or fetches one db:<id> download to show or export it. sendToDatabase and writeUploadJson
 * serve the commands that save a download: the first sends it and warns on err, the second reports
 * the outcome inside that command's JSON. Store errors Failed and NotStorable map to ExitHistory
 * and every other store error maps to ExitDatabase.
 */
#include "centralcommands.h"

#include "clirunner.h"
#include "exportoutput.h"
#include "historycommands.h"
#include "jsonwriter.h"
#include "progressline.h"

#include <computerclock.h>
#include <centralstore.h>
#include <historystore.h>

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

namespace {

// Marks a central-store id where a History file name is expected, so db:42 names download 42 of
// the store.
const QString kDbPrefix = QStringLiteral("db:");

void message(QIODevice* err, const QString& text)
{
    err->write(QStringLiteral("logdesk-cli: %1\n").arg(text).toUtf8());
}

int exitFor(const CentralResult& r)
{
    // syncPending uses the same split of errors to decide whether to go on to the next file.
    return r.error == CentralError::Failed || r.error == CentralError::NotStorable ? ExitHistory : ExitDatabase;
}

int listDatabase(const QString& url, QIODevice* out, QIODevice* err)
{
    // A failed list is reported on err only; nothing is written to out.
    CentralStore store(url);
    CentralResult result;
    const QList<CentralEntry> entries = store.list(&result);
    if (!result.ok) {
        message(err, result.errorText);
        return exitFor(result);
    }
    JsonWriter w(out);
    w.beginObject();
    w.key("database");
    // The URL appears only in its redacted form.
    w.value(CentralStore::redacted(url));
    w.key("entries");
    w.beginArray();
    ComputerClock clock;
    for (const CentralEntry& e : entries) {
        // Each store entry is filled into a HistoryEntry so writeCatalogEntry prints it like a
        // local file. Its file name and path are both db:<id>, the form that show and export
        // accept back.
        HistoryEntry entry;
        entry.fileName = kDbPrefix + QString::number(e.id);
        entry.filePath = entry.fileName;
        // Marked readable because the values came from the store; no file is opened.
        entry.readable = true;
        entry.deviceId = e.deviceId;
        entry.serialNumber = e.serialNumber;
        entry.description = e.description;
        entry.firstTime = e.firstTime;
        entry.lastTime = e.lastTime;
        entry.clockOffsetSeconds = e.clockOffsetSeconds;
        entry.utcOffsetSeconds = e.utcOffsetSeconds;
        entry.count = e.count;
        entry.verdict = e.verdict;
        writeCatalogEntry(w, entry, false, &e.host, &clock);
    }
    // Only a non-empty array gets a line break before its closing bracket.
    if (!entries.isEmpty())
        w.newline();
    w.endArray();
    w.endObject();
    w.finishLine();
    // A failed flush means the output was lost, which is reported as a usage error.
    return w.flush() ? ExitOk : ExitUsage;
}

// Every download of the History not yet sent (those left pending, then those saved while no
// central store was set), one JSON line each with its place in the run; a progress line on a
// terminal.
int syncPending(const QString& url, const QString& folder, QIODevice* out, QIODevice* err)
{
    // The last failure decides the exit code; files sent after a failure do not reset it.
    int code = ExitOk;
    const QStringList files = PendingUploads::unsent(folder);
    CentralStore store(url);
    // Progress is tied to err, so the JSON lines on out stay one object per line.
    ProgressLine progress(err);
    for (int k = 0; k < files.size(); ++k) {
        const QString& file = files.at(k);
        progress.show(QStringLiteral("sending to the central store: %1 of %2").arg(k + 1).arg(files.size()));
        const HistoryOpenResult opened = HistoryStore::open(file);
        CentralResult result;
        // No upload is tried for a file that cannot be opened; its open error is reported instead.
        if (opened.ok)
            result = store.upload(opened.download, Summary::compute(opened.download), opened.integrity.fingerprint);
        // Each file gets its own JSON object, flushed right away, so a reader sees every result as
        // it happens.
        JsonWriter w(out);
        w.beginObject();
        w.key("file");
        w.value(QDir::toNativeSeparators(file));
        w.key("index");
        w.value(qint64(k + 1));
        w.key("total");
        w.value(qint64(files.size()));
        w.key("upload");
        w.value(result.ok ? QStringLiteral("sent") : QStringLiteral("pending"));
        if (result.ok) {
            w.key("uploadId");
            w.value(result.downloadId);
            // A file is marked sent only after the store confirms it, so a failure leaves it for
            // the next sync.
            PendingUploads::markSent(file);
        } else {
            const QString why = opened.ok ? result.errorText : opened.errorText;
            w.key("uploadError");
            w.value(why);
            // The progress line is cleared before the message so the two do not share a terminal
            // line.
            progress.clear();
            message(err, QStringLiteral("%1 not sent: %2").arg(QFileInfo(file).fileName(), why));
            // An unreadable file is a History error whatever the store might have answered.
            code = opened.ok ? exitFor(result) : ExitHistory;
        }
        w.endObject();
        w.finishLine();
        // If the output is lost, the run stops at once and the remaining files stay unsent.
        if (!w.flush())
            return ExitUsage;
        // A server that cannot be reached, or refuses this user, does so for the next file too.
        if (!result.ok && opened.ok && result.error != CentralError::Failed && result.error != CentralError::NotStorable)
            break;
    }
    progress.clear();
    return code;
}

} // namespace

QString databaseOf(const CliOptions& options)
{
    return options.database.isEmpty() ? centralStoreFromEnvironment() : options.database;
}

CentralSendOutcome sendToDatabase(const CliOptions& options, const Download& download, const Summary& summary,
                                  const HistorySaveResult& saved, QIODevice* err)
{
    // The save result supplies the file, the paths it replaced and its fingerprint, so the store
    // entry matches the History file.
    const CentralSendOutcome outcome =
        sendSavedDownload(databaseOf(options), download, summary, saved.filePath, saved.replacedPaths, saved.fingerprint);
    // Only a pending outcome adds the hint to run history sync; a plain failure gets the warning
    // alone.
    if (!outcome.sent)
        message(err, QStringLiteral("warning: %1; the download is saved in the History%2")
                         .arg(outcome.result.errorText,
                              outcome.pending ? QStringLiteral(", not yet sent (logdesk-cli history sync sends it)")
                                              : QString()));
    return outcome;
}

void writeUploadJson(JsonWriter& w, const CentralSendOutcome& outcome)
{
    w.key("upload");
    // pending means the download is kept for a later sync and failed covers everything else. Both
    // carry the error text, while sent carries the store's id.
    w.value(outcome.sent ? QStringLiteral("sent") : outcome.pending ? QStringLiteral("pending") : QStringLiteral("failed"));
    if (outcome.sent) {
        w.key("uploadId");
        w.value(outcome.result.downloadId);
    } else {
        w.key("uploadError");
        w.value(outcome.result.errorText);
    }
}

bool isDatabaseHistoryCommand(const CliOptions& options)
{
    // Sync always uses the store. List uses it only with an explicit --db, so LOGDESK_DB alone
    // leaves list local. Show and export use it only for a db: name.
    switch (options.historyAction) {
    case CliOptions::HistoryAction::Sync:
        return true;
    case CliOptions::HistoryAction::List:
        return !options.database.isEmpty();
    case CliOptions::HistoryAction::Export:
    case CliOptions::HistoryAction::Show:
        return options.historyFile.startsWith(kDbPrefix);
    // Delete, verify, sign and compare stay local even when given a db: name.
    default:
        return false;
    }
}

int runDatabaseHistoryCommand(const CliOptions& options, QIODevice* out, QIODevice* err)
{
    const QString url = databaseOf(options);
    // Sync and db: names can reach this point without --db, so the environment may be the only
    // source; with neither set it is a usage error.
    if (url.isEmpty()) {
        message(err, QStringLiteral("no central store: give --db URL or set LOGDESK_DB"));
        return ExitUsage;
    }
    if (options.historyAction == CliOptions::HistoryAction::List)
        return listDatabase(url, out, err);
    if (options.historyAction == CliOptions::HistoryAction::Sync)
        return syncPending(url, historyDirOf(options), out, err);

    bool ok = false;
    // Everything after db: must parse as an integer, so db:abc and a bare db: both fail here.
    const qint64 id = options.historyFile.mid(kDbPrefix.size()).toLongLong(&ok);
    if (!ok) {
        message(err, QStringLiteral("\"%1\" is not db:<id> with a download id of history list --db")
                         .arg(options.historyFile));
        return ExitUsage;
    }
    if (options.historyAction == CliOptions::HistoryAction::Export) {
        // Export targets are checked before the fetch, so a bad output path costs no request to
        // the store.
        const QString bad = checkExportTargets(options, true);
        if (!bad.isEmpty()) {
            message(err, bad);
            return ExitUsage;
        }
    }
    CentralStore store(url);
    Download download;
    CentralEntry entry;
    const CentralResult fetched = store.fetch(id, &download, &entry);
    if (!fetched.ok) {
        message(err, fetched.errorText);
        return exitFor(fetched);
    }
    const Summary summary = Summary::compute(download);
    if (options.historyAction == CliOptions::HistoryAction::Show) {
        // As the local show prints a file, with what the store knows of it instead of a check
        // of the file's fingerprint (the store keeps the values, not the file).
        JsonWriter w(out);
        w.beginObject();
        w.key("file");
        w.value(kDbPrefix + QString::number(id));
        w.key("database");
        w.value(CentralStore::redacted(url));
        w.key("host");
        w.value(entry.host);
        w.key("fingerprint");
        // A store entry without a fingerprint is written as null, not as an empty string.
        if (entry.fingerprint.isEmpty())
            w.null();
        else
            w.value(entry.fingerprint);
        writeDownloadJson(w, download, summary);
        w.endObject();
        w.finishLine();
        return w.flush() ? ExitOk : ExitUsage;
    }
    // Every failed output is reported, and any single failure makes the exit code a usage error.
    const QStringList failed = writeExports(download, summary, options, true, err);
    for (const QString& text : failed)
        message(err, text);
    return failed.isEmpty() ? ExitOk : ExitUsage;
}
