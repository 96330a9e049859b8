// The History folder's index: it always answers what reading every file would, whatever happened
// to the folder behind its back, a damaged index included, and with two processes saving at once.

#include "historyindex.h"
#include "historystore.h"
#include "recordedclock.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

constexpr qint64 kStart = 1704067200; // 2024-01-01 00:00:00 UTC
const char kChildVariable[] = "LOGDESK_INDEX_TEST_CHILD";

Download regular(int n, const QString& serial, qint64 start = kStart)
{
    Download d;
    d.device.serialNumber = serial;
    d.device.deviceId = 7;
    d.device.interval = 30;
    d.downloadedAt = start + 86400;
    d.programVersion = QStringLiteral("2.00");
    for (int i = 0; i < n; ++i) {
        d.times.append(start + 30 * qint64(i));
        d.temperatures.append((2000 + i % 500) / 100.0);
        d.humidities.append((4000 + i % 900) / 100.0);
    }
    return d;
}

// What a catalog says, one line a file, in a form two catalogs can be compared by.
QStringList described(const QList<HistoryEntry>& entries)
{
    QStringList lines;
    for (const HistoryEntry& e : entries) {
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
                     .arg(e.fileName)
                     .arg(e.readable)
                     .arg(e.serialNumber)
                     .arg(e.count)
                     .arg(e.firstTime)
                     .arg(e.lastTime)
                     .arg(e.firstSample.time)
                     .arg(e.firstSample.temperature)
                     .arg(e.lastSample.time)
                     .arg(e.lastSample.humidity)
                     .arg(e.integrityChecked ? integrityStateText(e.integrity) : QStringLiteral("-"))
                     .arg(RecordedClock::offsetText(e.recordedOffset()))
              + QLatin1Char(' ') + e.errorText;
    }
    return lines;
}

// The truth: the catalog read from the files alone.
QStringList fromTheFiles(const QString& folder)
{
    const QString index = QDir(folder).filePath(HistoryIndex::fileName());
    const QString kept = index + QStringLiteral(".kept");
    QFile::remove(kept);
    QFile::rename(index, kept);
    const QStringList lines = described(HistoryStore::catalog(folder));
    QFile::remove(index);
    QFile::rename(kept, index);
    return lines;
}

bool indexIsOurs(const QString& folder)
{
    const QString name = QStringLiteral("indexcheck");
    int id = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(folder).filePath(HistoryIndex::fileName()));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA application_id")) && q.next())
                id = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return id == 0x4C474449;
}

// A file's times are as fine as its file system keeps them, so the index trusts a row only once
// the file has been still for a few seconds; before that every file is read again anyway. Tests
// of what the index remembers wait that long.
void settle()
{
    QThread::msleep(3200);
}

// When each row of the index was last read from its file.
QMap<QString, qint64> readTimes(const QString& folder)
{
    QMap<QString, qint64> times;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("times"));
        db.setDatabaseName(QDir(folder).filePath(HistoryIndex::fileName()));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT name, listed_at FROM entries"));
            while (q.next())
                times.insert(q.value(0).toString(), q.value(1).toLongLong());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("times"));
    return times;
}

bool execIn(const QString& file, const QStringList& statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("exec"));
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            ok = ok && q.exec(sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("exec"));
    return ok;
}

// A second process: saves downloads of its own serial number into the folder and lists it after each.
int runChild(const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    const QString folder = parts.value(0);
    const QString serial = parts.value(1);
    for (int i = 0; i < parts.value(2).toInt(); ++i) {
        if (!HistoryStore::save(regular(20 + i, serial, kStart + 86400 * i), folder).ok)
            return 1;
        HistoryStore::catalog(folder);
    }
    return 0;
}

} // namespace

class TestHistoryIndex : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void followsTheFolderBehindItsBack();
    void damagedIndexIsMadeAgain_data();
    void damagedIndexIsMadeAgain();
    void damagedOrHostileRowsAreNotBelieved();
    void indexOfAnOlderVersionIsMadeAgain();
    void twoProcessesSavingAtOnce();

