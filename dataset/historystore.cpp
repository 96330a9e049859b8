/*
 * Stores each download as its own SQLite history file and reads such files back, either for a
 * catalog entry or in full. A save writes a private temporary database through Writer and syncs
 * it. Under a folder lock it then renames that file to the first free name from fileNameFor,
 * records it in the audit trail, and removes older downloads of the same recording that the new
 * one continues. Both readers, open and readHistoryEntry, call checkPath first, then open a
 * read-only Connection and let Reader check the format and schema before any table is read, with
 * bounds on every table and column. Reader and Writer each keep the first error of a step, so a
 * chain of && calls stops there and the caller reports that error.
 */
#include "historystore.h"

#include "audittrail.h"
#include "dataset_log.h"
#include "filesystem_p.h"
#include "folderlock.h"
#include "historyindex.h"
#include "historyread_p.h"
#include "recordfields_p.h"
#include "samplecodec_p.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <limits>
#include <type_traits>

// A history file is an SQLite database marked by its application id and format version:
//   meta(key, value)          the download's own facts and its summary (count, period, verdict)
//   device(field, value)      DeviceParam, one row a field
//   store_info(field, value)  DataParam, one row a field
//   marks(seq, time, temperature, humidity)
//   sample_blocks(seq, first_index, count, times, temperatures, humidities, checksum)
//                             up to 65536 samples a row, each column a packed BLOB (samplecodec_p.h),
//                             the CRC-32 of the three BLOBs in that order
// Fields are looked up by name, so a later version can add some and this one still reads the rest;
// a version that changes their meaning raises the format version, which this one refuses.
// Format 2 adds meta clock_offset: the offset from UTC the logger's clock kept, covered by the
// fingerprint (an older program would call such a file modified, so it is refused there as newer).
// A format 1 file has none: its instants were read as the PC's local time and it is shown at the
// PC's offset at the download (utc_offset), exactly as before; its fingerprint still verifies, as
// the canonical form holds the clock offset only where the file has one.

namespace {

constexpr qint64 kApplicationId = 0x4C474448; // "LGDH"
// QTemporaryFile replaces the XXXXXX with random characters; the fixed prefix and suffix are what
// removeStaleTemporaries matches by, so the two must stay in step.
const char kTempPattern[] = ".logdesk-XXXXXX.tmp";
// Only a temporary file older than this is deleted, so the file of a save that another process is
// still writing is left in place.
constexpr qint64 kStaleTempSeconds = 24 * 3600;

// What a history file may hold at most, so that a hostile one costs bounded time and memory.
constexpr int kMaxSchemaEntries = 64;
// Like the other limits, readPairs asks SQLite for one row past it, so a table exactly at the
// limit is told apart from an overfull one.
constexpr int kMaxFieldRows = 1000;      // meta, device, store_info
// Compared with SQLite's length(), which counts characters for text and bytes for a BLOB.
constexpr int kMaxFieldBytes = 64 * 1024; // a field's name or value
// marks() stops with Damaged on the row after this many, so the marks list never grows beyond it.
constexpr int kMaxMarks = 1000000;
// The tables of the format, each a plain table.
const char* const kTables[] = {"meta", "device", "store_info", "marks", "sample_blocks"};

// Asked by save and at the end of checkPath, so a missing driver is reported as DriverMissing
// instead of as a damaged file or a failed write.
bool sqliteDriverAvailable()
{
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
}

// Without the driver every history file would look damaged and every save fail for want of
// disk space: say what is missing instead.
QString driverMissingText()
{
    // QT_VERSION_MAJOR fills both %1 places, so the named package follows the Qt major version the
    // program was built with.
    return QStringLiteral("The SQLite driver of Qt is not installed (Debian package libqt%1sql%1-sqlite), so "
                          "history files can be neither read nor saved.")
        .arg(QT_VERSION_MAJOR);
}

QString connectionName()
{
    // Static and atomic, so connections made on different threads never get the same name;
    // QSqlDatabase keeps its connections in one registry keyed by name.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("logdesk.dataset.%1").arg(++counter);
}

// One database connection under a unique name, removed again when done. Queries on it must be
// gone before it is.
class Connection
{
public:
    // Opening can fail; isOpen and error report it, and the destructor removes the registration
    // either way, so every caller checks isOpen before using db().
    Connection(const QString& path, bool readOnly)
        : m_name(connectionName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // A read-only open makes SQLite refuse every write, so reading a history file cannot
        // change it.
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~Connection()
    {
        {
            // This handle lives in its own scope so that it is gone before removeDatabase; a
            // QSqlDatabase still alive there makes Qt warn that the connection is in use.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would close and remove the same connection name a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    // Looks the connection up by name on each call; false keeps Qt from trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// The result of a check: error None means it passed, and text is the reason that describe later
// prefixes with the path.
struct Failure
{
    HistoryError error = HistoryError::None;
    QString text;
};

Failure fail(HistoryError error, const QString& text)
{
    return Failure{error, text};
}

// ---------------------------------------------------------------------------------------------
// Writing

class Writer
{
public:
    // Keeps the SQL error of the first failing statement in m_error; each method returns false on
    // failure, so writeDatabase chains them with && and stops at the first.
    explicit Writer(QSqlDatabase db) : m_db(std::move(db)) {}

    bool exec(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            return note(q);
        return true;
    }

    // One prepared INSERT is reused for every pair; the table name is put into the SQL text, and
    // only the fixed names device and store_info are passed here.
    bool putPairs(const QString& table, const QVector<QPair<QString, QVariant>>& pairs)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(QStringLiteral("INSERT INTO %1(field, value) VALUES (?, ?)").arg(table)))
            return note(q);
        for (const auto& p : pairs) {
            q.bindValue(0, p.first);
            q.bindValue(1, p.second);
            if (!q.exec())
                return note(q);
        }
        return true;
    }

    // Returns false so that a failing call can end with return note(q) in one step.
    bool note(const QSqlQuery& q)
    {
        m_error = q.lastError().text();
        return false;
    }

    QSqlDatabase m_db;
    QString m_error;
};

// An invalid QDateTime is stored as NULL, and Reader::time reads NULL back as an invalid
// QDateTime, so the round trip keeps it.
QVariant timeValue(const QDateTime& t)
{
    return t.isValid() ? QVariant(t.toMSecsSinceEpoch()) : QVariant();
}

// kInvalidTime is stored as NULL, and Reader::seconds turns NULL back into kInvalidTime.
QVariant secondsValue(qint64 t)
{
    return t == Download::kInvalidTime ? QVariant() : QVariant(t);
}

// Each field is stored under its member's own name through the # of the macros; Reader::device
// reads the same field lists back, so a field added to a list is written and read with no change
// here.
QVector<QPair<QString, QVariant>> deviceFields(const DeviceParam& p)
{
    QVector<QPair<QString, QVariant>> f;
// Integers widen to qint64 and reals to double, so SQLite receives whole numbers and reals, as
// Reader::integer and Reader::real require.
#define PUT_INT(n) f.append({QStringLiteral(#n), QVariant(qint64(p.n))});
#define PUT_REAL(n) f.append({QStringLiteral(#n), QVariant(double(p.n))});
#define PUT_TIME(n) f.append({QStringLiteral(#n), timeValue(p.n)});
#define PUT_TEXT(n) f.append({QStringLiteral(#n), QVariant(p.n)});
    DATASET_DEVICE_INT_FIELDS(PUT_INT)
    DATASET_DEVICE_REAL_FIELDS(PUT_REAL)
    DATASET_DEVICE_TIME_FIELDS(PUT_TIME)
    DATASET_DEVICE_TEXT_FIELDS(PUT_TEXT)
    return f;
}

// The PUT_ macros defined in deviceFields are still in force here and are undefined only after
// this function; no text field list is applied to DataParam.
QVector<QPair<QString, QVariant>> dataFields(const DataParam& p)
{
    QVector<QPair<QString, QVariant>> f;
    DATASET_DATA_INT_FIELDS(PUT_INT)
    DATASET_DATA_REAL_FIELDS(PUT_REAL)
    DATASET_DATA_TIME_FIELDS(PUT_TIME)
    return f;
#undef PUT_INT
#undef PUT_REAL
#undef PUT_TIME
#undef PUT_TEXT
}

// Fills a fresh database at path with the schema, meta, device and store_info pairs, marks and
// sample blocks in one transaction. On success fingerprint and savedAt receive what was stored; on
// failure error holds the first SQL error. Every step runs only while ok holds, so the reported
// error belongs to the step that failed first.
bool writeDatabase(const Download& d, const QString& path, QString* fingerprint, qint64* savedAt, QString* error)
{
    Connection c(path, false);
    if (!c.isOpen()) {
        *error = c.error();
        return false;
    }
    Writer w(c.db());
    // The file is private until renamed: a failure deletes it, so no rollback journal is needed.
    bool ok = w.exec(QStringLiteral("PRAGMA journal_mode = OFF"))
        && w.exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId))
        && w.exec(QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::kFormatVersion));
    if (ok && !w.m_db.transaction()) {
        w.m_error = w.m_db.lastError().text();
        ok = false;
    }
    // The name columns are primary keys, so writing a name twice fails the insert instead of
    // leaving two values for one field.
    ok = ok && w.exec(QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY NOT NULL, value)"))
        && w.exec(QStringLiteral("CREATE TABLE device(field TEXT PRIMARY KEY NOT NULL, value)"))
        && w.exec(QStringLiteral("CREATE TABLE store_info(field TEXT PRIMARY KEY NOT NULL, value)"))
        && w.exec(QStringLiteral("CREATE TABLE marks(seq INTEGER PRIMARY KEY, time INTEGER, temperature REAL, "
                                 "humidity REAL)"))
        && w.exec(QStringLiteral("CREATE TABLE sample_blocks(seq INTEGER PRIMARY KEY, first_index INTEGER NOT NULL, "
                                 "count INTEGER NOT NULL, times BLOB NOT NULL, temperatures BLOB NOT NULL, "
                                 "humidities BLOB NOT NULL, checksum INTEGER NOT NULL)"));

