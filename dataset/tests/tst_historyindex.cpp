// The History folder's index: it always answers what reading every file would, whatever happened
// to the folder behind its back, a damaged index included, and with two processes saving at once.

#include "historyindex.h"
#include "historystore.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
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
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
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
    // The save hands back the new file's row.
    QCOMPARE(c.entry.fileName, QFileInfo(c.filePath).fileName());
    QCOMPARE(c.entry.count, 30);
    QCOMPARE(c.entry.lastSample.time, kStart + 29 * 30);
    QCOMPARE(c.entry.lastSample.humidity, (4000 + 29) / 100.0);
    QCOMPARE(described(HistoryStore::catalog(folder())).size(), 3);
    QVERIFY(indexIsOurs(folder()));

    // A file deleted, one copied in by hand, one replaced by another of the same size and time.
    QVERIFY(QFile::remove(a.filePath));
    const QDir dir(folder());
    QVERIFY(QFile::copy(b.filePath, dir.filePath(QStringLiteral("BY HAND.d"))));
    QTemporaryDir elsewhere;
    const HistorySaveResult d = HistoryStore::save(regular(30, QStringLiteral("D"), kStart + 60), elsewhere.path());
    QVERIFY(d.ok);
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