private:
    QString folder() const { return m_dir->filePath(QStringLiteral("History")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHistoryIndex::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHistoryIndex::followsTheFolderBehindItsBack()
{
    const HistorySaveResult a = HistoryStore::save(regular(10, QStringLiteral("A")), folder());
    const HistorySaveResult b = HistoryStore::save(regular(20, QStringLiteral("B")), folder());
    const HistorySaveResult c = HistoryStore::save(regular(30, QStringLiteral("C")), folder());
    QVERIFY(a.ok && b.ok && c.ok);
    // The save hands back the new file's row, intact.
    QCOMPARE(c.entry.fileName, QFileInfo(c.filePath).fileName());
    QCOMPARE(c.entry.count, 30);
    QCOMPARE(c.entry.lastSample.time, kStart + 29 * 30);
    QCOMPARE(c.entry.lastSample.humidity, (4000 + 29) / 100.0);
    QVERIFY(c.entry.integrityChecked && c.entry.integrity == IntegrityState::Intact);
    settle();
    QCOMPARE(described(HistoryStore::catalog(folder())).size(), 3);
    QVERIFY(indexIsOurs(folder()));

    // Unchanged files are answered from the index, not read again; a file changed is.
    const QMap<QString, qint64> before = readTimes(folder());
    QCOMPARE(before.size(), 3);
    QCOMPARE(described(HistoryStore::catalog(folder())), fromTheFiles(folder()));
    QCOMPARE(readTimes(folder()), before);
    QVERIFY(execIn(b.filePath, {QStringLiteral("UPDATE meta SET value = 'ALARM' WHERE key = 'verdict'")}));
    const QStringList tampered = described(HistoryStore::catalog(folder()));
    QCOMPARE(tampered.filter(QStringLiteral(" modified")).size(), 1);
    QVERIFY(tampered.filter(QStringLiteral(" modified")).first().startsWith(b.entry.fileName));
    const QMap<QString, qint64> after = readTimes(folder());
    QCOMPARE(after.value(a.entry.fileName), before.value(a.entry.fileName));
    QVERIFY(after.value(b.entry.fileName) > before.value(b.entry.fileName));

    // A file deleted, one copied in by hand, one replaced by another of the same size and time.
    settle();
    QCOMPARE(described(HistoryStore::catalog(folder())), tampered);
    QVERIFY(QFile::remove(a.filePath));
    const QDir dir(folder());
    QVERIFY(QFile::copy(b.filePath, dir.filePath(QStringLiteral("BY HAND.d"))));
    QTemporaryDir elsewhere;
    const HistorySaveResult d = HistoryStore::save(regular(30, QStringLiteral("D"), kStart + 60), elsewhere.path());
    QVERIFY(d.ok);
    QCOMPARE(QFileInfo(d.filePath).size(), QFileInfo(c.filePath).size());
    const QDateTime stamp = QFileInfo(c.filePath).lastModified();
    QVERIFY(QFile::remove(c.filePath));
    QVERIFY(QFile::copy(d.filePath, c.filePath));
    QFile replaced(c.filePath);
    QVERIFY(replaced.open(QIODevice::ReadWrite));
    QVERIFY(replaced.setFileTime(stamp, QFileDevice::FileModificationTime));
    replaced.close();

    const QStringList listed = described(HistoryStore::catalog(folder()));
    QCOMPARE(listed, fromTheFiles(folder()));
    QCOMPARE(listed.size(), 3);
    QVERIFY(listed.filter(QStringLiteral(" D ")).size() == 1);
    QCOMPARE(listed.filter(QStringLiteral(" modified")).size(), 2); // the tampered file and its copy
    // The duplicate check reads the same index, by serial number.
    QCOMPARE(HistoryIndex::entriesOf(folder(), QStringLiteral("B")).size(), 2);
}

void TestHistoryIndex::damagedIndexIsMadeAgain_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no database") << QByteArray(4096, 'x');
    QTest::newRow("cut short") << QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\0');
}

void TestHistoryIndex::damagedIndexIsMadeAgain()
{
    QFETCH(QByteArray, content);
    QVERIFY(HistoryStore::save(regular(10, QStringLiteral("A")), folder()).ok);
    QVERIFY(HistoryStore::save(regular(20, QStringLiteral("B")), folder()).ok);
    const QStringList truth = fromTheFiles(folder());

    QFile index(QDir(folder()).filePath(HistoryIndex::fileName()));
    QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(content);
    index.close();
    QCOMPARE(described(HistoryStore::catalog(folder())), truth);
    QVERIFY(indexIsOurs(folder()));
    QCOMPARE(described(HistoryStore::catalog(folder())), truth);

    // Another program's database under the index's name is not ours either.
    QVERIFY(QFile::remove(index.fileName()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(index.fileName());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE entries (name TEXT)")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(described(HistoryStore::catalog(folder())), truth);
    QVERIFY(indexIsOurs(folder()));
}

void TestHistoryIndex::damagedOrHostileRowsAreNotBelieved()
{
    const HistorySaveResult a = HistoryStore::save(regular(10, QStringLiteral("A")), folder());
    QVERIFY(a.ok);
    QVERIFY(HistoryStore::save(regular(20, QStringLiteral("B")), folder()).ok);
    settle();
    const QStringList truth = fromTheFiles(folder());
    QCOMPARE(described(HistoryStore::catalog(folder())), truth);
    const QString index = QDir(folder()).filePath(HistoryIndex::fileName());

    // A value changed on disk without its row's checksum: the file is read again.
    QVERIFY(execIn(index, {QStringLiteral("UPDATE entries SET count = count + 1, serial = 'X', integrity = 7")}));
    QCOMPARE(described(HistoryStore::catalog(folder())), truth);
    QCOMPARE(HistoryIndex::entriesOf(folder(), QStringLiteral("B")).size(), 1);

    // A trigger or view slipped into the index: the index is made afresh, nothing of it runs.
    QVERIFY(execIn(index, {QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN DELETE FROM entries; END"),
                           QStringLiteral("CREATE VIEW loop AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                          "FROM n) SELECT i FROM n")}));
    QVERIFY(QFile::remove(a.filePath));
    const QStringList rest = fromTheFiles(folder());
    QCOMPARE(rest.size(), 1);
    QCOMPARE(described(HistoryStore::catalog(folder())), rest);
    QVERIFY(indexIsOurs(folder()));
    QCOMPARE(readTimes(folder()).size(), 1);
}

// An index written before it kept the recordings' offsets is made afresh, without a word, and then
// gives each recording's offset: the logger's, or for a download stored without one the PC's then.
void TestHistoryIndex::indexOfAnOlderVersionIsMadeAgain()
{
    Download east = regular(10, QStringLiteral("E"));
    east.clockOffsetSeconds = 8 * 3600;
    east.utcOffsetSeconds = 3600;
    Download older = regular(10, QStringLiteral("F"));
    older.utcOffsetSeconds = 7200;
    QVERIFY(HistoryStore::save(east, folder()).ok);
    QVERIFY(HistoryStore::save(older, folder()).ok);
    settle();
    const QStringList truth = fromTheFiles(folder());
    QCOMPARE(described(HistoryStore::catalog(folder())), truth);
    const QMap<QString, qint64> before = readTimes(folder());

    // The layout and version the index had before: no offsets.
    const QString index = QDir(folder()).filePath(HistoryIndex::fileName());
    QVERIFY(execIn(index, {QStringLiteral("ALTER TABLE entries DROP COLUMN clock_offset"),
                           QStringLiteral("ALTER TABLE entries DROP COLUMN utc_offset"),
                           QStringLiteral("PRAGMA user_version = 2")}));
    const QList<HistoryEntry> entries = HistoryStore::catalog(folder());
    QCOMPARE(described(entries), truth);
    QCOMPARE(entries.size(), 2);
    for (const HistoryEntry& e : entries)
        QCOMPARE(e.recordedOffset(), e.serialNumber == QLatin1String("E") ? 8 * 3600 : 7200);
    QVERIFY(indexIsOurs(folder()));
    const QMap<QString, qint64> after = readTimes(folder());
    QCOMPARE(after.keys(), before.keys());
    for (const QString& name : after.keys())
        QVERIFY(after.value(name) > before.value(name)); // every row read from its file again
}

void TestHistoryIndex::twoProcessesSavingAtOnce()
{
    QVERIFY(QDir().mkpath(folder()));
    QList<QProcess*> children;
    for (const char* serial : {"P1", "P2"}) {
        auto* child = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildVariable), QStringLiteral("%1|%2|12").arg(folder(), QLatin1String(serial)));
        child->setProcessEnvironment(env);
        child->start(QCoreApplication::applicationFilePath(), QStringList());
        children << child;
    }
    for (QProcess* child : children) {
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitCode(), 0);
    }
    const QStringList listed = described(HistoryStore::catalog(folder()));
    QCOMPARE(listed.size(), 24);
    QCOMPARE(listed, fromTheFiles(folder()));
    QCOMPARE(HistoryIndex::entriesOf(folder(), QStringLiteral("P2")).size(), 12);
}

int main(int argc, char** argv)
{
    const QByteArray child = qgetenv(kChildVariable);
    QCoreApplication app(argc, argv);
    if (!child.isEmpty())
        return runChild(QString::fromUtf8(child));
    TestHistoryIndex test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historyindex.moc"