    if (ok) {
        // Facts and fingerprint are derived once from the download and the current time; saved_at
        // below is the same savedAt the fingerprint covers, so they cannot disagree.
        const StoredFacts facts = StoredFacts::of(d, QDateTime::currentSecsSinceEpoch());
        *fingerprint = Fingerprint::of(d, facts);
        *savedAt = facts.savedAt;
        // clock_offset is NULL when the download has none, so Reader::offsets leaves the clock
        // offset unset; sample_count is the one field Reader::meta requires.
        const QVector<QPair<QString, QVariant>> meta = {
            {QStringLiteral("format"), QStringLiteral("logdesk-history")},
            {QStringLiteral("program_version"), d.programVersion},
            {QStringLiteral("downloaded_at"), secondsValue(d.downloadedAt)},
            {QStringLiteral("utc_offset"), qint64(d.utcOffsetSeconds)},
            {QStringLiteral("clock_offset"),
             d.clockOffsetSeconds == Download::kNoClockOffset ? QVariant() : QVariant(qint64(d.clockOffsetSeconds))},
            {QStringLiteral("download_unit"), qint64(d.downloadUnit)},
            {QStringLiteral("announced_count"), qint64(d.announcedCount)},
            {QStringLiteral("unreadable_rows"), qint64(d.unreadableRows)},
            {QStringLiteral("sample_count"), qint64(d.count())},
            {QStringLiteral("first_time"), secondsValue(facts.firstTime)},
            {QStringLiteral("last_time"), secondsValue(facts.lastTime)},
            {QStringLiteral("interval"), qint64(facts.intervalSeconds)},
            {QStringLiteral("verdict"), facts.verdict},
            {QStringLiteral("saved_at"), facts.savedAt},
            {QStringLiteral("fingerprint"), *fingerprint},
        };
        // Inserted here rather than with putPairs because this table's name column is key, not
        // field.
        QSqlQuery q(w.m_db);
        ok = q.prepare(QStringLiteral("INSERT INTO meta(key, value) VALUES (?, ?)"));
        for (int i = 0; ok && i < meta.size(); ++i) {
            q.bindValue(0, meta.at(i).first);
            q.bindValue(1, meta.at(i).second);
            ok = q.exec();
        }
        if (!ok)
            w.note(q);
    }
    ok = ok && w.putPairs(QStringLiteral("device"), deviceFields(d.device))
        && w.putPairs(QStringLiteral("store_info"), dataFields(d.data));

