#include "historyindex.h"

#include "dataset_log.h"
#include "filesystem_p.h"
#include "historyread_p.h"
#include "samplecodec_p.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

constexpr int kApplicationId = 0x4C474449; // "LGDI"
// Version 3 adds the two offsets a recording's times are shown at; an index of an older version is
// made afresh, as any index that is not of this version.
constexpr int kIndexVersion = 3;
// Another process writing the index holds it for a few milliseconds; past this the index is
// left alone and the files are read instead.
constexpr int kBusyTimeoutMs = 250;
// A file's times are only as fine as its file system keeps them (a few milliseconds, two seconds
// on FAT): a file changed again within that step keeps its stamp. A row is therefore trusted only
// when the file had been still for this long before it was read; until then it is read again.
constexpr qint64 kSettleNs = 3LL * 1000 * 1000 * 1000;

// One row a file: its stamp and when it was read, everything the catalog shows and the duplicate
// rule compares, the fingerprint stored at save, the integrity state found when the row was read,
// and a checksum of the row, so a row damaged on disk is read again instead of believed.
const char kTable[] =
    "CREATE TABLE entries ("
    " name TEXT PRIMARY KEY NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL,"
    " changed INTEGER NOT NULL, file_id INTEGER NOT NULL, listed_at INTEGER NOT NULL,"
    " readable INTEGER NOT NULL, error INTEGER NOT NULL, error_text TEXT,"
    " model INTEGER, device_id INTEGER, serial TEXT, description TEXT,"
    " first_time INTEGER, last_time INTEGER, downloaded_at INTEGER, count INTEGER, interval INTEGER,"
    " download_unit INTEGER, verdict INTEGER, format_version INTEGER,"
    " first_sample_time INTEGER, first_temperature REAL, first_humidity REAL,"
    " last_sample_time INTEGER, last_temperature REAL, last_humidity REAL,"
    " fingerprint TEXT, saved_at INTEGER, integrity INTEGER, utc_offset INTEGER, clock_offset INTEGER,"
    " checksum INTEGER)";
const char kSerialIndex[] = "CREATE INDEX entries_serial ON entries(serial)";

const char kColumns[] =
    "name, size, modified, changed, file_id, listed_at, readable, error, error_text, model, device_id, serial,"
    " description, first_time, last_time, downloaded_at, count, interval, download_unit, verdict, format_version,"
    " first_sample_time, first_temperature, first_humidity, last_sample_time, last_temperature, last_humidity,"
    " fingerprint, saved_at, integrity, utc_offset, clock_offset";
constexpr int kColumnCount = 32; // in kColumns; the checksum follows them

QString connectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("logdesk.historyindex.%1").arg(++counter);
}

bool isBusy(const QSqlError& error)
{
    // SQLITE_BUSY and SQLITE_LOCKED
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");
}

class IndexFile
{
public:
    explicit IndexFile(const QString& folder)
        : m_path(QDir(folder).filePath(HistoryIndex::fileName()))
    {
        if (open() && usable())
            return;
        if (m_busy) {
            // Another process is writing it: no reason to doubt it, only no time to wait.
            close();
            return;
        }
        // Not ours, damaged, or of another version: the files are the truth, so start afresh.
        qCDebug(lcDataset) << "HistoryIndex: making the index afresh" << m_path;
        discard();
        if (!open() || !create())
            close();
    }
    ~IndexFile() { close(); }
    IndexFile(const IndexFile&) = delete;
    IndexFile& operator=(const IndexFile&) = delete;

    bool isOpen() const { return !m_name.isEmpty(); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Drops the index after a read found it damaged; the next use makes it again.
    void discard()
    {
        close();
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
    }

private:
    bool open()
    {
        m_name = connectionName();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            qCDebug(lcDataset) << "HistoryIndex: cannot open" << m_path << db.lastError().text();
            close();
            return false;
        }
        QSqlQuery q(db);
        // A cache: losing the last writes to a crash costs a re-read, never a wrong answer (the
        // rows carry their own checksums).
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        return true;
    }

