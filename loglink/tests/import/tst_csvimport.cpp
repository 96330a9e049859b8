// The import of the samples from the logger's volume through Loglink, with the volume given as a
// directory.
#include "loglink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

#include <unistd.h>

// Registers the enum with the meta-type system, which QTest::addColumn and QFETCH need to store an
// ImportError in a data row of failsWithoutCsvFileAndKeepsTheStore.
Q_DECLARE_METATYPE(Loglink::ImportError)

namespace {

const QByteArray kCelsiusHeader = "Time,Temperature(\xE2\x84\x83),Humidity(%RH)\n";
const QByteArray kFahrenheitHeader = "Time,Temperature(\xE2\x84\x89),Humidity(%RH)\n";

// True only when the file opens and every byte is written, so a short write fails the QVERIFY
// around each call instead of leaving a truncated sample file.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The logger's wall clock as the import gives it: a UTC date-time of the same fields.
QDateTime wall(int h, int m, int s)
{
    // The date is fixed at 2024-01-02 to match every row written below, and Qt::UTC keeps the
    // fields as written, so the comparisons do not depend on the zone of the machine running the
    // test.
    return QDateTime(QDate(2024, 1, 2), QTime(h, m, s), Qt::UTC);
}

// Puts one known sample in the store, so a test can tell a failed import, which must leave exactly
// this sample, from a successful one, which appends after it.
void prefill(DataStore& store)
{
    store.times.append(wall(1, 0, 0));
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
    void tooLargeFileFailsInsteadOfReadingAsEmpty();
    void reportCountsRowsAndUnreadableRows();
    void unreadableFolderIsToldApart();
};

void TestCsvImport::readsFirstCsvFileOfTheRoot_data()
{
    // Each file's first temperature is 10 plus its index, so the single value read tells which
    // file was chosen: in "A.CSV before b.csv", b.csv holds 10 and A.CSV holds 11, and 11 is
    // expected.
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
        // Two spaces between date and time, the form the import reads as a valid time; with one
        // space the time is invalid, as crlfReadsLikeLf shows.
        const QByteArray row = "2024/01/02  03:04:05," + QByteArray::number(10 + i) + ",50\n";
        QVERIFY(writeFile(dir.filePath(names.at(i)), kCelsiusHeader + row));
    }
    Loglink link;
    link.setVolumeRoot(dir.path());
    QVERIFY(link.readStoreDataFromCSV());
    const DataStore& store = link.getDataStore();
    // A one-element list also proves that only one file was read, since every file contributes a
    // row.
    QCOMPARE(store.temperatures, QList<double>{double(10 + expectedFile)});
    QCOMPARE(store.humidities, QList<double>{50.0});
    QCOMPARE(store.times, QList<QDateTime>{wall(3, 4, 5)});
}

void TestCsvImport::failsWithoutCsvFileAndKeepsTheStore_data()
{
    using E = Loglink::ImportError;
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<Loglink::ImportError>("error");
    QTest::newRow("csv only in a subfolder") << "sub/data.csv" << false << E::NoSampleFile;
    QTest::newRow("no csv file") << "data.txt" << false << E::NoSampleFile;
    QTest::newRow("a folder named like a csv file") << "folder.csv/x.txt" << false << E::NoSampleFile;
    // An empty sample file is not an error: the import succeeds with no rows and the store keeps
    // its prefilled sample.
    QTest::newRow("empty file") << "data.csv" << true << E::None;
}

void TestCsvImport::failsWithoutCsvFileAndKeepsTheStore()
{
    QFETCH(QString, file);
    QFETCH(bool, expected);
    QFETCH(Loglink::ImportError, error);
    QTemporaryDir dir;
    // Creates the file's folder first; for a plain name this is the temporary root itself, which
    // already exists, and for "folder.csv/x.txt" it makes a folder whose name ends in .csv.
    QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(file)).path()));
    QVERIFY(writeFile(dir.filePath(file), QByteArray()));
    Loglink link;
    link.setVolumeRoot(dir.path());
    prefill(link.getDataStore());
    QCOMPARE(link.readStoreDataFromCSV(), expected);
    QCOMPARE(link.lastImport().error, error);
    // The prefilled sample must survive every row, the successful empty-file case included.
    QCOMPARE(link.getDataStore().temperatures, QList<double>{-5.0});
    QCOMPARE(link.getDataStore().humidities, QList<double>{12.0});
    QCOMPARE(link.getDataStore().times.size(), 1);
}