    if (ok) {
        QSqlQuery q(w.m_db);
        ok = q.prepare(QStringLiteral("INSERT INTO marks(seq, time, temperature, humidity) VALUES (?, ?, ?, ?)"));
        for (int i = 0; ok && i < d.marks.size(); ++i) {
            const DownloadMark& m = d.marks.at(i);
            // seq is the mark's index, and Reader::marks reads the marks back ORDER BY seq, so
            // their order survives the round trip.
            q.bindValue(0, i);
            q.bindValue(1, secondsValue(m.time));
            q.bindValue(2, m.temperature);
            q.bindValue(3, m.humidity);
            ok = q.exec();
        }
        if (!ok)
            w.note(q);
    }
    if (ok) {
        QSqlQuery q(w.m_db);
        ok = q.prepare(QStringLiteral("INSERT INTO sample_blocks(seq, first_index, count, times, temperatures, "
                                      "humidities, checksum) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const int n = d.count();
        // Blocks of kBlockSamples, the last one shorter: with 65536 a block, as the format comment
        // gives, 150000 samples make blocks at 0, 65536 and 131072 holding 65536, 65536 and 18928
        // samples.
        for (int first = 0, seq = 0; ok && first < n; first += samplecodec::kBlockSamples, ++seq) {
            const int count = qMin(samplecodec::kBlockSamples, n - first);
            q.bindValue(0, seq);
            q.bindValue(1, first);
            q.bindValue(2, count);
            const QByteArray times = samplecodec::encodeTimes(d.times.constData() + first, count);
            const QByteArray temperatures = samplecodec::encodeValues(d.temperatures.constData() + first, count);
            const QByteArray humidities = samplecodec::encodeValues(d.humidities.constData() + first, count);
            q.bindValue(3, times);
            q.bindValue(4, temperatures);
            q.bindValue(5, humidities);
            // The checksum chains crc32 over times, then temperatures, then humidities, each call
            // seeded with the previous result; Reader::samples computes it in the same order, so
            // the two must change together.
            q.bindValue(6, qint64(samplecodec::crc32(humidities, samplecodec::crc32(temperatures,
                                                                                   samplecodec::crc32(times)))));
            ok = q.exec();
        }
        if (!ok)
            w.note(q);
    }
    // Committed only when every insert succeeded; any failure, a failed commit included, rolls
    // back and hands out the first recorded error.
    if (ok && !w.m_db.commit()) {
        w.m_error = w.m_db.lastError().text();
        ok = false;
    }
    if (!ok) {
        w.m_db.rollback();
        *error = w.m_error;
    }
    return ok;
}

// Deletes temporaries left in the folder by saves that never finished. The modification stamp is
// divided by 1000000000 to compare it with now in seconds, and whether a removal succeeds is not
// looked at.
void removeStaleTemporaries(const QDir& dir)
{
    // Matched by name first: a History of thousands of files holds hardly ever one of these.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    for (const filesystem::ListedFile& f : filesystem::listNamed(dir.path(), QStringLiteral(".logdesk-"),
                                                                QStringLiteral(".tmp"))) {
        if (now - f.stamp.modified / 1000000000 > kStaleTempSeconds) {
            qCDebug(lcDataset) << "HistoryStore::save removing a stale temporary file" << f.name;
            QFile::remove(dir.filePath(f.name));
        }
    }
}

