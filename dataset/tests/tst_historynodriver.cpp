// The History on a system without Qt's SQLite driver: every call says the driver is missing,
// rather than calling the files damaged or blaming the disk. The driver is hidden from this
// process by a library path that holds no plugins, set before anything asks for a driver.
#include "historystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

class TestHistoryNoDriver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCallSaysTheDriverIsMissing();

private:
    QTemporaryDir m_noPlugins;
    QTemporaryDir m_dir;
};

void TestHistoryNoDriver::initTestCase()
{
    QVERIFY(m_noPlugins.isValid() && m_dir.isValid());
    QCoreApplication::setLibraryPaths({m_noPlugins.path()});
    QVERIFY(!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
}

void TestHistoryNoDriver::everyCallSaysTheDriverIsMissing()
{
    // A file that starts as a history file does; nothing can tell more without the driver.
    const QString path = m_dir.filePath(QStringLiteral("stored.d"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
    file.close();

    Download d;
    d.device.serialNumber = QStringLiteral("SN1");
    d.times = {1700000000, 1700000060};
    d.temperatures = {5, 6};
    d.humidities = {50, 50};
    const QString folder = m_dir.filePath(QStringLiteral("New"));
    const HistorySaveResult saved = HistoryStore::save(d, folder);
    QVERIFY(!saved.ok);
    QCOMPARE(saved.error, HistoryError::DriverMissing);
    QVERIFY2(saved.errorText.contains(QStringLiteral("SQLite driver")), qPrintable(saved.errorText));
    QVERIFY(!QDir(folder).exists());

    const HistoryOpenResult opened = HistoryStore::open(path);
    QVERIFY(!opened.ok);
    QCOMPARE(opened.error, HistoryError::DriverMissing);
    QVERIFY2(opened.errorText.contains(QStringLiteral("SQLite driver")), qPrintable(opened.errorText));

    const QList<HistoryEntry> entries = HistoryStore::catalog(m_dir.path());
    QCOMPARE(entries.size(), 1);
    QVERIFY(!entries.first().readable);
    QCOMPARE(entries.first().error, HistoryError::DriverMissing);

    const HistoryRemoveResult removed = HistoryStore::remove(path);
    QVERIFY(!removed.ok);
    QCOMPARE(removed.error, HistoryError::DriverMissing);
    QVERIFY(QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestHistoryNoDriver)
#include "tst_historynodriver.moc"
