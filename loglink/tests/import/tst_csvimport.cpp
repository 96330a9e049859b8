// The import of the samples from the logger's volume through Loglink, with the volume given as a
// directory.
#include "loglink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QByteArray kCelsiusHeader = "Time,Temperature(\xE2\x84\x83),Humidity(%RH)\n";
const QByteArray kFahrenheitHeader = "Time,Temperature(\xE2\x84\x89),Humidity(%RH)\n";

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QDateTime local(int h, int m, int s)
{
    return QDateTime(QDate(2024, 1, 2), QTime(h, m, s), Qt::LocalTime);
}

void prefill(DataStore& store)
{
    store.times.append(local(1, 0, 0));
    store.temperatures.append(-5.0);
    store.humidities.append(12.0);
}

} // namespace

class TestCsvImport : public QObject
{
    Q_OBJECT

private slots:
    void readsFirstCsvFileOfTheRoot_data();
    void readsFirstCsvFileOfTheRoot();
    void failsWithoutCsvFileAndKeepsTheStore_data();
    void failsWithoutCsvFileAndKeepsTheStore();
    void fahrenheitBecomesCelsius();
    void crlfReadsLikeLf();
    void appendsToWhatTheStoreHolds();
    void waitsForTheVolumeToAppear();
    void givesUpWhenTheVolumeNeverAppears();
};

void TestCsvImport::readsFirstCsvFileOfTheRoot_data()
{
    QTest::addColumn<QStringList>("names"); // files created, each with a different first temperature
    QTest::addColumn<int>("expectedFile");   // index in names of the file that must be read, -1 none
    QTest::newRow("one file") << QStringList{"data.csv"} << 0;
    QTest::newRow("A.CSV before b.csv") << QStringList{"b.csv", "A.CSV"} << 1;
    QTest::newRow("suffix in any case") << QStringList{"notes.txt", "Z.CsV"} << 1;
    QTest::newRow("last dot decides") << QStringList{"a.csv.bak", "b.csv"} << 1;
    QTest::newRow("hidden file ignored") << QStringList{".a.csv", "b.csv"} << 1;
}

void TestCsvImport::readsFirstCsvFileOfTheRoot()
{
    QFETCH(QStringList, names);
    QFETCH(int, expectedFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray row = "2024/01/02  03:04:05," + QByteArray::number(10 + i) + ",50\n";
        QVERIFY(writeFile(dir.filePath(names.at(i)), kCelsiusHeader + row));
    }
    Loglink link;
    link.setVolumeRoot(dir.path());
    QVERIFY(link.readStoreDataFromCSV());
    const DataStore& store = link.getDataStore();
    QCOMPARE(store.temperatures, QList<double>{double(10 + expectedFile)});
    QCOMPARE(store.humidities, QList<double>{50.0});
    QCOMPARE(store.times, QList<QDateTime>{local(3, 4, 5)});
}

void TestCsvImport::failsWithoutCsvFileAndKeepsTheStore_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("expected");
    QTest::newRow("csv only in a subfolder") << "sub/data.csv" << false;
    QTest::newRow("no csv file") << "data.txt" << false;
    QTest::newRow("a folder named like a csv file") << "folder.csv/x.txt" << false;
    QTest::newRow("empty file") << "data.csv" << true;
}

void TestCsvImport::failsWithoutCsvFileAndKeepsTheStore()
{
    QFETCH(QString, file);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(file)).path()));
    QVERIFY(writeFile(dir.filePath(file), QByteArray()));
    Loglink link;
    link.setVolumeRoot(dir.path());
    prefill(link.getDataStore());
    QCOMPARE(link.readStoreDataFromCSV(), expected);
    QCOMPARE(link.getDataStore().temperatures, QList<double>{-5.0});
    QCOMPARE(link.getDataStore().humidities, QList<double>{12.0});
    QCOMPARE(link.getDataStore().times.size(), 1);
}

void TestCsvImport::fahrenheitBecomesCelsius()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("f.csv"), kFahrenheitHeader + "2024/01/02  03:04:05,77,45.6\n"
                                                                 "2024/01/02  03:05:05,32,46.5\n"));
    Loglink link;
    link.setVolumeRoot(dir.path());
    QVERIFY(link.readStoreDataFromCSV());
    QCOMPARE(link.getDataStore().temperatures, (QList<double>{25.0, 0.0}));
    QCOMPARE(link.getDataStore().humidities, (QList<double>{45.6, 46.5}));
}