// Keeps ASCII letters, digits and '-', turns every other character into '_', and stops after
// maxLength characters: "AB 12/x" becomes "AB_12_x". No path separator or dot can reach the file
// name this way.
QString safePart(const QString& text, int maxLength)
{
    QString out;
    for (const QChar c : text) {
        if (out.size() >= maxLength)
            break;
        const ushort u = c.unicode();
        const bool safe = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-';
        out.append(safe ? c : QLatin1Char('_'));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

using Values = QHash<QString, QVariant>;

// Whole numbers as the driver returns them; a value SQLite holds as REAL arrives as Double and
// fails here.
bool isInteger(const QVariant& v)
{
    const int type = v.userType();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong
        || type == QMetaType::UInt;
}

// A real field also accepts a whole number, so a value stored as INTEGER reads as that number.
bool isReal(const QVariant& v)
{
    return v.userType() == QMetaType::Double || isInteger(v);
}

// Each check records its first failure in failure and returns false, so callers chain checks with
// && and read failure afterwards; a chain that passes leaves it at None.
class Reader
{
public:
    explicit Reader(QSqlDatabase db) : m_db(std::move(db)) {}

    Failure failure;

    // Every content problem found after the format check is Damaged; only checkFormat reports
    // NotHistoryFile or NewerVersion.
    bool damaged(const QString& what)
    {
        failure = fail(HistoryError::Damaged, what);
        return false;
    }
    bool queryFailed(const QSqlQuery& q)
    {
        return damaged(q.lastError().text());
    }

    // The format marks. A file that is no SQLite database at all fails here too.
    bool checkFormat(int* version)
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // The file starts like an SQLite database (checkPath): one that SQLite cannot read is damaged.
        if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
            return queryFailed(q);
        // A valid SQLite database of another program passes checkPath and is refused here, before
        // any of its tables are read.
        if (q.value(0).toLongLong() != kApplicationId) {
            failure = fail(HistoryError::NotHistoryFile, QStringLiteral("It is a database of another program."));
            return false;
        }
        // finish releases the previous result so the same query object can run the next statement.
        q.finish();
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return queryFailed(q);
        *version = q.value(0).toInt();
        // A newer format is reported as NewerVersion rather than as damage; remove() with
        // HistoryFilesOnly still deletes such a file.
        if (*version > HistoryStore::kFormatVersion) {
            failure = fail(HistoryError::NewerVersion,
                           QStringLiteral("It was written by a newer version of the program (format %1; this "
                                          "version reads format %2 and older).")
                               .arg(*version)
                               .arg(HistoryStore::kFormatVersion));
            return false;
        }
        // Zero is SQLite's default user_version, so a database that writeDatabase never stamped
        // ends here.
        if (*version < 1)
            return damaged(QStringLiteral("It carries no format version."));
        q.finish();
        return checkSchema();
    }

    // Only plain tables by the format's names: a view or a virtual table in the place of one
    // could run any query (an endless one) on reading, and computed columns compute.
    bool checkSchema()
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // One entry more than allowed is fetched, so a schema exactly at the limit is told apart
        // from one over it.
        if (!q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master LIMIT %1").arg(kMaxSchemaEntries + 1)))
            return queryFailed(q);
        QHash<QString, QString> types;
        int entries = 0;
        while (q.next()) {
            if (++entries > kMaxSchemaEntries)
                return damaged(QStringLiteral("It holds too many tables."));
            const QString type = q.value(0).toString();
            const QString name = q.value(1).toString();
            const QString sql = q.value(2).toString().trimmed();
            // sqlite_master lists a virtual table with type table, but its SQL begins CREATE
            // VIRTUAL TABLE, so a table whose SQL does not start with CREATE TABLE is relabelled.
            const bool virtualTable = type == QLatin1String("table")
                && !sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive);
            // Names are lowered so that a view named META is matched against meta, as SQLite names
            // ignore case.
            types.insert(name.toLower(), virtualTable ? QStringLiteral("virtual table") : type);
        }
        if (q.lastError().isValid())
            return queryFailed(q);
        q.finish();
        // Only the tables of kTables are checked; any other table is neither refused nor read.
        for (const char* table : kTables) {
            const QString name = QLatin1String(table);
            const QString type = types.value(name);
            if (type.isEmpty())
                return damaged(QStringLiteral("The table %1 is missing.").arg(name));
            if (type != QLatin1String("table"))
                return damaged(QStringLiteral("%1 is a %2, not a table.").arg(name, type));
            // Hidden (computed or virtual) columns: table_xinfo marks them.
            if (!q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(name)))
                return queryFailed(q);
            // Column 6 of table_xinfo is the hidden flag, nonzero for generated columns and for
            // hidden columns of virtual tables.
            while (q.next()) {
                if (q.value(6).toInt() != 0)
                    return damaged(QStringLiteral("The table %1 has computed columns.").arg(name));
            }
            q.finish();
        }
        return true;
    }

    // The name/value rows of a table, a bounded number of bounded size.
    bool readPairs(const QString& table, const char* nameColumn, Values* out)
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        const QString name = QLatin1String(nameColumn);
        // The CASE replaces an overlong name or value with NULL inside SQLite, so it is never
        // copied into memory; the third column flags such a row so it is refused instead of read
        // as NULL.
        if (!q.exec(QStringLiteral("SELECT %1, CASE WHEN length(value) > %3 OR length(%1) > %3 THEN NULL ELSE value END, "
                                   "length(value) > %3 OR length(%1) > %3 FROM %2 LIMIT %4")
                        .arg(name, table)
                        .arg(kMaxFieldBytes)
                        .arg(kMaxFieldRows + 1)))
            return queryFailed(q);
        int rows = 0;
        while (q.next()) {
            if (++rows > kMaxFieldRows)
                return damaged(QStringLiteral("The table %1 holds too many rows.").arg(table));
            if (q.value(2).toInt() != 0)
                return damaged(QStringLiteral("A field of the table %1 is too long.").arg(table));
            // A name present twice would keep the later value; the primary key writeDatabase uses
            // prevents that in files it made.
            out->insert(q.value(0).toString(), q.value(1));
        }
        // A step error after the last row is reported, so a table cut short is not taken as
        // complete.
        if (q.lastError().isValid())
            return queryFailed(q);
        return true;
    }

    // Integer, real, text and time fields by name; a missing one keeps the default.
    template<typename T>
    bool integer(const Values& v, const char* name, T* field)
    {
        // A name missing from the hash leaves the field untouched, so the caller's default stands
        // and a file without a field added later still reads.
        const QVariant x = v.value(QLatin1String(name));
        if (!x.isValid())
            return true;
        if (!isInteger(x))
            return damaged(QStringLiteral("The field %1 is not a whole number.").arg(QLatin1String(name)));
        *field = static_cast<T>(x.toLongLong());
        return true;
    }
    bool real(const Values& v, const char* name, double* field)
    {
        const QVariant x = v.value(QLatin1String(name));
        if (!x.isValid())
            return true;
        if (x.isNull()) { // SQLite stores a NaN as NULL
            *field = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (!isReal(x))
            return damaged(QStringLiteral("The field %1 is not a number.").arg(QLatin1String(name)));
        *field = x.toDouble();
        return true;
    }
    bool text(const Values& v, const char* name, QString* field)
    {
        const QVariant x = v.value(QLatin1String(name));
        if (!x.isValid())
            return true;
        if (x.userType() != QMetaType::QString)
            return damaged(QStringLiteral("The field %1 is not a text.").arg(QLatin1String(name)));
        *field = x.toString();
        return true;
    }
    bool time(const Values& v, const char* name, QDateTime* field)
    {
        const QVariant x = v.value(QLatin1String(name));
        if (!x.isValid() || x.isNull()) {
            *field = QDateTime();
            return true;
        }
        // Milliseconds, as timeValue wrote them, so the bounds given in seconds are scaled by
        // 1000; the instant becomes a QDateTime in the PC's local zone.
        const qint64 ms = x.toLongLong();
        if (!isInteger(x) || ms < samplecodec::kEarliestTime * 1000 || ms > samplecodec::kLatestTime * 1000)
            return damaged(QStringLiteral("The field %1 is not a time.").arg(QLatin1String(name)));
        *field = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
        return true;
    }
    // The counterpart of secondsValue: missing or NULL becomes kInvalidTime, and anything else
    // must be a whole number of seconds inside the codec's time range; what names the field in the
    // message.
    bool seconds(const QVariant& x, const QString& what, qint64* out)
    {
        if (!x.isValid() || x.isNull()) {
            *out = Download::kInvalidTime;
            return true;
        }
        const qint64 t = x.toLongLong();
        if (!isInteger(x) || t < samplecodec::kEarliestTime || t > samplecodec::kLatestTime)
            return damaged(QStringLiteral("The %1 is not a time.").arg(what));
        *out = t;
        return true;
    }

    // Reads the device pairs, then applies each field list; the GET_ macros stay defined until
    // data() ends, mirroring deviceFields on the writing side.
    bool device(DeviceParam* p)
    {
        Values v;
        if (!readPairs(QStringLiteral("device"), "field", &v))
            return false;
#define GET_INT(n) if (!integer(v, #n, &p->n)) return false;
#define GET_REAL(n) if (!real(v, #n, &p->n)) return false;
#define GET_TIME(n) if (!time(v, #n, &p->n)) return false;
#define GET_TEXT(n) if (!text(v, #n, &p->n)) return false;
        DATASET_DEVICE_INT_FIELDS(GET_INT)
        DATASET_DEVICE_REAL_FIELDS(GET_REAL)
        DATASET_DEVICE_TIME_FIELDS(GET_TIME)
        DATASET_DEVICE_TEXT_FIELDS(GET_TEXT)
        return true;
    }

    bool data(DataParam* p)
    {
        Values v;
        if (!readPairs(QStringLiteral("store_info"), "field", &v))
            return false;
        DATASET_DATA_INT_FIELDS(GET_INT)
        DATASET_DATA_REAL_FIELDS(GET_REAL)
        DATASET_DATA_TIME_FIELDS(GET_TIME)
        return true;
#undef GET_INT
#undef GET_REAL
#undef GET_TIME
#undef GET_TEXT
    }

    // Read as qint64 first, so a value beyond int is refused as out of range instead of wrapping;
    // a missing field leaves n at 0, so an absent count reads as zero.
    bool count(const Values& meta, const char* name, int* out)
    {
        qint64 n = 0;
        if (!integer(meta, name, &n))
            return false;
        if (n < 0 || n > std::numeric_limits<int>::max())
            return damaged(QStringLiteral("The field %1 is out of range.").arg(QLatin1String(name)));
        *out = int(n);
        return true;
    }

    // sample_count is the one field meta requires, as samples() needs it to know when the blocks
    // are complete.
    bool meta(Values* m)
    {
        if (!readPairs(QStringLiteral("meta"), "key", m))
            return false;
        if (!m->contains(QStringLiteral("sample_count")))
            return damaged(QStringLiteral("The sample count is missing."));
        return true;
    }

    // The figures the catalog shows, as stored, and the fingerprint stored with them.
    bool storedFacts(const Values& m, StoredFacts* f, QString* fingerprint)
    {
        if (!count(m, "sample_count", &f->sampleCount)
            || !seconds(m.value(QStringLiteral("first_time")), QStringLiteral("first time"), &f->firstTime)
            || !seconds(m.value(QStringLiteral("last_time")), QStringLiteral("last time"), &f->lastTime)
            || !integer(m, "interval", &f->intervalSeconds)
            || !seconds(m.value(QStringLiteral("saved_at")), QStringLiteral("save time"), &f->savedAt))
            return false;
        // verdict and fingerprint are taken as text without a type check; a missing fingerprint
        // gives an empty string, which open() reports as NoFingerprint.
        f->verdict = m.value(QStringLiteral("verdict")).toString();
        *fingerprint = m.value(QStringLiteral("fingerprint")).toString();
        return true;
    }

    // The PC's offset at the download and the logger's clock offset, which is absent in files of
    // format 1 (kNoClockOffset stays).
    bool offsets(const Values& m, int* utcOffset, int* clockOffset)
    {
        // A missing utc_offset keeps 0. Both offsets are bounded to plus or minus 86400 seconds,
        // and a missing or NULL clock_offset leaves clockOffset as the caller set it.
        qint64 offset = 0;
        if (!integer(m, "utc_offset", &offset))
            return false;
        if (offset < -24 * 3600 || offset > 24 * 3600)
            return damaged(QStringLiteral("The UTC offset is out of range."));
        *utcOffset = int(offset);
        const QVariant clock = m.value(QStringLiteral("clock_offset"));
        if (clock.isValid() && !clock.isNull()) {
            if (!isInteger(clock) || clock.toLongLong() < -24 * 3600 || clock.toLongLong() > 24 * 3600)
                return damaged(QStringLiteral("The clock offset is out of range."));
            *clockOffset = int(clock.toLongLong());
        }
        return true;
    }

    // The chain stops at the first field that fails, with failure set by that field's reader.
    bool downloadFacts(const Values& m, Download* d)
    {
        return text(m, "program_version", &d->programVersion) && integer(m, "download_unit", &d->downloadUnit)
            && offsets(m, &d->utcOffsetSeconds, &d->clockOffsetSeconds)
            && count(m, "announced_count", &d->announcedCount) && count(m, "unreadable_rows", &d->unreadableRows)
            && seconds(m.value(QStringLiteral("downloaded_at")), QStringLiteral("download time"), &d->downloadedAt);
    }

    bool marks(QVector<DownloadMark>* out)
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT time, temperature, humidity FROM marks ORDER BY seq LIMIT %1")
                        .arg(kMaxMarks + 1)))
            return queryFailed(q);
        while (q.next()) {
            if (out->size() >= kMaxMarks)
                return damaged(QStringLiteral("It holds too many marks."));
            DownloadMark m;
            if (!seconds(q.value(0), QStringLiteral("time of a mark"), &m.time))
                return false;
            // Temperature and humidity go through real() by way of a two-entry Values, so a NULL
            // reads as NaN exactly as a device field does.
            Values values{{QStringLiteral("temperature"), q.value(1)}, {QStringLiteral("humidity"), q.value(2)}};
            if (!real(values, "temperature", &m.temperature) || !real(values, "humidity", &m.humidity))
                return false;
            out->append(m);
        }
        if (q.lastError().isValid())
            return queryFailed(q);
        return true;
    }

    // The first sample of the first block and the last of the last, from those two blocks alone.
    // Left invalid when they cannot be read: opening the file tells what is wrong with it.
    void sampleEnds(HistorySample* first, HistorySample* last)
    {
        // Two single-row queries, ascending and then descending by seq, so only the first and last
        // blocks are decoded however many the file holds; their checksums are not compared here.
        for (const bool head : {true, false}) {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT count, times, temperatures, humidities FROM sample_blocks "
                                       "ORDER BY seq %1 LIMIT 1").arg(head ? QLatin1String("ASC") : QLatin1String("DESC")))
                || !q.next())
                return;
            const int count = q.value(0).toInt();
            QVector<qint64> times;
            QVector<double> temperatures;
            QVector<double> humidities;
            if (count < 1 || count > samplecodec::kBlockSamples
                || !samplecodec::decodeTimes(q.value(1).toByteArray(), count, times)
                || !samplecodec::decodeValues(q.value(2).toByteArray(), count, temperatures)
                || !samplecodec::decodeValues(q.value(3).toByteArray(), count, humidities))
                return;
            // Sample 0 of the first block and sample count-1 of the last; with a single block both
            // ends come from the same row.
            const int i = head ? 0 : count - 1;
            *(head ? first : last) = HistorySample{times[i], temperatures[i], humidities[i]};
        }
    }

    // Decodes every block in seq order; each must start where the previous one ended, and the
    // total must equal expected, the stored sample count.
    bool samples(int expected, qint64 fileBytes, Download* d)
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // A column longer than its block's samples can fill is never read in.
        const int maxBlob = samplecodec::kBlockSamples * 8 + 64;
        // A column over maxBlob becomes NULL and is read as an empty byte array, which then fails
        // the checksum or the decoding, so the block counts as damaged.
        if (!q.exec(QStringLiteral("SELECT first_index, count, CASE WHEN length(times) > %1 THEN NULL ELSE times END, "
                                   "CASE WHEN length(temperatures) > %1 THEN NULL ELSE temperatures END, "
                                   "CASE WHEN length(humidities) > %1 THEN NULL ELSE humidities END, checksum "
                                   "FROM sample_blocks ORDER BY seq")
                        .arg(maxBlob)))
            return queryFailed(q);
        // The columns are reserved once from the count, so they never grow in steps; a damaged count
        // is held to what the file can hold (every sample takes at least two 16-bit values).
        const int reserve = int(qMin<qint64>(expected, fileBytes / 4 + 1));
        d->times.reserve(reserve);
        d->temperatures.reserve(reserve);
        d->humidities.reserve(reserve);
        qint64 total = 0;
        while (q.next()) {
            const QVariant first = q.value(0);
            const QVariant n = q.value(1);
            // After blocks of 65536 and 65536, total is 131072, so the next block must have
            // first_index 131072; a gap, an overlap, a count below 1 or above kBlockSamples, or
            // one that would pass expected is refused before any column is decoded.
            if (!isInteger(first) || !isInteger(n) || first.toLongLong() != total || n.toLongLong() < 1
                || n.toLongLong() > samplecodec::kBlockSamples || total + n.toLongLong() > expected)
                return damaged(QStringLiteral("The sample blocks do not follow each other."));
            const int count = n.toInt();
            const QByteArray times = q.value(2).toByteArray();
            const QByteArray temperatures = q.value(3).toByteArray();
            const QByteArray humidities = q.value(4).toByteArray();
            const quint32 crc = samplecodec::crc32(humidities, samplecodec::crc32(temperatures,
                                                                                samplecodec::crc32(times)));
            // The stored checksum is compared before decoding; the decoders are handed the
            // download's own columns, which the size check after the loop expects to reach total.
            if (!isInteger(q.value(5)) || q.value(5).toLongLong() != qint64(crc)
                || !samplecodec::decodeTimes(times, count, d->times)
                || !samplecodec::decodeValues(temperatures, count, d->temperatures)
                || !samplecodec::decodeValues(humidities, count, d->humidities))
                return damaged(QStringLiteral("A sample block is damaged."));
            total += count;
        }
        if (q.lastError().isValid())
            return queryFailed(q);
        // Fewer blocks than sample_count announces, such as a deleted last block, is caught here.
        if (total != expected)
            return damaged(QStringLiteral("%1 of %2 samples are present.").arg(total).arg(expected));
        if (d->times.size() != total || d->temperatures.size() != total || d->humidities.size() != total)
            return damaged(QStringLiteral("The sample columns differ in length."));
        return true;
    }