void TestCsvImport::fahrenheitBecomesCelsius()
{
    QTemporaryDir dir;
    // 77 F is (77 - 32) * 5 / 9 = 25 C, and 32 F is 0 C.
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
    // Of the five lines only three give samples: the two-field row and the empty line are skipped,
    // and the last row's unreadable temperature and fourth field still leave a sample with a NaN
    // temperature and humidity 45.8.
    const QByteArray rows = "2024/01/02  03:04:05,23.5,45.6\n"
                            "2024/01/02 03:05:05,23.6,45.7\n" // one space: invalid time, values kept
                            "short,row\n"
                            "\n"
                            "2024/01/02  03:06:05,x,45.8,extra\n";
    QByteArray crlf = kCelsiusHeader + rows;
    crlf.replace("\n", "\r\n");
    QList<DataStore> stores;
    // The same rows with LF line ends, with CRLF, and with CRLF behind a UTF-8 byte-order mark
    // must all give what the LF file gives.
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
        // Appends the QString's 16-bit units as raw bytes after the byte-order mark.
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QVERIFY(writeFile(dir.filePath("d.csv"), utf16));
        Loglink link;
        link.setVolumeRoot(dir.path());
        QVERIFY(link.readStoreDataFromCSV());
        stores.append(link.getDataStore());
    }
    // Every variant is compared with the LF reading below.
    const DataStore& lf = stores.first();
    // A value that cannot be read is NaN (no reading), shown here as -999 to be compared.
    const auto shown = [](QList<double> v) {
        for (double& x : v)
            x = std::isnan(x) ? -999 : x;
        return v;
    };
    QCOMPARE(shown(lf.temperatures), (QList<double>{23.5, 23.6, -999}));
    QCOMPARE(lf.humidities, (QList<double>{45.6, 45.7, 45.8}));
    QCOMPARE(lf.times.size(), 3);
    QCOMPARE(lf.times.at(0), wall(3, 4, 5));
    QVERIFY(!lf.times.at(1).isValid());
    QCOMPARE(lf.times.at(2), wall(3, 6, 5));
    for (const DataStore& other : stores) {
        QCOMPARE(shown(other.temperatures), shown(lf.temperatures));
        QCOMPARE(other.humidities, lf.humidities);
        QCOMPARE(other.times, lf.times);
    }
}

void TestCsvImport::appendsToWhatTheStoreHolds()
{
    QTemporaryDir dir;
    // The only row has no line break at the end and is still read.
    QVERIFY(writeFile(dir.filePath("d.csv"), kCelsiusHeader + "2024/01/02  03:04:05,23.5,45.6"));
    Loglink link;
    link.setVolumeRoot(dir.path());
    prefill(link.getDataStore());
    QVERIFY(link.readStoreDataFromCSV());
    QCOMPARE(link.getDataStore().temperatures, (QList<double>{-5.0, 23.5}));
    QCOMPARE(link.getDataStore().humidities, (QList<double>{12.0, 45.6}));
    QCOMPARE(link.getDataStore().times, (QList<QDateTime>{wall(1, 0, 0), wall(3, 4, 5)}));
}

