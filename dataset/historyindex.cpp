#include "historyindex.h"

#include "dataset_log.h"
#include "filesystem_p.h"
#include "historyread_p.h"

#include <QAtomicInteger>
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
constexpr int kIndexVersion = 1;
// Another process writing the index holds it for a few milliseconds; past this the index is
// left alone and the files are read instead.
constexpr int kBusyTimeoutMs = 250;

// One row a file. Everything the catalog shows and the duplicate rule compares, the fingerprint
// stored at save, and room for the state of an integrity check (NULL until there is one).
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS entries ("
    " name TEXT PRIMARY KEY NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL,"
    " changed INTEGER NOT NULL, file_id INTEGER NOT NULL,"
    " readable INTEGER NOT NULL, error INTEGER NOT NULL, error_text TEXT,"
    " model INTEGER, device_id INTEGER, serial TEXT, description TEXT,"
    " first_time INTEGER, last_time INTEGER, downloaded_at INTEGER, count INTEGER, interval INTEGER,"
    " download_unit INTEGER, verdict INTEGER, format_version INTEGER,"
    " first_sample_time INTEGER, first_temperature REAL, first_humidity REAL,"
    " last_sample_time INTEGER, last_temperature REAL, last_humidity REAL,"
    " fingerprint TEXT, saved_at INTEGER, integrity TEXT)",
    "CREATE INDEX IF NOT EXISTS entries_serial ON entries(serial)",
};

const char kColumns[] =
    "name, size, modified, changed, file_id, readable, error, error_text, model, device_id, serial, description,"
    " first_time, last_time, downloaded_at, count, interval, download_unit, verdict, format_version,"
    " first_sample_time, first_temperature, first_humidity, last_sample_time, last_temperature, last_humidity,"
    " fingerprint, saved_at";

QString connectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("logdesk.historyindex.%1").arg(++counter);
}

// SQLite keeps no NaN: it stores NULL, which comes back as NaN.
QVariant real(double v)
{
    return std::isnan(v) ? QVariant() : QVariant(v);
}

double realOf(const QVariant& v)
{
    return v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toDouble();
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
        close();
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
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
            return false;
        }
        QSqlQuery q(db);
        // A cache: losing the last writes to a crash costs a re-read, never a wrong answer.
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
            // SQLITE_BUSY and SQLITE_LOCKED
            const QString code = q.lastError().nativeErrorCode();
            m_busy = code == QLatin1String("5") || code == QLatin1String("6");
            return false;
        }
        *value = q.value(0).toInt();
        return true;
    }

    bool usable()
    {
        int id = 0;
        int version = 0;
        if (!pragma("application_id", &id) || !pragma("user_version", &version))
            return false;
        if (id == 0 && version == 0)
            return create(); // a new, empty file
        return id == kApplicationId && version == kIndexVersion;
    }

    bool create()
    {
        QSqlDatabase d = db();
        QSqlQuery q(d);
        if (!d.transaction())
            return false;
        bool ok = true;
        for (const char* statement : kSchema)
            ok = ok && q.exec(QLatin1String(statement));
        ok = ok && q.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId))
            && q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kIndexVersion));
        if (!ok || !d.commit()) {
            d.rollback();
            return false;
        }
        return true;
    }

    QString m_path;
    QString m_name;
    bool m_busy = false;
};

filesystem::FileStamp stampOf(const QSqlQuery& q)
{
    filesystem::FileStamp s;
    s.size = q.value(1).toLongLong();
    s.modified = q.value(2).toLongLong();
    s.changed = q.value(3).toLongLong();
    s.id = quint64(q.value(4).toLongLong());
    return s;
}

// An error text names the file by its path; the index keeps it without, so a folder that moved
// still gives the right path.
QString pathPrefix(const QString& path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ");
}

HistoryEntry entryOf(const QSqlQuery& q, const QDir& dir)
{
    HistoryEntry e;
    e.fileName = q.value(0).toString();
    e.filePath = dir.filePath(e.fileName);
    e.readable = q.value(5).toBool();
    e.error = HistoryError(q.value(6).toInt());
    if (!e.readable)
        e.errorText = pathPrefix(e.filePath) + q.value(7).toString();
    e.model = q.value(8).toInt();
    e.deviceId = q.value(9).toInt();
    e.serialNumber = q.value(10).toString();
    e.description = q.value(11).toString();
    e.firstTime = q.value(12).toLongLong();
    e.lastTime = q.value(13).toLongLong();
    e.downloadedAt = q.value(14).toLongLong();
    e.count = q.value(15).toInt();
    e.intervalSeconds = q.value(16).toInt();
    e.downloadUnit = quint8(q.value(17).toInt());
    e.verdict = Verdict(q.value(18).toInt());
    e.formatVersion = q.value(19).toInt();
    e.firstSample = HistorySample{q.value(20).toLongLong(), realOf(q.value(21)), realOf(q.value(22))};
    e.lastSample = HistorySample{q.value(23).toLongLong(), realOf(q.value(24)), realOf(q.value(25))};
    e.fingerprint = q.value(26).toString();
    e.savedAt = q.value(27).toLongLong();
    return e;
}