private:
    QSqlDatabase m_db;
};

// What is true of a path before the database is touched: it exists, is a regular file and starts
// like an SQLite database (so that SQLite never gets to guess at anything else).
Failure checkPath(const QString& path)
{
    const QFileInfo fi(path);
    // exists() follows a symlink, so a dangling link is not reported as missing; it reaches isFile
    // and is refused as not a file.
    if (!fi.exists() && !fi.isSymLink())
        return fail(HistoryError::NotFound, QStringLiteral("The file does not exist."));
    if (!fi.isFile())
        return fail(HistoryError::NotAFile, QStringLiteral("It is not a regular file."));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(HistoryError::Damaged, QStringLiteral("The file cannot be read: %1").arg(f.errorString()));
    // A file shorter than 16 bytes yields fewer bytes and fails the comparison.
    const QByteArray head = f.read(16);
    if (head != QByteArray("SQLite format 3\0", 16))
        return fail(HistoryError::NotHistoryFile, QStringLiteral("It is not a history file."));
    // The driver is checked only after the header, so a file that is no SQLite database is named
    // as such even without the driver.
    if (!sqliteDriverAvailable())
        return fail(HistoryError::DriverMissing, driverMissingText());
    return {};
}

QString describe(const QString& path, const Failure& f)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.text);
}

} // namespace