void TestCsvImport::waitsForTheVolumeToAppear()
{
    QTemporaryDir parent;
    // The volume folder does not exist yet when the import starts.
    const QString volume = parent.filePath("volume");
    Loglink link;
    link.setVolumeRoot(volume);
    // The volume is looked for every tenth of a second: it is found soon after it shows up.
    QElapsedTimer clock;
    clock.start();
    bool created = false;
    // This timer can fire only if the import runs the event loop while it waits for the volume;
    // otherwise created stays false and the import never finds the file.
    QTimer::singleShot(1500, this, [&] {
        created = QDir().mkpath(volume) && writeFile(volume + "/d.csv", kCelsiusHeader + "2024/01/02  03:04:05,1,2\n");
    });
    QVERIFY(link.readStoreDataFromCSV());
    const qint64 elapsed = clock.elapsed();
    QVERIFY(created);
    QCOMPARE(link.getDataStore().temperatures, QList<double>{1.0});
    // The lower bound sits 50 ms below the 1500 ms timer to allow for timer slack.
    QVERIFY2(elapsed >= 1450 && elapsed < 8000, qPrintable(QString::number(elapsed)));
}

void TestCsvImport::givesUpWhenTheVolumeNeverAppears()
{
    QTemporaryDir parent;
    Loglink link;
    // This path is never created, so the import must give up on its own.
    link.setVolumeRoot(parent.filePath("never"));
    prefill(link.getDataStore());
    // Timers keep running during the wait.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    // At 500 ms a wait of at least 10.9 s gives about 21 ticks; requiring 10 shows the event loop
    // ran during the wait without depending on exact timing.
    tick.start(500);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!link.readStoreDataFromCSV());
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 10900 && elapsed < 30000, qPrintable(QString::number(elapsed)));
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(link.getDataStore().temperatures, QList<double>{-5.0});
}

// A file of 2 GiB or more cannot be read in one piece: the read came back empty and the import
// reported success with no rows.
void TestCsvImport::tooLargeFileFailsInsteadOfReadingAsEmpty()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("LOG.CSV")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(kCelsiusHeader + "2024/01/02  03:04:05,20,50\n") > 0);
    // Sparse: no disk space is taken.
    QVERIFY(file.resize((qint64(2) << 30) + 100));
    file.close();
    Loglink link;
    link.setVolumeRoot(dir.path());
    prefill(link.getDataStore());
    QVERIFY(!link.readStoreDataFromCSV());
    QCOMPARE(link.lastImport().error, Loglink::ImportError::FileTooLarge);
    // The report names the file it refused.
    QCOMPARE(link.lastImport().path, file.fileName());
    QCOMPARE(link.getDataStore().temperatures, QList<double>{-5.0});
}

void TestCsvImport::reportCountsRowsAndUnreadableRows()
{
    QTemporaryDir dir;
    // Of four rows, the second has an unreadable temperature and the third an invalid month 13;
    // both count as unreadable yet still add a sample, so four temperatures are stored.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.csv")),
                      kCelsiusHeader + "2024/01/02  03:04:05,20,50\n2024/01/02  03:04:06,??,50\n"
                                       "2024/13/02  03:04:07,20,50\n2024/01/02  03:04:08,21,51\n"));
    Loglink link;
    link.setVolumeRoot(dir.path());
    QVERIFY(link.readStoreDataFromCSV());
    const Loglink::ImportReport report = link.lastImport();
    QCOMPARE(report.error, Loglink::ImportError::None);
    QCOMPARE(report.rows, 4);
    QCOMPARE(report.unreadableRows, 2);
    QCOMPARE(link.getDataStore().temperatures.size(), 4);
}

void TestCsvImport::unreadableFolderIsToldApart()
{
    // Permission bits do not stop root from listing the folder, so the failure could not be
    // produced.
    if (geteuid() == 0)
        QSKIP("root may read any folder");
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.csv")), kCelsiusHeader));
    // Drops only the read permission, so the folder cannot be listed although it exists and a CSV
    // file lies in it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::WriteOwner | QFile::ExeOwner));
    Loglink link;
    link.setVolumeRoot(dir.path());
    const bool imported = link.readStoreDataFromCSV();
    // Read permission is restored before any check can return early, so QTemporaryDir can still
    // remove the folder when a check fails.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!imported);
    QCOMPARE(link.lastImport().error, Loglink::ImportError::FolderUnreadable);
}

QTEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
