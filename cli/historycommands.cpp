/*
 * Carries out the tool's history commands on a folder of stored downloads, writing JSON to the
 * output device and plain messages to the error device, and returns an exit code for each.
 * runHistoryCommand first hands database history commands off, then picks the folder and runs
 * list, verify and compare on it directly. For sign, delete, export and show it first resolves one
 * file name. Export checks its targets and the audit trail before the file is opened. Every JSON
 * document goes through a JsonWriter, and a failed flush turns any command's result into
 * ExitUsage; the catalog, download and saved-file writers are declared in the header for use
 * outside this file.
 */
#include "historycommands.h"

#include "auditcommands.h"
#include "centralcommands.h"
#include "clirunner.h"
#include "exportoutput.h"
#include "jsonwriter.h"
#include "recordoutput.h"

#include <apppaths.h>
#include <comparereport.h>
#include <comparison.h>
#include <computerclock.h>
#include <historystore.h>
#include <recordedclock.h>
#include <reportcontent.h>
#include <summary.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

void writeDownloadJson(JsonWriter& w, const Download& d, const Summary& s)
{
    // The keys continue an object the caller has opened, so the caller can put its own members
    // such as "file" before these.
    w.key("downloadedAt");
    writeComputerTime(w, d.downloadedAt);
    w.key("programVersion");
    w.value(d.programVersion);
    w.key("downloadUnit");
    w.value(qint64(d.downloadUnit));
    w.key("announcedCount");
    w.value(qint64(d.announcedCount));
    w.key("unreadableRows");
    w.value(qint64(d.unreadableRows));
    w.newline();
    w.key("device");
    writeDeviceParam(w, d.device);
    w.newline();
    w.key("data");
    writeDataParam(w, d.data);
    w.newline();
    w.key("summary");
    writeSummaryJson(w, d, s);
    w.newline();
    w.key("marks");
    w.beginArray();
    for (const DownloadMark& m : d.marks) {
        w.newline();
        w.beginObject();
        w.key("time");
        // Mark times are written with the clock taken from the download itself, so they read as
        // its logger recorded them.
        writeRecordedTime(w, RecordedClock::of(d), m.time);
        w.key("temperature");
        w.value(m.temperature);
        w.key("humidity");
        w.value(m.humidity);
        w.endObject();
    }
    // The closing break is added only after at least one mark, so an empty list prints as [] on
    // one line.
    if (!d.marks.isEmpty())
        w.newline();
    w.endArray();
}