// Reads only the catalog facts: format and schema, meta, device and the two end samples, never the
// sample blocks, so no block checksum is compared.
bool readHistoryEntry(const QString& path, HistoryEntry* e)
{
    Failure f = checkPath(path);
    if (f.error == HistoryError::None) {
        Connection c(path, true);
        if (!c.isOpen()) {
            f = fail(HistoryError::Damaged, c.error());
        } else {
            Reader r(c.db());
            Values m;
            DeviceParam p;
            int version = 0;
            // The chain stops at the first failing check and leaves r.failure set; whatever was
            // assigned before it stays in the entry, but readable becomes false.
            if (r.checkFormat(&version) && r.meta(&m) && r.device(&p) && r.count(m, "sample_count", &e->count)
                && r.seconds(m.value(QStringLiteral("first_time")), QStringLiteral("first time"), &e->firstTime)
                && r.seconds(m.value(QStringLiteral("last_time")), QStringLiteral("last time"), &e->lastTime)
                && r.seconds(m.value(QStringLiteral("downloaded_at")), QStringLiteral("download time"),
                             &e->downloadedAt)
                && r.integer(m, "interval", &e->intervalSeconds) && r.integer(m, "download_unit", &e->downloadUnit)
                && r.offsets(m, &e->utcOffsetSeconds, &e->clockOffsetSeconds)) {
                e->model = p.model;
                e->deviceId = p.deviceId;
                e->serialNumber = p.serialNumber;
                e->description = p.description;
                const QString verdict = m.value(QStringLiteral("verdict")).toString();
                // Any verdict text other than ALARM and UNKNOWN, a missing one included, counts as
                // Ok.
                e->verdict = verdict == QLatin1String("ALARM")     ? Verdict::Alarm
                    : verdict == QLatin1String("UNKNOWN") ? Verdict::Unknown
                                                          : Verdict::Ok;
                e->formatVersion = version;
                e->fingerprint = m.value(QStringLiteral("fingerprint")).toString();
                // Read after the chain, yet a bad saved_at still sets r.failure and makes the
                // entry unreadable; a missing one leaves kInvalidTime.
                r.seconds(m.value(QStringLiteral("saved_at")), QStringLiteral("save time"), &e->savedAt);
                // Never fails the entry: ends that cannot be decoded just stay invalid.
                r.sampleEnds(&e->firstSample, &e->lastSample);
            }
            f = r.failure;
        }
    }
    e->readable = f.error == HistoryError::None;
    e->error = f.error;
    if (!e->readable) {
        e->errorText = describe(path, f);
        qCDebug(lcDataset) << "HistoryStore::catalog" << e->errorText;
    }
    return e->readable;
}