    void close()
    {
        if (m_name.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

    bool pragma(const char* name, int* value)
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) || !q.next()) {
            m_busy = isBusy(q.lastError());
            return false;
        }
        *value = q.value(0).toInt();
        return true;
    }

    // Exactly the table and the index this version makes, nothing else: a view, a trigger or a
    // virtual table in a file of this name could run any query (an endless one) when it is read
    // or written.
    bool schemaIsOurs()
    {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master LIMIT 4"))) {
            m_busy = isBusy(q.lastError());
            return false;
        }
        int found = 0;
        while (q.next()) {
            const QString type = q.value(0).toString();
            const QString name = q.value(1).toString();
            const QString sql = q.value(2).toString();
            if (type == QLatin1String("table") && name == QLatin1String("entries") && sql == QLatin1String(kTable))
                found |= 1;
            else if (type == QLatin1String("index") && name == QLatin1String("entries_serial")
                     && sql == QLatin1String(kSerialIndex))
                found |= 2;
            else if (!(type == QLatin1String("index") && name == QLatin1String("sqlite_autoindex_entries_1")
                       && q.value(2).isNull()))
                return false;
        }
        return found == 3 && !q.lastError().isValid();
    }

    bool usable()
    {
        int id = 0;
        int version = 0;
        if (!pragma("application_id", &id) || !pragma("user_version", &version))
            return false;
        if (id == 0 && version == 0)
            return create(); // a new, empty file
        return id == kApplicationId && version == kIndexVersion && schemaIsOurs();
    }

    bool create()
    {
        QSqlDatabase d = db();
        QSqlQuery q(d);
        if (!d.transaction())
            return false;
        const bool ok = q.exec(QLatin1String(kTable)) && q.exec(QLatin1String(kSerialIndex))
            && q.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId))
            && q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kIndexVersion));
        if (!ok || !d.commit()) {
            m_busy = isBusy(q.lastError()) || isBusy(d.lastError());
            d.rollback();
            return false;
        }
        return true;
    }

    QString m_path;
    QString m_name;
    bool m_busy = false;
};

// What a row holds, the way it is written and read back, so the checksum of the values written is
// the checksum of the values read. SQLite keeps no NaN (it stores NULL) and gives empty texts back
// as empty, not null.
struct Row
{
    QVector<QVariant> values; // not a QList: that would allocate every value on its own

    static QVariant real(double v) { return std::isnan(v) ? QVariant() : QVariant(v); }
    static QVariant text(const QString& s) { return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s); }

    // Over the values' types and bytes: a number is its eight bytes, a text its length and UTF-16.
    quint32 checksum() const
    {
        QByteArray bytes;
        bytes.reserve(64 * values.size());
        auto put = [&bytes](char tag, const void* data, int size) {
            bytes += tag;
            bytes.append(static_cast<const char*>(data), size);
        };
        for (const QVariant& v : values) {
            if (v.isNull()) {
                bytes += 'N';
            } else if (v.userType() == QMetaType::Double) {
                const double d = v.toDouble();
                put('R', &d, sizeof d);
            } else if (v.userType() == QMetaType::QString) {
                const QString s = v.toString();
                const qint32 size = qint32(s.size());
                put('T', &size, sizeof size);
                bytes.append(reinterpret_cast<const char*>(s.utf16()), size * 2);
            } else {
                const qint64 i = v.toLongLong();
                put('I', &i, sizeof i);
            }
        }
        return samplecodec::crc32(bytes);
    }
};