namespace {

// The desktop program's name, which names its per-user folders.
const char* const kProgramName = "logdesk";

void message(QIODevice* err, const QString& text)
{
    // Every message carries the tool's name and ends with a line break, so each call is one line
    // on the error device.
    err->write(QStringLiteral("logdesk-cli: %1\n").arg(text).toUtf8());
}

// A bare name is a file of the History folder (with or without ".d") before one of the working
// folder; a path with a folder in it is taken as given.
QString resolveFile(const QString& file, const QString& folder)
{
    // Either kind of slash makes a name a path, so a Windows-style path is never searched for in
    // the History folder. A bare "run1" tries folder/run1, then folder/run1 with the store's
    // suffix, then run1 relative to the working folder.
    if (!file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'))) {
        const QDir dir(folder);
        for (const QString& name : {file, file + QLatin1Char('.') + HistoryStore::suffix()}) {
            const QFileInfo info(dir.filePath(name));
            // A dangling symbolic link still counts as found, so the later open reports why it
            // fails instead of "no history file".
            if (info.exists() || info.isSymLink())
                return info.absoluteFilePath();
        }
    }
    const QFileInfo given(file);
    if (given.exists() || given.isSymLink())
        return given.absoluteFilePath();
    // An empty result means not found; every caller tests isEmpty rather than opening it.
    return QString();
}

// The members of a sign-off: its time (when known), the account, its full name, the meaning
// and the comment.
void writeSignOff(JsonWriter& w, const SignOff& o)
{
    // Without a valid time the "time" key is left out entirely; the sign-off that signHistory
    // prints has none.
    if (o.time.isValid()) {
        w.key("time");
        w.value(o.time.toString(Qt::ISODate));
    }
    w.key("user");
    w.value(o.user);
    w.key("name");
    w.value(o.name);
    w.key("meaning");
    w.value(o.meaning);
    w.key("comment");
    w.value(o.comment);
}

QString noHistoryFileText(const QString& file, const QString& folder)
{
    // The same bare-name test as resolveFile, so the message names the folders that were actually
    // searched.
    const bool bare = !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'));
    return bare ? QStringLiteral("no history file %1 (looked in %2, then in the working folder)")
                      .arg(file, QDir::toNativeSeparators(folder))
                : QStringLiteral("no history file %1").arg(file);
}

void writeIntegrity(JsonWriter& w, const HistoryIntegrity& i, ComputerClock* clock = nullptr)
{
    w.key("state");
    w.value(integrityStateText(i.state));
    w.key("fingerprint");
    // An empty fingerprint is printed as null, not as an empty string.
    if (i.fingerprint.isEmpty())
        w.null();
    else
        w.value(i.fingerprint);
    w.key("savedAt");
    writeComputerTime(w, i.savedAt, clock);
}

int listHistory(const QString& folder, QIODevice* out, QIODevice* err)
{
    // A folder not made yet holds nothing; anything else by that name is not a history.
    const QFileInfo info(folder);
    // A plain file with the folder's name stops the command before any JSON is written.
    if (info.exists() && !info.isDir()) {
        message(err, QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder)));
        return ExitHistory;
    }
    const QList<HistoryEntry> entries = HistoryStore::catalog(folder);
    JsonWriter w(out);
    w.beginObject();
    w.key("folder");
    w.value(QDir::toNativeSeparators(folder));
    w.key("entries");
    w.beginArray();
    int unreadable = 0;
    // One clock serves every entry, so all of the list's computer times share it.
    ComputerClock clock;
    for (const HistoryEntry& e : entries) {
        writeCatalogEntry(w, e, true, nullptr, &clock);
        // Unreadable files are only counted here; they are reported after the list and do not
        // change the exit code.
        unreadable += e.readable ? 0 : 1;
    }
    if (!entries.isEmpty())
        w.newline();
    w.endArray();
    w.endObject();
    w.finishLine();
    // The output is checked before the warning, so a broken output gives ExitUsage. With 3 of 10
    // files unreadable, the warning reads "3 of 10" and the command still exits with ExitOk.
    if (!w.flush()) {
        message(err, QStringLiteral("cannot write the standard output"));
        return ExitUsage;
    }
    if (unreadable > 0)
        message(err, QStringLiteral("warning: %1 of %2 history files cannot be read; see \"error\" in the list")
                         .arg(unreadable)
                         .arg(entries.size()));
    return ExitOk;
}

// Everything about one stored download but its samples.
bool printStored(QIODevice* out, const QString& path, const HistoryOpenResult& opened, const Summary& s,
                 const QString& folder)
{
    const Download& d = opened.download;
    JsonWriter w(out);
    w.beginObject();
    w.key("file");
    w.value(QDir::toNativeSeparators(path));
    writeIntegrity(w, opened.integrity);
    w.key("signOffs");
    w.beginArray();
    // Sign-offs are looked up in the folder's audit trail by the record's fingerprint, not by its
    // file name.
    for (const SignOff& o : AuditTrail::signOffs(folder, opened.integrity.fingerprint)) {
        w.beginObject();
        writeSignOff(w, o);
        w.endObject();
    }
    w.endArray();
    // The download's members continue the same object after "file", the integrity and "signOffs".
    writeDownloadJson(w, d, s);
    w.endObject();
    w.finishLine();
    return w.flush();
}

