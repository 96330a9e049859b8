/*
 * Keeps the audit trail file. append builds an entry as raw JSON text member by member, so the
 * bytes hashed are exactly the bytes stored. LockedTrail then opens and exclusively locks the file
 * through auditsystem, reads the last line for "prev", adds "hash", writes and syncs, and cuts the
 * file back if anything fails. read and verify split the file into lines, and verify recomputes
 * each line's hash and its link to the line before. Sign-offs are appends and reads of one action.
 */
#include "audittrail.h"

#include "auditsystem_p.h"
#include "dataset_log.h"
#include "recordfields_p.h"

#include "logdesk_version.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSysInfo>

#include "records.h"

namespace {

// How long an append waits for another program's append to end.
constexpr int kLockTimeoutMs = 10000;
// The line ends with this member: ,"hash":"<64 hex digits>"}
const char kHashKey[] = ",\"hash\":\"";
// The 9 bytes of kHashKey, 64 hex digits, and the closing quote and brace make 75, so verify finds
// the key at size - 75.
constexpr int kHashSuffixSize = 9 + 64 + 2;

QMutex g_programLock;
QString g_program;

// QJsonDocument writes only arrays and objects, so the value is wrapped in a one-element array and
// the brackets are cut off. For example, 5 gives [5] and then 5, and a string keeps its quotes and
// escapes.
QByteArray jsonText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray member(const QString& key, const QJsonValue& value)
{
    return jsonText(key) + ':' + jsonText(value);
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString unwritable(const QString& path, const QString& why)
{
    return QStringLiteral("The audit trail %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), why);
}

AuditResult failure(AuditError error, const QString& text)
{
    qCDebug(lcDataset) << "AuditTrail" << text;
    AuditResult r;
    r.error = error;
    r.errorText = text;
    return r;
}

// The folder made if missing; false when that is not possible.
bool prepareFolder(const QString& folder, QString* why)
{
    const QFileInfo info(folder);
    // An empty path is refused outright, and an existing non-folder cannot be turned into a
    // folder.
    if (folder.isEmpty() || (info.exists() && !info.isDir())) {
        *why = QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        *why = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

// The file's last line without its line end (empty for an empty file), read backwards from the end.
bool lastLine(QFile& file, qint64 size, QByteArray* line)
{
    line->clear();
    // A final line end is stepped over so the last line is the text before it. For "a\nb\n" of
    // size 4, end becomes 3; one chunk "a\nb" is read, its newline is at 1, and the line is "b".
    qint64 end = size;
    if (end > 0) {
        if (!file.seek(end - 1))
            return false;
        if (file.read(1) == "\n")
            --end;
    }
    QByteArray tail; // the bytes from pos to end
    qint64 pos = end;
    while (pos > 0) {
        // Chunks of up to 4096 bytes are read backwards. A newline can only lie in the newest
        // chunk, since an earlier chunk with one would have ended the loop. That chunk sits at the
        // front of tail, so its index is valid in tail too.
        const qint64 chunk = qMin<qint64>(4096, pos);
        pos -= chunk;
        if (!file.seek(pos))
            return false;
        const QByteArray part = file.read(chunk);
        if (part.size() != chunk)
            return false;
        tail.prepend(part);
        const int newline = part.lastIndexOf('\n');
        if (newline >= 0) {
            *line = tail.mid(newline + 1);
            return true;
        }
    }
    *line = tail;
    return true;
}

// Holds the trail's file open and exclusively locked.
class LockedTrail
{
public:
    explicit LockedTrail(const QString& path) : m_path(path) {}
    // The QFile is closed first. It was opened with DontCloseHandle, so the descriptor stays for
    // closeLocked to unlock and close. Copying is deleted so one descriptor is never released
    // twice.
    ~LockedTrail()
    {
        m_file.close();
        auditsystem::closeLocked(m_fd);
    }
    LockedTrail(const LockedTrail&) = delete;
    LockedTrail& operator=(const LockedTrail&) = delete;

    AuditResult open()
    {
        QString why;
        bool timedOut = false;
        m_fd = auditsystem::openLocked(m_path, kLockTimeoutMs, &why, &timedOut);
        if (m_fd < 0)
            return failure(timedOut ? AuditError::Locked : AuditError::Unwritable, unwritable(m_path, why));
        if (!m_file.open(m_fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle))
            return failure(AuditError::Unwritable, unwritable(m_path, m_file.errorString()));
        AuditResult ok;
        ok.ok = true;
        return ok;
    }

    // The given line has no closing brace. "prev" is the SHA-256 of the stored last line, or of no
    // bytes for an empty file. "hash" covers the line closed with '}', which is what verify
    // rebuilds by cutting the last 75 bytes and adding '}'. For example, {"a":1,"prev":"p" is
    // hashed as {"a":1,"prev":"p"}.
    AuditResult append(const QByteArray& lineWithoutPrevAndHash)
    {
        const qint64 size = m_file.size();
        QByteArray previous;
        if (!lastLine(m_file, size, &previous))
            return failure(AuditError::Unwritable, unwritable(m_path, m_file.errorString()));
        QByteArray line = lineWithoutPrevAndHash;
        line += ',' + member(QStringLiteral("prev"), QString::fromLatin1(sha256(previous)));
        line += kHashKey + sha256(line + '}') + "\"}";
        QByteArray bytes;
        // A last line cut short by an earlier failure of another writer: the new one starts on its own line.
        if (size > 0 && !previous.isEmpty() && !endsWithNewline(size))
            bytes += '\n';
        bytes += line + '\n';
        QString why;
        // The size was measured under the lock, so seeking to it appends. flush empties QFile's
        // buffer into the descriptor before sync pushes it to the disk.
        const bool written = m_file.seek(size) && m_file.write(bytes) == bytes.size() && m_file.flush();
        if (!written)
            why = m_file.errorString();
        if (!written || !auditsystem::sync(m_fd, &why)) {
            // Nothing half-written stays: the file goes back to what it held.
            m_file.unsetError();
            // Truncating to the size read before writing removes this entry's bytes, including any
            // newline added after a cut-short line.
            if (!auditsystem::truncate(m_fd, size))
                qCWarning(lcDataset) << "AuditTrail::append could not cut back" << m_path;
            return failure(AuditError::Unwritable, unwritable(m_path, why));
        }
        AuditResult ok;
        ok.ok = true;
        return ok;
    }

private:
    bool endsWithNewline(qint64 size)
    {
        return m_file.seek(size - 1) && m_file.read(1) == "\n";
    }

    QString m_path;
    int m_fd = -1;
    QFile m_file;
};

} // namespace

AuditActor AuditActor::current()
{
    AuditActor a;
    a.user = auditsystem::loginName();
    a.name = auditsystem::fullName();
    a.host = QSysInfo::machineHostName();
    return a;
}

QString AuditTrail::filePath(const QString& folder)
{
    return QDir(folder).absoluteFilePath(fileName());
}

void AuditTrail::setProgram(const QString& program)
{
    QMutexLocker lock(&g_programLock);
    g_program = program;
}

QString AuditTrail::program()
{
    QMutexLocker lock(&g_programLock);
    if (!g_program.isEmpty())
        return g_program;
    // Without setProgram, the result is the application name and this build's version, joined by a
    // space.
    return QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QStringLiteral(LOGDESK_VERSION));
}

AuditResult AuditTrail::checkWritable(const QString& folder)
{
    const QString path = filePath(folder);
    QString why;
    if (!prepareFolder(folder, &why))
        return failure(AuditError::Unwritable, unwritable(path, why));
    // trail releases its lock when it goes out of scope, so nothing is written. Because the open
    // creates a missing file, an empty trail file may be left behind.
    LockedTrail trail(path);
    return trail.open();
}

AuditResult AuditTrail::append(const QString& folder, const QString& action, const AuditFields& fields)
{
    const QString path = filePath(folder);
    QString why;
    if (!prepareFolder(folder, &why))
        return failure(AuditError::Unwritable, unwritable(path, why));

    const AuditActor actor = AuditActor::current();
    // The whole line is built before the lock is taken, so the lock covers only reading the last
    // line, writing and syncing. The members come in this fixed order, followed by the action's
    // fields in vector order.
    QByteArray line = '{' + member(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line += ',' + member(QStringLiteral("user"), actor.user);
    line += ',' + member(QStringLiteral("name"), actor.name);
    line += ',' + member(QStringLiteral("host"), actor.host);
    line += ',' + member(QStringLiteral("program"), program());
    line += ',' + member(QStringLiteral("action"), action);
    for (const auto& f : fields)
        line += ',' + member(f.first, f.second);

    LockedTrail trail(path);
    AuditResult r = trail.open();
    if (r.ok)
        r = trail.append(line);
    if (r.ok)
        qCDebug(lcDataset) << "AuditTrail::append" << action << path;
    return r;
}

namespace {

bool readLines(const QString& path, QList<QByteArray>* lines, QString* error)
{
    QFile file(path);
    // A missing file counts as a trail with no lines: read gives no entries, and verify reports an
    // intact trail with a count of 0.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The audit trail %1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray all = file.readAll();
    *lines = all.split('\n');
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

} // namespace

AuditReadResult AuditTrail::read(const QString& folder)
{
    AuditReadResult r;
    QList<QByteArray> lines;
    if (!readLines(filePath(folder), &lines, &r.errorText)) {
        r.error = AuditError::Unreadable;
        return r;
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonDocument doc = QJsonDocument::fromJson(lines.at(i));
        // Non-object lines are skipped, but numbering follows the file, so each entry keeps its
        // file line number.
        if (!doc.isObject())
            continue;
        AuditEntry e;
        e.line = i + 1;
        e.fields = doc.object();
        e.text = lines.at(i);
        r.entries.append(e);
    }
    r.ok = true;
    return r;
}

AuditVerifyResult AuditTrail::verify(const QString& folder)
{
    AuditVerifyResult r;
    QList<QByteArray> lines;
    if (!readLines(filePath(folder), &lines, &r.errorText))
        return r;
    r.ok = true;
    QByteArray previous;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const int n = i + 1;
        // Returns a copy of r marking the failing line. intact stays false, and count is the last
        // line that passed.
        auto broken = [&r, n](const QString& reason) {
            r.brokenLine = n;
            r.reason = reason;
            return r;
        };
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject())
            return broken(QStringLiteral("line %1 is not a complete entry (changed or cut short)").arg(n));
        const int cut = line.size() - kHashSuffixSize;
        // cut is the index of the comma before "hash". A line shorter than the suffix, or with
        // anything else at that position, has no hash of its own.
        if (cut < 1 || line.mid(cut, int(sizeof kHashKey) - 1) != kHashKey || !line.endsWith("\"}"))
            return broken(QStringLiteral("line %1 carries no hash of its own (changed after it was written)").arg(n));
        const QByteArray stated = line.mid(cut + int(sizeof kHashKey) - 1, 64);
        // Recomputes the hash the way append built it: everything before the hash member, closed
        // with '}'.
        if (sha256(line.left(cut) + '}') != stated)
            return broken(QStringLiteral("line %1 was changed after it was written").arg(n));
        // "prev" sits before the hash member, so an edited "prev" already fails the check above.
        // Reaching this point means the line is intact but follows different bytes. For the first
        // line, previous is empty, which matches the hash of no bytes that append writes into an
        // empty file.
        if (doc.object().value(QStringLiteral("prev")).toString().toLatin1() != sha256(previous)) {
            if (n == 1)
                return broken(QStringLiteral("line 1 is not the first entry written (lines before it were removed)"));
            return broken(QStringLiteral("line %1 does not follow line %2 (a line was removed, added or moved)")
                              .arg(n)
                              .arg(n - 1));
        }
        previous = line;
        r.count = n;
    }
    r.intact = true;
    return r;
}

QStringList AuditTrail::signMeanings()
{
    // appendSignOff writes the meaning as given; nothing here checks it against this list.
    return {QStringLiteral("reviewed"), QStringLiteral("approved"), QStringLiteral("rejected")};
}

AuditResult AuditTrail::appendSignOff(const QString& folder, const QString& fileName, const QString& serial,
                                      const QString& fingerprint, const QString& meaning, const QString& comment)
{
    return append(folder, auditaction::reviewSigned(),
                  {{QStringLiteral("file"), fileName},
                   {QStringLiteral("serial"), serial},
                   {QStringLiteral("fingerprint"), fingerprint},
                   {QStringLiteral("meaning"), meaning},
                   {QStringLiteral("comment"), comment}});
}

QList<SignOff> AuditTrail::signOffs(const QString& folder, const QString& fingerprint)
{
    QList<SignOff> out;
    // An empty fingerprint matches nothing, even entries whose fingerprint field is empty.
    if (fingerprint.isEmpty())
        return out;
    // Entries come in file order, so the oldest is first. A trail that cannot be read yields no
    // entries and therefore no sign-offs.
    for (const AuditEntry& e : read(folder).entries) {
        if (e.action() != auditaction::reviewSigned()
            || e.fields.value(QStringLiteral("fingerprint")).toString() != fingerprint)
            continue;
        SignOff s;
        s.time = QDateTime::fromString(e.time(), Qt::ISODateWithMs).toUTC();
        s.user = e.fields.value(QStringLiteral("user")).toString();
        s.name = e.fields.value(QStringLiteral("name")).toString();
        s.host = e.fields.value(QStringLiteral("host")).toString();
        s.meaning = e.fields.value(QStringLiteral("meaning")).toString();
        s.comment = e.fields.value(QStringLiteral("comment")).toString();
        out.append(s);
    }
    return out;
}

QJsonObject AuditTrail::settingsChanges(const DeviceParam& before, const DeviceParam& after)
{
    QJsonObject changes;
    auto note = [&changes](const char* name, const QJsonValue& a, const QJsonValue& b) {
        if (a != b)
            changes.insert(QLatin1String(name), QJsonObject{{QStringLiteral("old"), a}, {QStringLiteral("new"), b}});
    };
    // An invalid time becomes null. Two invalid times therefore count as unchanged, and a time
    // that becomes invalid shows as null.
    auto timeText = [](const QDateTime& t) { return t.isValid() ? QJsonValue(t.toString(Qt::ISODate)) : QJsonValue(); };
// Each field-list macro calls these once per field name, and #n makes the key. For example,
// NOTE_INT(foo) becomes note("foo", qint64(before.foo), qint64(after.foo)).
#define NOTE_INT(n) note(#n, qint64(before.n), qint64(after.n));
#define NOTE_REAL(n) note(#n, double(before.n), double(after.n));
#define NOTE_TIME(n) note(#n, timeText(before.n), timeText(after.n));
#define NOTE_TEXT(n) note(#n, before.n, after.n);
    DATASET_DEVICE_INT_FIELDS(NOTE_INT)
    DATASET_DEVICE_REAL_FIELDS(NOTE_REAL)
    DATASET_DEVICE_TIME_FIELDS(NOTE_TIME)
    DATASET_DEVICE_TEXT_FIELDS(NOTE_TEXT)
#undef NOTE_INT
#undef NOTE_REAL
#undef NOTE_TIME
#undef NOTE_TEXT
    // The clock runs between two reads, and the write flag is the request's own.
    changes.remove(QStringLiteral("deviceTime"));
    changes.remove(QStringLiteral("writeFlag"));
    return changes;
}

QString AuditTrail::sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(sha256(bytes));
}

QString AuditTrail::fileSha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the file to its end and fails on a read error. An empty file still gives the
    // hash of no bytes, not an empty string.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}
