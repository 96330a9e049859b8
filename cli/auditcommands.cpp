/*
 * Connects the command line to the audit trail of a History folder. runAuditCommand takes the
 * folder from the options, sends audit verify to verifyAudit and every other audit action to
 * listAudit. listAudit prints the raw text of each entry that passes the --action and --since
 * filters. verifyAudit writes one JSON object and has its own exit code for a broken trail. Other
 * commands use auditCheck, auditAppend and auditExport to check the trail before an action that
 * cannot be undone and to record it afterwards; each returns an empty string on success and a
 * message otherwise.
 */
#include "auditcommands.h"

#include "clirunner.h"
#include "historycommands.h"
#include "jsonwriter.h"

#include <download.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

namespace {

// Every message on err starts with the tool prefix, ends with a newline and is written as UTF-8.
void message(QIODevice* err, const QString& text)
{
    err->write(QStringLiteral("logdesk-cli: %1\n").arg(text).toUtf8());
}

// --since: an ISO 8601 date-time (with Z or an offset, else local time) or a date (its start).
QDateTime parseSince(const QString& text)
{
    // The date-time form is tried first. A bare date such as 2024-03-01 fails that parse and falls
    // to the QDate branch, which gives the start of that day in local time.
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            t = day.startOfDay();
    }
    // The result is invalid when neither form parses, and listAudit reports that as a usage error.
    return t;
}

int listAudit(const CliOptions& options, const QString& folder, QIODevice* out, QIODevice* err)
{
    // Stays invalid when --since is absent, so the time filter below keeps every entry.
    QDateTime since;
    if (!options.since.isEmpty()) {
        since = parseSince(options.since);
        if (!since.isValid()) {
            message(err, QStringLiteral("--since needs a date or date-time such as 2024-03-01 or "
                                        "2024-03-01T08:00:00Z, not \"%1\"")
                             .arg(options.since));
            return ExitUsage;
        }
    }
    // A failed read of the trail is a History error, not a usage error.
    const AuditReadResult r = AuditTrail::read(folder);
    if (!r.ok) {
        message(err, r.errorText);
        return ExitHistory;
    }
    // The selected lines are gathered first and written in one call, so a short write shows up as
    // a size mismatch.
    QByteArray text;
    for (const AuditEntry& e : r.entries) {
        if (!options.actionFilter.isEmpty() && e.action() != options.actionFilter)
            continue;
        // QDateTime compares instants, so an entry stamped with an offset is compared correctly
        // against a --since given in Z or local time.
        if (since.isValid() && QDateTime::fromString(e.time(), Qt::ISODateWithMs) < since)
            continue;
        text += e.text + '\n';
    }
    // A write that returns fewer bytes than were gathered, or -1, counts as a failed output.
    if (out->write(text) != text.size()) {
        message(err, QStringLiteral("cannot write the standard output"));
        return ExitUsage;
    }
    return ExitOk;
}

int verifyAudit(const QString& folder, QIODevice* out, QIODevice* err)
{
    // ok is false only when the trail could not be checked; a trail that was read but fails its
    // check comes back ok with intact false.
    const AuditVerifyResult r = AuditTrail::verify(folder);
    if (!r.ok) {
        message(err, r.errorText);
        return ExitHistory;
    }
    JsonWriter w(out);
    w.beginObject();
    w.key("file");
    w.value(QDir::toNativeSeparators(AuditTrail::filePath(folder)));
    w.key("state");
    w.value(QLatin1String(r.intact ? "intact" : "broken"));
    w.key("entries");
    w.value(qint64(r.count));
    // line and reason are written only for a broken trail, so an intact result has just file,
    // state and entries.
    if (!r.intact) {
        w.key("line");
        w.value(qint64(r.brokenLine));
        w.key("reason");
        w.value(r.reason);
    }
    w.endObject();
    w.finishLine();
    // The output failure is checked before the integrity outcome, so a report that was lost is a
    // usage error.
    if (!w.flush()) {
        message(err, QStringLiteral("cannot write the standard output"));
        return ExitUsage;
    }
    // The JSON is already on out; the broken state is also written to err and gets its own exit
    // code, which keeps it apart from a read failure.
    if (!r.intact) {
        message(err, QStringLiteral("the audit trail is broken: %1").arg(r.reason));
        return ExitIntegrity;
    }
    return ExitOk;
}

} // namespace

QString auditCheck(const CliOptions& options)
{
    const AuditResult r = AuditTrail::checkWritable(historyDirOf(options));
    // The suffix tells the user that the pending action was not started.
    return r.ok ? QString() : r.errorText + QStringLiteral("; nothing was done");
}

QString auditAppend(const CliOptions& options, const QString& action, const AuditFields& fields)
{
    const AuditResult r = AuditTrail::append(historyDirOf(options), action, fields);
    return r.ok ? QString() : r.errorText;
}

QString auditExport(const CliOptions& options, const QString& path, const QString& format, const Download& download,
                    const QString& historyFile)
{
    // The path is recorded as absolute with native separators, so a relative output name is logged
    // without ambiguity.
    const QFileInfo info(path);
    AuditFields fields{{QStringLiteral("path"), QDir::toNativeSeparators(info.absoluteFilePath())},
                       {QStringLiteral("format"), format}};
    // A device or pipe keeps nothing to hash.
    const QString sha = info.isFile() ? AuditTrail::fileSha256Hex(path) : QString();
    // An empty digest is stored as JSON null rather than an empty string.
    fields.append({QStringLiteral("sha256"), sha.isEmpty() ? QJsonValue() : QJsonValue(sha)});
    fields.append({QStringLiteral("serial"), download.device.serialNumber});
    if (!historyFile.isEmpty())
        fields.append({QStringLiteral("file"), QFileInfo(historyFile).fileName()});
    const QString failed = auditAppend(options, auditaction::exportWritten(), fields);
    // The file exists by now, so the message says so and lowercases the first letter of the
    // trail's message to continue the sentence: a message beginning "Cannot" becomes "x.csv was
    // written, but cannot …".
    return failed.isEmpty() ? QString()
                            : QStringLiteral("%1 was written, but %2").arg(path, failed.left(1).toLower() + failed.mid(1));
}

int runAuditCommand(const CliOptions& options, QIODevice* out, QIODevice* err)
{
    const QString folder = historyDirOf(options);
    // Any action other than Verify is treated as List; for the audit command parseArguments only
    // ever sets List or Verify.
    if (options.auditAction == CliOptions::AuditAction::Verify)
        return verifyAudit(folder, out, err);
    return listAudit(options, folder, out, err);
}