// One JSON line per file; exit 7 when any is modified or unreadable.
int verifyHistory(const CliOptions& options, const QString& folder, QIODevice* out, QIODevice* err)
{
    QStringList paths;
    // With no files named, every file in the folder's catalog is checked.
    if (options.historyFiles.isEmpty()) {
        for (const HistoryEntry& e : HistoryStore::catalog(folder))
            paths << e.filePath;
    } else {
        for (const QString& file : options.historyFiles) {
            const QString path = resolveFile(file, folder);
            // A name that does not resolve is kept as typed, so its open fails and prints an
            // "error" line while the remaining files are still checked.
            paths << (path.isEmpty() ? file : path);
        }
    }
    int bad = 0;
    for (const QString& path : paths) {
        const HistoryOpenResult opened = HistoryStore::open(path);
        const HistoryIntegrity& i = opened.integrity;
        // A fresh writer for each file makes each file's result one complete JSON line. The flush
        // is checked right away, so a broken output stops the loop.
        JsonWriter w(out);
        w.beginObject();
        w.key("file");
        w.value(QFileInfo(path).fileName());
        w.key("path");
        w.value(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
        writeIntegrity(w, i);
        if (!opened.ok) {
            w.key("error");
            w.value(opened.errorText);
        }
        w.endObject();
        w.finishLine();
        if (!w.flush()) {
            message(err, QStringLiteral("cannot write the standard output"));
            return ExitUsage;
        }
        // Only Modified and Unreadable count as bad; any other state is printed but does not
        // affect the exit code.
        if (i.state == IntegrityState::Modified || i.state == IntegrityState::Unreadable) {
            ++bad;
            message(err, i.state == IntegrityState::Modified
                             ? QStringLiteral("%1 was changed after it was saved").arg(QDir::toNativeSeparators(path))
                             : QStringLiteral("cannot check %1").arg(opened.errorText));
        }
    }
    return bad > 0 ? ExitIntegrity : ExitOk;
}

int signHistory(const CliOptions& options, const QString& path, const QString& folder, QIODevice* out,
                QIODevice* err)
{
    // An open failure stops the command before any integrity check, with ExitHistory.
    const HistoryOpenResult opened = HistoryStore::open(path);
    if (!opened.ok) {
        message(err, QStringLiteral("cannot open %1").arg(opened.errorText));
        return ExitHistory;
    }
    // A sign-off vouches for a record by its fingerprint: only an intact record has one to vouch for.
    if (opened.integrity.state != IntegrityState::Intact) {
        message(err, opened.integrity.state == IntegrityState::Modified
                         ? QStringLiteral("%1 was changed after it was saved; it cannot be signed")
                               .arg(QDir::toNativeSeparators(path))
                         : QStringLiteral("%1 carries no fingerprint (saved by an older version); it cannot be signed")
                               .arg(QDir::toNativeSeparators(path)));
        return ExitIntegrity;
    }
    // The sign-off is stored against the file name, the logger's serial number and the fingerprint
    // checked just above.
    const AuditResult r = AuditTrail::appendSignOff(folder, QFileInfo(path).fileName(),
                                                    opened.download.device.serialNumber,
                                                    opened.integrity.fingerprint, options.meaning, options.comment);
    if (!r.ok) {
        message(err, QStringLiteral("%1; the sign-off was not recorded").arg(r.errorText));
        return ExitHistory;
    }
    // The printed sign-off is rebuilt from the current actor and the options, not read back from
    // the trail. It has no time, so writeSignOff leaves "time" out.
    const AuditActor actor = AuditActor::current();
    SignOff signOff;
    signOff.user = actor.user;
    signOff.name = actor.name;
    signOff.host = actor.host;
    signOff.meaning = options.meaning;
    signOff.comment = options.comment;
    JsonWriter w(out);
    w.beginObject();
    w.key("signed");
    w.value(QDir::toNativeSeparators(path));
    w.key("fingerprint");
    w.value(opened.integrity.fingerprint);
    writeSignOff(w, signOff);
    w.endObject();
    w.finishLine();
    return w.flush() ? ExitOk : ExitUsage;
}

// Several stored downloads side by side: their summaries in the order given, and the PDF.
int compareHistory(const CliOptions& options, const QString& folder, QIODevice* out, QIODevice* err)
{
    QStringList paths;
    // Every name must resolve; the first one that does not ends the command with ExitHistory
    // before any file is opened.
    for (const QString& file : options.historyFiles) {
        const QString path = resolveFile(file, folder);
        if (path.isEmpty()) {
            message(err, noHistoryFileText(file, folder));
            return ExitHistory;
        }
        paths << path;
    }
    Comparison comparison;
    QString error;
    // All files are opened together, and one failure rejects the whole comparison.
    if (!comparison.open(paths, &error)) {
        message(err, QStringLiteral("cannot open %1").arg(error));
        return ExitHistory;
    }
    // The PDF is written before the JSON, so a PDF failure exits with ExitUsage and nothing on the
    // output.
    if (!options.pdfFile.isEmpty()) {
        const ExportResult pdf = CompareReport::writePdf(comparison, CompareAlignment::RealTime, options.pdfFile);
        if (!pdf.ok) {
            message(err, QStringLiteral("cannot write %1: %2").arg(options.pdfFile, pdf.errorText));
            return ExitUsage;
        }
    }
    JsonWriter w(out);
    w.beginObject();
    w.key("downloads");
    w.beginArray();
    for (const ComparedDownload& item : comparison.items) {
        w.newline();
        w.beginObject();
        w.key("file");
        w.value(QDir::toNativeSeparators(item.path));
        w.key("deviceId");
        w.value(qint64(item.download.device.deviceId));
        w.key("serialNumber");
        w.value(item.download.device.serialNumber);
        w.key("description");
        w.value(item.download.device.description);
        w.key("summary");
        writeSummaryJson(w, item.download, item.summary);
        w.endObject();
    }
    if (!comparison.items.isEmpty())
        w.newline();
    w.endArray();
    w.endObject();
    w.finishLine();
    if (!w.flush()) {
        message(err, QStringLiteral("cannot write the standard output"));
        return ExitUsage;
    }
    return ExitOk;
}

} // namespace