Row rowOf(const HistoryEntry& e, const filesystem::FileStamp& s, qint64 listedAt)
{
    // An error text names the file by its path; the index keeps it without, so a folder that moved
    // still gives the right path.
    const QString prefix = QDir::toNativeSeparators(e.filePath) + QStringLiteral(": ");
    const QString errorText = e.errorText.startsWith(prefix) ? e.errorText.mid(prefix.size()) : e.errorText;
    Row r;
    r.values = {Row::text(e.fileName), s.size, s.modified, s.changed, qint64(s.id), listedAt,
                qint64(e.readable ? 1 : 0), qint64(e.error), Row::text(errorText), qint64(e.model),
                qint64(e.deviceId), Row::text(e.serialNumber), Row::text(e.description), e.firstTime, e.lastTime,
                e.downloadedAt, qint64(e.count), qint64(e.intervalSeconds), qint64(e.downloadUnit), qint64(e.verdict),
                qint64(e.formatVersion), e.firstSample.time, Row::real(e.firstSample.temperature),
                Row::real(e.firstSample.humidity), e.lastSample.time, Row::real(e.lastSample.temperature),
                Row::real(e.lastSample.humidity), Row::text(e.fingerprint), e.savedAt,
                qint64(e.integrityChecked ? int(e.integrity) : -1), qint64(e.utcOffsetSeconds),
                e.clockOffsetSeconds == Download::kNoClockOffset ? QVariant() : QVariant(qint64(e.clockOffsetSeconds))};
    return r;
}

double realOf(const QVariant& v)
{
    return v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toDouble();
}

// The entry a row describes; false for a row that is damaged (its checksum or a value out of range),
// whose file is then read again.
bool entryOf(const QSqlQuery& q, const QDir& dir, HistoryEntry* e)
{
    Row row;
    row.values.reserve(kColumnCount);
    for (int i = 0; i < kColumnCount; ++i)
        row.values.append(q.value(i));
    if (qint64(row.checksum()) != q.value(kColumnCount).toLongLong())
        return false;
    const QVector<QVariant>& v = row.values;
    const int error = v.at(7).toInt();
    const int verdict = v.at(19).toInt();
    const int integrity = v.at(29).toInt();
    const int count = v.at(16).toInt();
    const qint64 utcOffset = v.at(30).toLongLong();
    const bool hasClockOffset = !v.at(31).isNull();
    const qint64 clockOffset = v.at(31).toLongLong();
    constexpr qint64 kDay = 24 * 3600;
    if (error < int(HistoryError::None) || error > int(HistoryError::DriverMissing) || verdict < int(Verdict::Ok)
        || verdict > int(Verdict::Unknown) || integrity < -1 || integrity > int(IntegrityState::Unreadable) || count < 0
        || utcOffset < -kDay || utcOffset > kDay || (hasClockOffset && (clockOffset < -kDay || clockOffset > kDay)))
        return false;
    e->fileName = v.at(0).toString();
    e->filePath = dir.filePath(e->fileName);
    e->readable = v.at(6).toBool();
    e->error = HistoryError(error);
    if (!e->readable)
        e->errorText = QDir::toNativeSeparators(e->filePath) + QStringLiteral(": ") + v.at(8).toString();
    e->model = v.at(9).toInt();
    e->deviceId = v.at(10).toInt();
    e->serialNumber = v.at(11).toString();
    e->description = v.at(12).toString();
    e->firstTime = v.at(13).toLongLong();
    e->lastTime = v.at(14).toLongLong();
    e->downloadedAt = v.at(15).toLongLong();
    e->utcOffsetSeconds = int(utcOffset);
    e->clockOffsetSeconds = hasClockOffset ? int(clockOffset) : Download::kNoClockOffset;
    e->count = count;
    e->intervalSeconds = v.at(17).toInt();
    e->downloadUnit = quint8(v.at(18).toInt());
    e->verdict = Verdict(verdict);
    e->formatVersion = v.at(20).toInt();
    e->firstSample = HistorySample{v.at(21).toLongLong(), realOf(v.at(22)), realOf(v.at(23))};
    e->lastSample = HistorySample{v.at(24).toLongLong(), realOf(v.at(25)), realOf(v.at(26))};
    e->fingerprint = v.at(27).toString();
    e->savedAt = v.at(28).toLongLong();
    e->integrityChecked = integrity >= 0;
    e->integrity = e->integrityChecked ? IntegrityState(integrity) : IntegrityState::Unreadable;
    return true;
}

struct Fresh
{
    HistoryEntry entry;
    filesystem::FileStamp stamp;
};