// Checks the download and folder, writes and syncs a temporary database, and renames it to a free
// name under the folder lock. It then records it in the trail and replaces older downloads of the
// same recording. Each failure before the trail entry removes what was written and returns with
// r.ok false.
HistorySaveResult HistoryStore::save(const Download& download, const QString& folder)
{
    HistorySaveResult r;
    auto failed = [&r](HistoryError error, const QString& text) {
        r.error = error;
        r.errorText = text;
        // The caller tells the user; a warning here would say it twice on a terminal.
        qCDebug(lcDataset) << "HistoryStore::save" << text;
        return r;
    };
    if (download.isEmpty())
        return failed(HistoryError::NoSamples, QStringLiteral("A download without samples is not stored."));
    if (!sqliteDriverAvailable())
        return failed(HistoryError::DriverMissing, driverMissingText());
    if (download.times.size() != download.temperatures.size()
        || download.humidities.size() != download.temperatures.size())
        return failed(HistoryError::WriteFailed, QStringLiteral("The download's sample columns differ in length."));

    const QFileInfo folderInfo(folder);
    // An empty folder name is refused rather than taken as the current directory.
    if (folder.isEmpty() || (folderInfo.exists() && !folderInfo.isDir()))
        return failed(HistoryError::FolderUnusable,
                      QStringLiteral("%1 is not a folder.").arg(QDir::toNativeSeparators(folder)));
    if (!folderInfo.exists() && !QDir().mkpath(folder))
        return failed(HistoryError::FolderUnusable,
                      QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder)));
    const QDir dir(folderInfo.absoluteFilePath());
    // Runs on every save, before this save makes its own temporary file.
    removeStaleTemporaries(dir);
    // A download is kept only with its entry in the trail: a trail that cannot take one stops the save.
    const AuditResult auditable = AuditTrail::checkWritable(dir.path());
    if (!auditable.ok)
        return failed(HistoryError::AuditFailed, auditable.errorText + QStringLiteral("; the download was not stored."));

    QString tempPath;
    {
        // The QTemporaryFile only reserves a unique name and is closed when the block ends;
        // auto-remove is off so the file outlives the object and SQLite can open it by path.
        QTemporaryFile temp(dir.filePath(QLatin1String(kTempPattern)));
        temp.setAutoRemove(false);
        if (!temp.open())
            return failed(HistoryError::WriteFailed, QStringLiteral("No file can be made in %1: %2")
                                                         .arg(QDir::toNativeSeparators(dir.path()), temp.errorString()));
        tempPath = temp.fileName();
    }
    auto dropTemp = [&tempPath] {
        QFile::remove(tempPath);
        // The -journal name is SQLite's rollback journal beside the file; it is removed too in
        // case one was made despite journaling being off.
        QFile::remove(tempPath + QStringLiteral("-journal"));
    };

    QString error;
    QString fingerprint;
    qint64 savedAt = Download::kInvalidTime;
    // The database is synced to disk before the rename gives it a visible name.
    if (!writeDatabase(download, tempPath, &fingerprint, &savedAt, &error) || !filesystem::syncFile(tempPath, &error)) {
        dropTemp();
        return failed(HistoryError::WriteFailed, QStringLiteral("The download could not be written to %1: %2")
                                                     .arg(QDir::toNativeSeparators(dir.path()), error));
    }
    // Owner read and write, group and others read only, whatever mode the temporary file was
    // created with.
    QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // Naming the file, finding older downloads of the same recording and removing them are one step
    // for every process saving into this folder: two saves of one recording at once would otherwise
    // each remove the other's file. Without the lock the download is still stored, and nothing removed.
    FolderLock lock(dir.path());
    const bool locked = lock.lock();
    if (!locked)
        qCWarning(lcDataset).noquote() << "HistoryStore::save" << lock.errorString()
                                       << "Older downloads of the same recording are kept.";

    // Never over anything: a name in use, whatever it is, makes the next one be tried.
    const QString base = fileNameFor(download);
    QString target;
    // Names are tried as base.d, base-2.d and so on up to base-1000.d, for example ID007_AB.d then
    // ID007_AB-2.d; a taken name or any rename outcome other than Renamed or Failed moves on, and
    // Failed ends the search.
    for (int k = 1; k <= 1000 && target.isEmpty(); ++k) {
        const QString name = k == 1 ? base + QStringLiteral(".d") : base + QStringLiteral("-%1.d").arg(k);
        const QString candidate = dir.filePath(name);
        if (filesystem::nameTaken(candidate))
            continue;
        const filesystem::RenameResult renamed = filesystem::renameNoReplace(tempPath, candidate, &error);
        if (renamed == filesystem::RenameResult::Renamed)
            target = candidate;
        else if (renamed == filesystem::RenameResult::Failed)
            break;
    }
    // error stays empty when no rename failed, which the message reports as every name being
    // taken.
    if (target.isEmpty()) {
        dropTemp();
        return failed(HistoryError::WriteFailed,
                      QStringLiteral("The download could not be given a name in %1: %2")
                          .arg(QDir::toNativeSeparators(dir.path()),
                               error.isEmpty() ? QStringLiteral("every name is taken") : error));
    }
    // Syncs the folder so that the new name itself is on disk before the trail records it.
    filesystem::syncFolder(dir.path());
    const Summary summary = Summary::compute(download);
    const AuditResult audited = AuditTrail::append(
        dir.path(), auditaction::downloadSaved(),
        {{QStringLiteral("file"), QFileInfo(target).fileName()},
         {QStringLiteral("serial"), download.device.serialNumber},
         {QStringLiteral("fingerprint"), fingerprint},
         {QStringLiteral("count"), download.count()},
         {QStringLiteral("verdict"), verdictText(summary.verdict)}});
    // A download the trail could not record is deleted again, so the file and the trail stay in
    // step.
    if (!audited.ok) {
        QFile::remove(target);
        filesystem::syncFolder(dir.path());
        return failed(HistoryError::AuditFailed, audited.errorText + QStringLiteral("; the download was not stored."));
    }
    r.ok = true;
    r.filePath = target;
    r.fingerprint = fingerprint;
    r.savedAt = savedAt;
    qCDebug(lcDataset) << "HistoryStore::save" << target << download.count() << "samples";

    // The same recording downloaded again: the newer download holds at least the older one's samples.
    // Only files of the same serial number are looked at, from the folder's index; the new file is
    // among them and gives the entry a list adds without reading the folder again.
    const QString serial = download.device.serialNumber;
    const qint64 first = download.firstTime();
    const QList<HistoryEntry> sameSerial =
        HistoryIndex::entriesOf(dir.path(), serial, QFileInfo(target).fileName(), fingerprint);
    for (const HistoryEntry& e : sameSerial) {
        // The new file's entry comes from this same index read, so the caller need not read the
        // folder again.
        if (e.filePath == target)
            r.entry = e;
    }
    // Older files are removed only under the lock, with a serial number and a known first time;
    // without the lock the new file is still kept and reported.
    if (locked && !serial.isEmpty() && first != Download::kInvalidTime) {
        for (const HistoryEntry& e : sameSerial) {
            // A candidate must be readable, another file, of the same serial, start at the same
            // instant and hold no more samples: against a new download of 800 samples, an older
            // file of 500 is looked at and one of 900 is not.
            if (!e.readable || e.filePath == target || e.serialNumber != serial || e.firstTime != first
                || e.count > download.count())
                continue;
            // Only an earlier download of this very recording: a logger whose clock restarts at the
            // same time after a battery change begins every recording at the same instant.
            const HistoryOpenResult older = open(e.filePath);
            if (!older.ok || !download.continues(older.download))
                continue;
            if (QFile::remove(e.filePath)) {
                qCDebug(lcDataset) << "HistoryStore::save replaced" << e.filePath;
                r.replacedOlder = true;
                r.replacedPaths.append(e.filePath);
                const AuditResult noted = AuditTrail::append(
                    dir.path(), auditaction::downloadReplaced(),
                    {{QStringLiteral("file"), e.fileName},
                     {QStringLiteral("serial"), e.serialNumber},
                     {QStringLiteral("fingerprint"), e.fingerprint.isEmpty() ? QJsonValue() : QJsonValue(e.fingerprint)},
                     {QStringLiteral("by"), QFileInfo(target).fileName()}});
                if (!noted.ok)
                    qCWarning(lcDataset).noquote() << "HistoryStore::save" << noted.errorText;
            } else {
                qCWarning(lcDataset) << "HistoryStore::save could not remove the older download" << e.filePath;
            }
        }
    }
    return r;
}