void writeCatalogEntry(JsonWriter& w, const HistoryEntry& e, bool withState, const QString* host,
                       ComputerClock* clock)
{
    // The break is only marked as pending, so it lands after the comma that separates this entry
    // from the one before it.
    w.newline();
    w.beginObject();
    w.key("file");
    w.value(e.fileName);
    w.key("path");
    w.value(QDir::toNativeSeparators(e.filePath));
    w.key("readable");
    w.value(e.readable);
    // An unreadable entry carries only its error (and "state" when asked) and closes early,
    // without device or recording facts.
    if (!e.readable) {
        if (withState) {
            w.key("state");
            w.value(integrityStateText(IntegrityState::Unreadable));
        }
        w.key("error");
        w.value(e.errorText);
        w.endObject();
        return;
    }
    if (withState) {
        // The integrity comes from the catalog's stored fields, so listing never opens or rehashes
        // the files.
        HistoryIntegrity integrity;
        integrity.state = e.integrity; // from the folder's index, found when the file last changed
        integrity.fingerprint = e.fingerprint;
        integrity.savedAt = e.savedAt;
        writeIntegrity(w, integrity, clock);
    }
    w.key("deviceId");
    w.value(qint64(e.deviceId));
    w.key("serialNumber");
    w.value(e.serialNumber);
    w.key("description");
    w.value(e.description);
    // The recording's times as its logger recorded them, whatever this computer's zone.
    w.key("firstTime");
    writeRecordedTime(w, RecordedClock::of(e), e.firstTime);
    w.key("lastTime");
    writeRecordedTime(w, RecordedClock::of(e), e.lastTime);
    w.key("count");
    w.value(qint64(e.count));
    w.key("verdict");
    w.value(verdictText(e.verdict));
    // "host" appears only when the caller passes a pointer; listHistory passes none.
    if (host) {
        w.key("host");
        w.value(*host);
    }
    w.endObject();
}

QString defaultHistoryDir()
{
    // The desktop program's rule (AppPaths), under the program's name, which names its per-user
    // folders: the tool and the program share one History.
    const QString ownName = QCoreApplication::applicationName();
    // The application name is swapped only for the path lookup. Restoring it afterwards keeps the
    // tool's own name for everything else that uses it.
    QCoreApplication::setApplicationName(QLatin1String(kProgramName));
    const QString folder = AppPaths::current().historyDir();
    QCoreApplication::setApplicationName(ownName);
    return folder;
}

