#pragma once

#include "dataset_global.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class DeviceParam;

// The names of the actions the trail records.
namespace auditaction {
inline QString settingsWritten() { return QStringLiteral("settings-written"); }
inline QString recordingStarted() { return QStringLiteral("recording-started"); }
inline QString recordingStopped() { return QStringLiteral("recording-stopped"); }
inline QString downloadSaved() { return QStringLiteral("download-saved"); }
inline QString downloadReplaced() { return QStringLiteral("download-replaced"); }
inline QString exportWritten() { return QStringLiteral("export-written"); }
inline QString historyDeleted() { return QStringLiteral("history-deleted"); }
inline QString reviewSigned() { return QStringLiteral("review-signed"); }
} // namespace auditaction

// An action's own fields, in the order they are written.
using AuditFields = QVector<QPair<QString, QJsonValue>>;

enum class AuditError : quint8 {
    None = 0,
    Unwritable, // the trail's file cannot be made or written (read-only folder, full disk)
    Locked,     // another program held the trail for too long
    Unreadable, // the trail's file cannot be read
};

struct DATASET_EXPORT AuditResult
{
    bool ok = false;
    AuditError error = AuditError::None;
    QString errorText; // English, naming the file
};

// Who acts: the operating-system account, its full name when the account has one, the machine.
struct DATASET_EXPORT AuditActor
{
    QString user;
    QString name;
    QString host;

    static AuditActor current();
};

// One line of the trail, as read back.
struct DATASET_EXPORT AuditEntry
{
    int line = 0;      // 1 for the first line of the file
    QJsonObject fields; // every field of the line, "time", "user", "action" ... included
    QByteArray text;    // the line as stored, without its line end
    QString time() const { return fields.value(QStringLiteral("time")).toString(); }
    QString action() const { return fields.value(QStringLiteral("action")).toString(); }
};

struct DATASET_EXPORT AuditReadResult
{
    bool ok = false;
    AuditError error = AuditError::None;
    QString errorText;
    QList<AuditEntry> entries; // in file order; lines that are no JSON object are left out
};

// A review sign-off of a stored download, as its entry in the trail holds it.
struct DATASET_EXPORT SignOff
{
    QDateTime time;  // UTC
    QString user;    // login
    QString name;    // full name, empty when the account has none
    QString host;
    QString meaning; // "reviewed", "approved", "rejected"
    QString comment;
};

struct DATASET_EXPORT AuditVerifyResult
{
    bool ok = false;       // the file could be read (a missing file is an empty, intact trail)
    QString errorText;
    bool intact = false;
    int count = 0;         // lines checked
    int brokenLine = 0;    // the first line that breaks the chain, 0 when intact
    QString reason;        // why that line breaks it (English)
};

// The audit trail of a History folder: the file "audit.jsonl" in it, one JSON object a line,
// appended to and never rewritten. Every line carries the time (UTC), the account, the host, the
// program, the action and its fields, "prev", the SHA-256 of the previous line's bytes (of the
// empty string for the first line), and "hash", the SHA-256 of the line itself without that last
// member. An edited line then fails its own hash, and a removed, added or moved line breaks the
// "prev" of the line after it. Appending takes an exclusive lock on the file, so two programs
// never interleave their lines or fork the chain.
class DATASET_EXPORT AuditTrail
{
public:
    static QString fileName() { return QStringLiteral("audit.jsonl"); }
    static QString filePath(const QString& folder);

    // "logdesk 2.00" / "logdesk-cli 2.00": the program's name and version, set once at start
    // (defaults to the application name and this build's version).
    static void setProgram(const QString& program);
    static QString program();

    // Whether an entry could be appended now (the folder made if missing, the file opened for
    // writing and locked), without writing one: asked before an action that cannot be undone.
    static AuditResult checkWritable(const QString& folder);

    // Appends one entry. A failure leaves the file as it was.
    static AuditResult append(const QString& folder, const QString& action, const AuditFields& fields);

    static AuditReadResult read(const QString& folder);
    static AuditVerifyResult verify(const QString& folder);

    // A sign-off: the account attests, with the stored download's fingerprint, that it reviewed,
    // approved or rejected that record.
    static QStringList signMeanings(); // "reviewed", "approved", "rejected"
    static AuditResult appendSignOff(const QString& folder, const QString& fileName, const QString& serial,
                                     const QString& fingerprint, const QString& meaning, const QString& comment);
    // The sign-offs of the record with this fingerprint, oldest first.
    static QList<SignOff> signOffs(const QString& folder, const QString& fingerprint);

    // The settings that differ between two reads of a logger, as {"field": {"old": v, "new": v}};
    // the logger's clock and the write flag are left out (they change on every write).
    static QJsonObject settingsChanges(const DeviceParam& before, const DeviceParam& after);

    // SHA-256 in lower-case hexadecimal.
    static QString sha256Hex(const QByteArray& bytes);
    // Of a file's contents; empty when it cannot be read.
    static QString fileSha256Hex(const QString& path);
};