void TestCsvImport::crlfReadsLikeLf()
{
    const QByteArray rows = "2024/01/02  03:04:05,23.5,45.6\n"
                            "2024/01/02 03:05:05,23.6,45.7\n" // one space: invalid time, values kept
                            "short,row\n"
                            "\n"
                            "2024/01/02  03:06:05,x,45.8,extra\n";
    QByteArray crlf = kCelsiusHeader + rows;
    crlf.replace("\n", "\r\n");
    QList<DataStore> stores;
    for (const QByteArray& content : {kCelsiusHeader + rows, crlf, "\xEF\xBB\xBF" + crlf}) {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("d.csv"), content));
        Loglink link;
        link.setVolumeRoot(dir.path());
        QVERIFY(link.readStoreDataFromCSV());
        stores.append(link.getDataStore());
    }
    // UTF-16 with its byte-order mark reads the same as well.
    {
        QTemporaryDir dir;
        const QString text = QString::fromUtf8(crlf);
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QVERIFY(writeFile(dir.filePath("d.csv"), utf16));
        Loglink link;
        link.setVolumeRoot(dir.path());
        QVERIFY(link.readStoreDataFromCSV());
        stores.append(link.getDataStore());
    }
    const DataStore& lf = stores.first();
    QCOMPARE(lf.temperatures, (QList<double>{23.5, 23.6, 0.0}));
    QCOMPARE(lf.humidities, (QList<double>{45.6, 45.7, 45.8}));
    QCOMPARE(lf.times.size(), 3);
    QCOMPARE(lf.times.at(0), local(3, 4, 5));
    QVERIFY(!lf.times.at(1).isValid());
    QCOMPARE(lf.times.at(2), local(3, 6, 5));
    for (const DataStore& other : stores) {
        QCOMPARE(other.temperatures, lf.temperatures);
        QCOMPARE(other.humidities, lf.humidities);
        QCOMPARE(other.times, lf.times);
    }
}

void TestCsvImport::appendsToWhatTheStoreHolds()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("d.csv"), kCelsiusHeader + "2024/01/02  03:04:05,23.5,45.6"));
    Loglink link;
    link.setVolumeRoot(dir.path());
    prefill(link.getDataStore());
    QVERIFY(link.readStoreDataFromCSV());
    QCOMPARE(link.getDataStore().temperatures, (QList<double>{-5.0, 23.5}));
    QCOMPARE(link.getDataStore().humidities, (QList<double>{12.0, 45.6}));
    QCOMPARE(link.getDataStore().times, (QList<QDateTime>{local(1, 0, 0), local(3, 4, 5)}));
}

void TestCsvImport::waitsForTheVolumeToAppear()
{
    QTemporaryDir parent;
    const QString volume = parent.filePath("volume");
    Loglink link;
    link.setVolumeRoot(volume);
    // Attempts at about 0, 1 and 2 seconds: the volume shows up between the second and third.
    QElapsedTimer clock;
    clock.start();
    bool created = false;
    QTimer::singleShot(1500, this, [&] {
        created = QDir().mkpath(volume) && writeFile(volume + "/d.csv", kCelsiusHeader + "2024/01/02  03:04:05,1,2\n");
    });
    QVERIFY(link.readStoreDataFromCSV());
    const qint64 elapsed = clock.elapsed();
    QVERIFY(created);
    QCOMPARE(link.getDataStore().temperatures, QList<double>{1.0});
    QVERIFY2(elapsed >= 1900 && elapsed < 8000, qPrintable(QString::number(elapsed)));
}

void TestCsvImport::givesUpWhenTheVolumeNeverAppears()
{
    QTemporaryDir parent;
    Loglink link;
    link.setVolumeRoot(parent.filePath("never"));
    prefill(link.getDataStore());
    // Timers keep running during the wait.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(500);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!link.readStoreDataFromCSV());
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 10900 && elapsed < 30000, qPrintable(QString::number(elapsed)));
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(link.getDataStore().temperatures, QList<double>{-5.0});
}

QTEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