// The files read again and the rows whose files are gone go in as one transaction. A busy or
// read-only index is not written: the next catalog reads those files again.
void write(IndexFile& index, const QList<Fresh>& fresh, const QStringList& gone, qint64 listedAt)
{
    if (fresh.isEmpty() && gone.isEmpty())
        return;
    QSqlDatabase db = index.db();
    if (!db.transaction()) {
        qCDebug(lcDataset) << "HistoryIndex: not updated:" << db.lastError().text();
        return;
    }
    bool ok = true;
    {
        QSqlQuery put(db);
        QStringList marks;
        for (int i = 0; i <= kColumnCount; ++i)
            marks << QStringLiteral("?");
        ok = put.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (%1, checksum) VALUES (%2)")
                             .arg(QLatin1String(kColumns), marks.join(QLatin1Char(','))));
        for (int f = 0; ok && f < fresh.size(); ++f) {
            const Row row = rowOf(fresh.at(f).entry, fresh.at(f).stamp, listedAt);
            for (int i = 0; i < row.values.size(); ++i)
                put.bindValue(i, row.values.at(i));
            put.bindValue(kColumnCount, qint64(row.checksum()));
            ok = put.exec();
        }
        QSqlQuery drop(db);
        ok = ok && drop.prepare(QStringLiteral("DELETE FROM entries WHERE name = ?"));
        for (int i = 0; ok && i < gone.size(); ++i) {
            drop.bindValue(0, gone.at(i));
            ok = drop.exec();
        }
        if (!ok)
            qCDebug(lcDataset) << "HistoryIndex: not updated:" << put.lastError().text() << drop.lastError().text();
    }
    if (!ok || !db.commit())
        db.rollback();
}

struct Request
{
    const QString* serial = nullptr; // only this serial number's files
    QString justSaved;               // a file name whose fingerprint is known to match its samples
    QString fingerprint;
};