// Reads the whole file in order: format and schema, meta, stored facts, download facts, device,
// store info, marks and samples. It then recomputes the fingerprint from the decoded download and
// the stored facts and compares it with the stored one.
HistoryOpenResult HistoryStore::open(const QString& path)
{
    HistoryOpenResult result;
    Failure f = checkPath(path);
    if (f.error == HistoryError::None) {
        Connection c(path, true);
        if (!c.isOpen()) {
            f = fail(HistoryError::Damaged, c.error());
        } else {
            Reader r(c.db());
            Download& d = result.download;
            Values m;
            int version = 0;
            int expected = 0;
            StoredFacts facts;
            QString stored;
            if (r.checkFormat(&version) && r.meta(&m) && r.count(m, "sample_count", &expected)
                && r.storedFacts(m, &facts, &stored) && r.downloadFacts(m, &d) && r.device(&d.device)
                && r.data(&d.data) && r.marks(&d.marks) && r.samples(expected, QFileInfo(path).size(), &d)) {
                HistoryIntegrity& i = result.integrity;
                i.fingerprint = stored;
                i.savedAt = facts.savedAt;
                // A file without a stored fingerprint still opens, marked NoFingerprint.
                if (stored.isEmpty()) {
                    i.state = IntegrityState::NoFingerprint;
                } else {
                    i.computed = Fingerprint::of(d, facts);
                    // A mismatch gives Modified, but the file still opens with ok true and its
                    // data available.
                    i.state = i.computed == stored ? IntegrityState::Intact : IntegrityState::Modified;
                }
            }
            f = r.failure;
        }
    }
    if (f.error != HistoryError::None) {
        // On any failure the partly read download and integrity are cleared, so a caller never
        // sees half a file.
        result.download = Download();
        result.integrity = HistoryIntegrity();
        result.error = f.error;
        result.errorText = describe(path, f);
        qCDebug(lcDataset) << "HistoryStore::open" << result.errorText;
        return result;
    }
    result.ok = true;
    qCDebug(lcDataset) << "HistoryStore::open" << path << result.download.count() << "samples";
    return result;
}

QList<HistoryEntry> HistoryStore::catalog(const QString& folder)
{
    QList<HistoryEntry> entries;
    // A missing or empty folder gives an empty list without reading the index; otherwise the index
    // supplies the entries and they are sorted here.
    if (folder.isEmpty())
        return entries;
    const QDir dir(folder);
    if (!dir.exists())
        return entries;
    entries = HistoryIndex::entries(folder);
    // stable_sort keeps entries that compare equal in the order the index returned them.
    std::stable_sort(entries.begin(), entries.end(), &HistoryStore::listsBefore);
    return entries;
}

// Readable entries come first, by first time and then by file name; unreadable ones follow,
// ordered by file name alone, as their first time is not known.
bool HistoryStore::listsBefore(const HistoryEntry& a, const HistoryEntry& b)
{
    if (a.readable != b.readable)
        return a.readable;
    if (a.readable && a.firstTime != b.firstTime)
        return a.firstTime < b.firstTime; // an unknown first time (the smallest value) comes first
    return a.fileName < b.fileName;
}

// Deletes one history file and records the deletion in the audit trail. The file is refused when
// missing, a symlink, not a regular file or not of the history suffix, and with HistoryFilesOnly
// also when it does not read as a history file.
HistoryRemoveResult HistoryStore::remove(const QString& path, RemoveScope scope)
{
    HistoryRemoveResult r;
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink()) {
        r.error = HistoryError::NotFound;
        r.errorText = QStringLiteral("%1: The file does not exist.").arg(QDir::toNativeSeparators(path));
    } else if (fi.isSymLink() || !fi.isFile() || fi.suffix().compare(suffix(), Qt::CaseInsensitive) != 0) {
        r.error = HistoryError::NotAFile;
        r.errorText = QStringLiteral("%1: It is not a history file.").arg(QDir::toNativeSeparators(path));
    } else if (HistoryEntry e; scope == RemoveScope::HistoryFilesOnly && !readHistoryEntry(path, &e)
                               && e.error != HistoryError::Damaged
                               && e.error != HistoryError::NewerVersion) {
        // Only what is a history file goes, a damaged one or one of a newer program included:
        // never a file of another kind that merely ends in ".d".
        r.error = e.error;
        r.errorText = e.errorText;
    } else {
        const QString folder = fi.absolutePath();
        // The trail is checked before anything is deleted, so no file is removed that the trail
        // could not record.
        const AuditResult auditable = AuditTrail::checkWritable(folder);
        if (!auditable.ok) {
            r.error = HistoryError::AuditFailed;
            r.errorText = QStringLiteral("%1: %2; the file was not deleted.")
                              .arg(QDir::toNativeSeparators(path), auditable.errorText);
        } else {
            HistoryEntry e;
            // Read again only for the serial number and fingerprint the trail records; if the read
            // fails they stay empty and the deletion goes ahead.
            readHistoryEntry(fi.absoluteFilePath(), &e);
            QFile f(path);
            r.ok = f.remove();
            if (!r.ok) {
                r.error = HistoryError::RemoveFailed;
                r.errorText = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
            } else {
                const AuditResult noted = AuditTrail::append(
                    folder, auditaction::historyDeleted(),
                    {{QStringLiteral("file"), fi.fileName()},
                     {QStringLiteral("serial"), e.serialNumber},
                     {QStringLiteral("fingerprint"), e.fingerprint.isEmpty() ? QJsonValue() : QJsonValue(e.fingerprint)}});
                if (!noted.ok)
                    qCWarning(lcDataset).noquote() << "HistoryStore::remove" << noted.errorText;
            }
        }
    }
    if (!r.ok)
        qCDebug(lcDataset) << "HistoryStore::remove" << r.errorText;
    return r;
}

HistoryIntegrity HistoryStore::verify(const QString& path)
{
    // Opens the whole file only for its integrity; a file that fails to open yields a default
    // HistoryIntegrity, as open clears it on failure.
    const HistoryOpenResult opened = open(path);
    return opened.integrity;
}


QString HistoryStore::fileNameFor(const Download& download)
{
    // The device id is padded to at least three digits, so 7 becomes ID007 and 1234 stays ID1234;
    // a serial number of "AB 1" then adds _AB_1.
    QString name = QStringLiteral("ID%1").arg(int(download.device.deviceId), 3, 10, QLatin1Char('0'));
    const QString serial = safePart(download.device.serialNumber, 40);
    if (!serial.isEmpty())
        name += QLatin1Char('_') + serial;
    // The PC's own wall-clock time at download, whatever the zone is when the file is named.
    const qint64 t = download.downloadedAt;
    // A download time outside the codec's range is left out of the name rather than formatted;
    // otherwise _yyyyMMdd-HHmmss is appended.
    if (t != Download::kInvalidTime && t >= samplecodec::kEarliestTime && t <= samplecodec::kLatestTime)
        name += QLatin1Char('_')
            + QDateTime::fromSecsSinceEpoch(t, Qt::OffsetFromUTC, download.utcOffsetSeconds)
                  .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return name;
}