bool store(QSqlQuery& q, const HistoryEntry& e, const filesystem::FileStamp& s)
{
    const QString text = e.errorText.startsWith(pathPrefix(e.filePath)) ? e.errorText.mid(pathPrefix(e.filePath).size())
                                                                         : e.errorText;
    const QVariantList values = {
        e.fileName, s.size, s.modified, s.changed, qint64(s.id), e.readable, int(e.error), text,
        e.model, e.deviceId, e.serialNumber, e.description, e.firstTime, e.lastTime, e.downloadedAt, e.count,
        e.intervalSeconds, int(e.downloadUnit), int(e.verdict), e.formatVersion,
        e.firstSample.time, real(e.firstSample.temperature), real(e.firstSample.humidity),
        e.lastSample.time, real(e.lastSample.temperature), real(e.lastSample.humidity), e.fingerprint, e.savedAt};
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    return q.exec();
}

// The files read again and the rows whose files are gone go in as one transaction. A busy or
// read-only index is not written: the next catalog reads those files again.
void write(IndexFile& index, const QList<HistoryEntry>& fresh, const QHash<QString, filesystem::FileStamp>& stamps,
           const QStringList& gone)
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
        const int columns = QString::fromLatin1(kColumns).count(QLatin1Char(',')) + 1;
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks << QStringLiteral("?");
        ok = put.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (%1) VALUES (%2)")
                             .arg(QLatin1String(kColumns), marks.join(QLatin1Char(','))));
        for (const HistoryEntry& e : fresh)
            ok = ok && store(put, e, stamps.value(e.fileName));
        QSqlQuery drop(db);
        ok = ok && drop.prepare(QStringLiteral("DELETE FROM entries WHERE name = ?"));
        for (const QString& name : gone) {
            drop.bindValue(0, name);
            ok = ok && drop.exec();
        }
        if (!ok)
            qCDebug(lcDataset) << "HistoryIndex: not updated:" << put.lastError().text() << drop.lastError().text();
    }
    if (!ok || !db.commit())
        db.rollback();
}

QList<HistoryEntry> collect(const QString& folder, const QString* serial, bool mayRebuild = true)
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
    const QList<filesystem::ListedFile> listed = filesystem::listFiles(absolute.path(), HistoryStore::suffix());
    QHash<QString, filesystem::FileStamp> stamps;
    stamps.reserve(listed.size());
    for (const filesystem::ListedFile& f : listed)
        stamps.insert(f.name, f.stamp);

    auto readFile = [&absolute](const QString& name) {
        HistoryEntry e;
        e.fileName = name;
        e.filePath = absolute.filePath(name);
        readHistoryEntry(e.filePath, &e);
        return e;
    };

    auto readAll = [&] {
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

    // Which rows still describe their files.
    QSet<QString> current;
    QStringList gone;
    bool damaged = false;
    bool busy = false;
    {
        QSqlQuery q(index.db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT name, size, modified, changed, file_id FROM entries"))) {
            qCDebug(lcDataset) << "HistoryIndex: unreadable:" << q.lastError().text();
            damaged = true;
        }
        while (!damaged && q.next()) {
            const QString name = q.value(0).toString();
            const auto it = stamps.constFind(name);
            if (it == stamps.constEnd())
                gone.append(name);
            else if (*it == stampOf(q))
                current.insert(name);
        }
        damaged = damaged || q.lastError().isValid();
        const QString code = q.lastError().nativeErrorCode();
        busy = code == QLatin1String("5") || code == QLatin1String("6");
    }
    if (damaged) {
        if (busy)
            return readAll();
        index.discard();
        return mayRebuild ? collect(folder, serial, false) : readAll();
    }

    QList<HistoryEntry> fresh;
    for (const filesystem::ListedFile& f : listed) {
        if (!current.contains(f.name))
            fresh.append(readFile(f.name));
    }
    write(index, fresh, stamps, gone);

    for (const HistoryEntry& e : qAsConst(fresh)) {
        if (!serial || e.serialNumber == *serial)
            out.append(e);
    }
    QSqlQuery q(index.db());
    q.setForwardOnly(true);
    const QString select = QStringLiteral("SELECT %1 FROM entries").arg(QLatin1String(kColumns));
    if (serial) {
        q.prepare(select + QStringLiteral(" WHERE serial = ?"));
        q.bindValue(0, *serial);
        q.exec();
    } else {
        q.exec(select);
    }
    int found = 0;
    while (q.next()) {
        if (current.contains(q.value(0).toString())) {
            out.append(entryOf(q, absolute));
            ++found;
        }
    }
    if (q.lastError().isValid() || (!serial && found != current.size())) {
        // Rows that vanished between the two reads (another process dropped the index): the files.
        out.clear();
        return readAll();
    }
    return out;
}

} // namespace

QList<HistoryEntry> HistoryIndex::entries(const QString& folder)
{
    return collect(folder, nullptr);
}

QList<HistoryEntry> HistoryIndex::entriesOf(const QString& folder, const QString& serialNumber)
{
    return collect(folder, &serialNumber);
}