void writeHistorySavedJson(JsonWriter& w, const HistorySaveResult& saved)
{
    w.key("history");
    w.beginObject();
    w.key("file");
    w.value(QDir::toNativeSeparators(saved.filePath));
    w.key("replaced");
    w.beginArray();
    for (const QString& older : saved.replacedPaths)
        w.value(QDir::toNativeSeparators(older));
    w.endArray();
    w.endObject();
}

QString historyDirOf(const CliOptions& options)
{
    // An empty --history-dir counts as not given.
    return options.historyDir.isEmpty() ? defaultHistoryDir() : options.historyDir;
}

int runHistoryCommand(const CliOptions& options, QIODevice* out, QIODevice* err)
{
    // Database commands are checked first, before any local folder is looked up.
    if (isDatabaseHistoryCommand(options))
        return runDatabaseHistoryCommand(options, out, err);
    const QString folder = historyDirOf(options);
    if (options.historyAction == CliOptions::HistoryAction::List)
        return listHistory(folder, out, err);
    if (options.historyAction == CliOptions::HistoryAction::Verify)
        return verifyHistory(options, folder, out, err);
    if (options.historyAction == CliOptions::HistoryAction::Compare)
        return compareHistory(options, folder, out, err);

    // List, verify and compare take their own file names, so the single historyFile is resolved
    // only for the remaining actions.
    const QString path = resolveFile(options.historyFile, folder);
    if (path.isEmpty()) {
        message(err, noHistoryFileText(options.historyFile, folder));
        return ExitHistory;
    }

    if (options.historyAction == CliOptions::HistoryAction::Sign)
        return signHistory(options, path, folder, out, err);

    if (options.historyAction == CliOptions::HistoryAction::Delete) {
        const HistoryRemoveResult r = HistoryStore::remove(path);
        if (!r.ok) {
            message(err, QStringLiteral("cannot delete %1").arg(r.errorText)); // the text begins with the path
            return ExitHistory;
        }
        JsonWriter w(out);
        w.beginObject();
        w.key("deleted");
        w.value(QDir::toNativeSeparators(path));
        w.endObject();
        w.finishLine();
        return w.flush() ? ExitOk : ExitUsage;
    }

    if (options.historyAction == CliOptions::HistoryAction::Export) {
        // Export targets and the audit trail are checked before the possibly large file is opened.
        // A bad target exits with ExitUsage; an unusable trail exits with ExitHistory.
        const QString bad = checkExportTargets(options, true, path);
        if (!bad.isEmpty()) {
            message(err, bad);
            return ExitUsage;
        }
        const QString unusable = auditCheck(options);
        if (!unusable.isEmpty()) {
            message(err, unusable);
            return ExitHistory;
        }
    }
    const HistoryOpenResult opened = HistoryStore::open(path);
    if (!opened.ok) {
        message(err, QStringLiteral("cannot open %1").arg(opened.errorText)); // the text begins with the path
        return ExitHistory;
    }
    // The summary is computed once and shared by show and export.
    const Summary summary = Summary::compute(opened.download);
    if (options.historyAction == CliOptions::HistoryAction::Show) {
        if (!printStored(out, path, opened, summary, folder)) {
            message(err, QStringLiteral("cannot write the standard output"));
            return ExitUsage;
        }
        return ExitOk;
    }
    // The export record carries the stored file's integrity and its sign-offs, fetched by
    // fingerprint just as show does.
    ReportRecord record;
    record.stored = true;
    record.integrity = opened.integrity;
    record.signOffs = AuditTrail::signOffs(folder, opened.integrity.fingerprint);
    const QStringList failed = writeExports(opened.download, summary, options, true, err, path, &record);
    for (const QString& text : failed)
        message(err, text);
    // Each failed export has already been reported, and any failure makes the exit code ExitUsage.
    return failed.isEmpty() ? ExitOk : ExitUsage;
}