QList<HistoryEntry> collect(const QString& folder, const Request& request, bool mayRebuild = true)
{
    QList<HistoryEntry> out;
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    if (!dir.exists())
        return out;
    const QDir absolute(dir.absolutePath());
    // Stamps first, contents after: a file replaced in between is recorded under its old stamp,
    // which no longer matches, so it is read again next time.
    const qint64 listedAt = QDateTime::currentMSecsSinceEpoch() * 1000000;
    const QList<filesystem::ListedFile> listed = filesystem::listFiles(absolute.path(), HistoryStore::suffix());
    QHash<QString, filesystem::FileStamp> stamps;
    stamps.reserve(listed.size());
    for (const filesystem::ListedFile& f : listed)
        stamps.insert(f.name, f.stamp);
    const QString* serial = request.serial;

    auto readFile = [&](const QString& name) {
        HistoryEntry e;
        e.fileName = name;
        e.filePath = absolute.filePath(name);
        if (readHistoryEntry(e.filePath, &e)) {
            // This process wrote the file a moment ago from the very samples its fingerprint was
            // computed from: reading them all again would only repeat that.
            e.integrity = name == request.justSaved && !e.fingerprint.isEmpty() && e.fingerprint == request.fingerprint
                ? IntegrityState::Intact
                : HistoryStore::verify(e.filePath).state;
        } else {
            e.integrity = IntegrityState::Unreadable;
        }
        e.integrityChecked = true;
        return e;
    };

    auto readAll = [&] {
        out.clear();
        for (const filesystem::ListedFile& f : listed) {
            HistoryEntry e = readFile(f.name);
            if (!serial || e.serialNumber == *serial)
                out.append(e);
        }
        return out;
    };

    IndexFile index(absolute.path());
    if (!index.isOpen())
        return readAll();

    // Which rows still describe their files, and which of those are asked for. A whole listing reads
    // every row in this one pass (the stamps lead the columns); one serial number's rows are read
    // in a second pass, after the stamps of all.
    QSet<QString> current;
    QSet<QString> wanted;
    QStringList gone;
    bool damaged = false;
    bool busy = false;
    {
        QSqlQuery q(index.db());
        q.setForwardOnly(true);
        bool ran = false;
        if (serial) {
            // The database compares the serial numbers, so no row's text is converted for it.
            ran = q.prepare(QStringLiteral(
                "SELECT name, size, modified, changed, file_id, listed_at, IFNULL(serial, '') = ? FROM entries"));
            q.bindValue(0, serial->isNull() ? QString(QLatin1String("")) : *serial); // a null text binds NULL
            ran = ran && q.exec();
        } else {
            ran = q.exec(QStringLiteral("SELECT %1, checksum FROM entries").arg(QLatin1String(kColumns)));
        }
        if (!ran) {
            qCDebug(lcDataset) << "HistoryIndex: unreadable:" << q.lastError().text();
            damaged = true;
        }
        while (!damaged && q.next()) {
            const QString name = q.value(0).toString();
            const auto it = stamps.constFind(name);
            if (it == stamps.constEnd()) {
                gone.append(name);
                continue;
            }
            filesystem::FileStamp s;
            s.size = q.value(1).toLongLong();
            s.modified = q.value(2).toLongLong();
            s.changed = q.value(3).toLongLong();
            s.id = quint64(q.value(4).toLongLong());
            // A row is trusted only when it was written well after the file's last change; the
            // stored time is outside input, so it is compared without arithmetic that can overflow.
            const qint64 listedAt = q.value(5).toLongLong();
            const qint64 lastChange = qMax(s.modified, s.changed);
            const bool settled = listedAt > lastChange && quint64(listedAt) - quint64(lastChange) > quint64(kSettleNs);
            if (*it == s && settled && !current.contains(name)) { // once, whatever a damaged file may repeat
                current.insert(name);
                if (serial) {
                    if (q.value(6).toLongLong() == 1)
                        wanted.insert(name);
                } else if (HistoryEntry e; entryOf(q, absolute, &e)) {
                    out.append(e);
                } else {
                    wanted.insert(name); // damaged: its file is read below
                }
            }
        }
        damaged = damaged || q.lastError().isValid();
        busy = isBusy(q.lastError());
    }
    if (damaged) {
        if (busy)
            return readAll();
        index.discard();
        return mayRebuild ? collect(folder, request, false) : readAll();
    }

    // The rows asked for, each believed only when it is whole.
    if (serial) {
        QSqlQuery q(index.db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT %1, checksum FROM entries WHERE serial = ?").arg(QLatin1String(kColumns)));
        q.bindValue(0, serial->isNull() ? QString(QLatin1String("")) : *serial);
        q.exec();
        while (q.next()) {
            const QString name = q.value(0).toString();
            HistoryEntry e;
            if (wanted.contains(name) && entryOf(q, absolute, &e)) {
                wanted.remove(name); // once, whatever a damaged file may repeat
                out.append(e);
            }
        }
        if (q.lastError().isValid() && !isBusy(q.lastError())) {
            index.discard();
            return mayRebuild ? collect(folder, request, false) : readAll();
        }
    }

    // Files new or changed, and rows asked for that were damaged or went missing meanwhile (another
    // process made the index afresh): read from the files.
    QList<Fresh> fresh;
    for (const filesystem::ListedFile& f : listed) {
        if (current.contains(f.name) && !wanted.contains(f.name))
            continue;
        Fresh r{readFile(f.name), f.stamp};
        if (!serial || r.entry.serialNumber == *serial)
            out.append(r.entry);
        fresh.append(r);
    }
    write(index, fresh, gone, listedAt);
    return out;
}

} // namespace

QList<HistoryEntry> HistoryIndex::entries(const QString& folder)
{
    return collect(folder, Request());
}

QList<HistoryEntry> HistoryIndex::entriesOf(const QString& folder, const QString& serialNumber, const QString& justSaved,
                                            const QString& fingerprint)
{
    Request r;
    r.serial = &serialNumber;
    r.justSaved = justSaved;
    r.fingerprint = fingerprint;
    return collect(folder, r);
}
