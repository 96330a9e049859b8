// The history store: exact round trips, files it must refuse without crashing, the catalog's rules,
// the same recording downloaded twice, device texts that must not steer a path, and writes that fail.

#include "historyindex.h"
#include "fingerprint.h"
#include "historystore.h"

#include "audittrail.h"

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

// Tests the history store by saving downloads into a fresh temporary folder, then reopening,
// listing, verifying or removing what was saved and comparing the results with what went in.
// Helpers build downloads: a full set of record fields, regular series, oddly valued series and
// pseudo-random series. Other helpers damage saved files from outside, either with SQL over a
// separate connection or by rewriting bytes, using a CRC-32 matching the store's block checksum
// where a change must not look like damage. Each test function and data row starts in the Berlin
// zone with an empty temporary folder. The metatype declarations let these store types serve as
// QtTest data columns read with QFETCH.
Q_DECLARE_METATYPE(Download)
Q_DECLARE_METATYPE(HistoryError)
Q_DECLARE_METATYPE(IntegrityState)

namespace {

// Every sample time the helpers build is an offset from this instant, so expected catalog times
// are kStart plus multiples of 30 s.
constexpr qint64 kStart = 1704067200; // 2024-01-01 00:00:00 UTC

// Every field of both records away from its default, with texts an SQL statement would choke on.
void fillRecords(Download& d)
{
    // Values sit at the edges of their fields (65535, 0xFFFFFFFF, 255, negative adjustments), so a
    // column that narrows or drops the sign loses them and the round trip fails.
    DeviceParam& p = d.device;
    p.model = 2; p.downloadUnit = 1; p.unit = 1;
    p.highTemp = 30.25; p.lowTemp = -5.5; p.highHum = 80.5; p.lowHum = 20.1;
    p.interval = 30; p.startDelay = 7; p.recording = 1; p.recordingMode = 1; p.deviceId = 42; p.writeFlag = 1;
    // deviceTime is local while configTime is UTC, so the store must keep each QDateTime's time
    // spec as well as its value.
    p.deviceTime = QDateTime(QDate(2024, 3, 1), QTime(12, 0, 1), Qt::LocalTime);
    p.updateTime = true; p.stopMode = 1; p.startMode = 2; p.timeZone = -11;
    p.description = QStringLiteral("冷库 3号 'A'); DROP TABLE device;--");
    p.serialNumber = QStringLiteral("SN'0042");
    p.htAlarmMode = 1; p.ltAlarmMode = 2; p.hhAlarmMode = 1; p.lhAlarmMode = 2;
    p.htAlarmTime = 60; p.ltAlarmTime = 65535; p.hhAlarmTime = 0; p.lhAlarmTime = 300;
    p.tempAdjust = -3; p.humAdjust = 5; p.configTime = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC);
    p.language = 1;
    DataParam& s = d.data;
    s.storeWord = 0xFFFFFFFFu; s.recordCount = 65535;
    s.alarmWord1 = 1; s.alarmWord2 = 2; s.alarmWord3 = 3; s.alarmWord4 = 65535;
    s.startTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime);
    s.tempValue1 = -40; s.tempValue2 = 85.5; s.tempValue3 = 1.25; s.humValue1 = 10.5; s.humValue2 = 99.9;
    s.humValue3 = -0.5; s.tempValue4 = 0.01; s.storeByte1 = 255; s.storeByte2 = 1; s.storeByte3 = 2;
    s.interval = 30; s.delayValue = 3;
    s.alarmMode1 = 1; s.alarmMode2 = 2; s.alarmMode3 = 1; s.alarmMode4 = 2;
    s.alarmTime1 = 10; s.alarmTime2 = 20; s.alarmTime3 = 30; s.alarmTime4 = 40;
    s.alarmLong1 = 0xFFFFFFFFu; s.alarmLong2 = 2; s.alarmLong3 = 3; s.alarmLong4 = 4;
    s.alarmFlag1 = 1; s.alarmFlag2 = 0; s.alarmFlag3 = 255; s.alarmFlag4 = 7;
    s.highTemp = 30.25; s.lowTemp = -5.5; s.highHum = 80.5; s.lowHum = 20.1;
    // The marks include an invalid time and a NaN temperature, so marks must round-trip the same
    // unusual values that samples do.
    d.marks = {{kStart + 90, 21.5, 40}, {Download::kInvalidTime, -0.25, 99.5},
               {kStart, std::numeric_limits<double>::quiet_NaN(), 1}};
    d.downloadUnit = 1;
    d.utcOffsetSeconds = 3600;
    // The eleven-hour negative clock offset matches timeZone -11 above, and differs from
    // utcOffsetSeconds, so the two offsets cannot be mixed up unnoticed.
    d.clockOffsetSeconds = -11 * 3600;
    d.downloadedAt = kStart + 86400;
    d.programVersion = QStringLiteral("2.00");
    d.announcedCount = 65535;
    d.unreadableRows = 3;
}

// n samples every 30 s from kStart, values in hundredths, one serial number.
Download regular(int n, const QString& serial = QStringLiteral("SN1"), qint64 start = kStart)
{
    Download d;
    d.device.serialNumber = serial;
    d.device.deviceId = 7;
    d.device.interval = 30;
    d.downloadedAt = kStart + 7 * 86400;
    d.programVersion = QStringLiteral("2.00");
    // Temperatures cycle from 20.00 to 24.99 and humidities from 40.00 to 48.99, so calls with the
    // same serial and start give the same leading samples: regular(10) is exactly the first ten
    // samples of regular(12).
    for (int i = 0; i < n; ++i) {
        d.times.append(start + 30 * qint64(i));
        d.temperatures.append((2000 + i % 500) / 100.0);
        d.humidities.append((4000 + i % 900) / 100.0);
    }
    return d;
}

// Values that only the raw form keeps: converted Fahrenheit, NaN, infinities, a negative zero.
Download irregular()
{
    Download d;
    fillRecords(d);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The times go backwards (kStart + 31, then kStart + 29), jump by a million seconds and hold
    // invalid entries in the middle and at the end, so no constant interval can describe them.
    d.times = {kStart, kStart + 31, Download::kInvalidTime, kStart + 29, kStart + 1000000, Download::kInvalidTime};
    // 0.1 + 0.2 is not 0.3 in a double and -0.0 equals 0.0 under ==, so only an exact bit-for-bit
    // store passes the memcmp checks in the round trip.
    d.temperatures = {(77.3 - 32) / 1.8, nan, -0.0, inf, -inf, 0.1 + 0.2};
    d.humidities = {123456.78, -123456.78, 0, 1, 2, 3}; // hundredths beyond 16 bits
    return d;
}

// A linear congruential generator with a fixed seed gives the same values on every run; dividing
// by 7 and by 3 yields fractions that are not hundredths, and 20000 such samples make a file large
// enough to exceed a 64 KiB write limit and to have sample bytes at the half-way and 60% points.
Download manyRandom(int n)
{
    Download d = regular(n);
    quint32 x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        d.temperatures[i] = double(x) / 7.0;
        d.humidities[i] = double(x) / 3.0;
    }
    return d;
}

// Every name in the folder but its audit trail, which each save adds to, and its index.
QStringList allNames(const QString& folder)
{
    // Hidden and system entries are included so leftover dot-named temporary files and symbolic
    // links show up; sorting by name makes the list directly comparable, e.g.
    // ".logdesk-bbbbbb.tmp" sorts before "ID007_…" because '.' precedes 'I'.
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QStringLiteral("audit.jsonl"));
    names.removeAll(HistoryIndex::fileName());
    return names;
}

// Runs SQL on a file outside the store, as another program would.
void runSql(const QString& path, const QStringList& statements)
{
    // Qt names connections globally, so the name comes from the argument's address to stay apart
    // from the other connections the tests open.
    const QString name = QStringLiteral("test.%1").arg(quintptr(&path));
    {
        // The inner block destroys the database and query handles before removeDatabase, which Qt
        // requires to drop a connection without warning that it is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The checksum of a sample block (CRC-32 as in zlib), so that a changed block passes as undamaged.
quint32 crc32(const QByteArray& bytes, quint32 crc = 0)
{
    // Reflected CRC-32 with initial and final inversion; passing an earlier result as crc
    // continues the checksum over the concatenation, which is how the times, temperature and
    // humidity bytes of one block are chained.
    crc = ~crc;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// tzset makes the C library reread TZ at once, so local-time conversions later in this process use
// the new zone.
void setZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

// Private slots run as test functions in declaration order; a slot with the suffix _data fills the
// table that the same-named test reads with QFETCH, and the test runs once per row.
class TestHistoryStore : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and before every data row, so no row sees files
    // from another.
    void init();
    void roundTripIsExact_data();
    void roundTripIsExact();
    void openRefusesWhatIsNoHistoryFile_data();
    void openRefusesWhatIsNoHistoryFile();
    void catalogListsTopLevelFilesOfSuffixD();
    void sameRecordingDownloadedAgainReplacesTheOlder();
    void deviceTextsNeverSteerThePath_data();
    void deviceTextsNeverSteerThePath();
    void takenNamesAreNeverReplaced();
    void failedWriteLeavesNothingBehind();
    void leftoversOfACrashAreNeverListedAndGoLater();
    void wallClockSurvivesAZoneChange();
    void olderFileWithoutClockOffsetReadsAsBefore();
    void saveAndRemoveRefuseWhatTheyMustNotTouch();
    void fingerprintFindsWhatWasChanged_data();
    void fingerprintFindsWhatWasChanged();
    void fingerprintOfOlderFilesStaysTheSame();
    void saveAndRemoveAreInTheAuditTrail();
    void hostileFilesAreRefusedAtOnce_data();
    void hostileFilesAreRefusedAtOnce();
    void removeTakesOnlyHistoryFiles();

private:
    // Recreated by init, so each run starts with an empty directory; resetting it deletes the
    // previous directory and everything in it.
    QScopedPointer<QTemporaryDir> m_dir;
    // The History subfolder does not exist until something creates it, which lets tests check when
    // the store makes the folder.
    QString folder() const { return m_dir->filePath(QStringLiteral("History")); }
    // Returns an empty path on failure after logging the store's reason, so callers only need to
    // check isEmpty.
    QString saved(const Download& d)
    {
        const HistorySaveResult r = HistoryStore::save(d, folder());
        if (!r.ok)
            qWarning() << r.errorText;
        return r.filePath;
    }
};

// Berlin is the baseline zone; the zone-change test switches zones, and this reset keeps later
// tests from depending on where it stopped.
void TestHistoryStore::init()
{
    setZone("Europe/Berlin");
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestHistoryStore::roundTripIsExact_data()
{
    QTest::addColumn<Download>("download");

    // fillRecords after regular keeps the 100 regular samples and adds every record field, marks
    // and offset.
    Download full = regular(100);
    fillRecords(full);
    QTest::newRow("regular times, values in hundredths, every record field") << full;
    QTest::newRow("irregular and invalid times, values only doubles hold") << irregular();
    Download farApart = irregular();
    // From 1900 to 2100 is 4102444800 + 2208988800 = 6311433600 s, far beyond what a signed 32-bit
    // offset (about 2.1e9 s) can hold.
    farApart.times[1] = -2208988800;  // 1900
    farApart.times[4] = 4102444800;   // 2100: more than 68 years from the first
    QTest::newRow("times too far apart for offsets") << farApart;
    // 70000 samples leave 70000 − 65536 = 4464 samples after the first block, so both a full block
    // and a partial one are stored.
    Download blocks = regular(70000);
    blocks.times[65536] += 5; // a gap right after the first block
    blocks.temperatures[69999] = 400.0; // beyond 16-bit hundredths, in the last block only
    QTest::newRow("more than one block") << blocks;
    // An empty serial and no record fields check that a near-empty download still saves and reads
    // back equal.
    QTest::newRow("one sample, nothing else known") << regular(1, QString());
}

void TestHistoryStore::roundTripIsExact()
{
    QFETCH(Download, download);

    const HistorySaveResult saved = HistoryStore::save(download, folder());
    QVERIFY2(saved.ok, qPrintable(saved.errorText));
    QVERIFY(!saved.replacedOlder);
    // The file must land directly in the given folder, and the name list shows that no temporary
    // file remains beside it.
    QCOMPARE(QFileInfo(saved.filePath).absolutePath(), QFileInfo(folder()).absoluteFilePath());
    QCOMPARE(allNames(folder()), QStringList{QFileInfo(saved.filePath).fileName()});

    const HistoryOpenResult opened = HistoryStore::open(saved.filePath);
    QVERIFY2(opened.ok, qPrintable(opened.errorText));
    QCOMPARE(opened.error, HistoryError::None);
    const Download& back = opened.download;
    QCOMPARE(back.count(), download.count());
    for (int i = 0; i < download.count(); ++i) {
        // Times compare with != but values with memcmp: NaN never equals itself and -0.0 equals
        // 0.0 under ==, so only the bits show whether a value came back unchanged.
        if (back.times.at(i) != download.times.at(i)
            || std::memcmp(&back.temperatures.at(i), &download.temperatures.at(i), sizeof(double)) != 0
            || std::memcmp(&back.humidities.at(i), &download.humidities.at(i), sizeof(double)) != 0)
            QFAIL(qPrintable(QStringLiteral("sample %1 differs").arg(i)));
    }
    QVERIFY(sameDeviceParam(back.device, download.device));
    QVERIFY(sameDataParam(back.data, download.data));
    // After the field-by-field checks, Download's operator== must agree as well, so it covers the
    // same fields.
    QVERIFY(back == download);

    const QList<HistoryEntry> entries = HistoryStore::catalog(folder());
    QCOMPARE(entries.size(), 1);
    const HistoryEntry& e = entries.at(0);
    // The catalog entry is compared with a fresh Summary of the input, so the facts it stores must
    // equal a recomputation from the samples.
    const Summary summary = Summary::compute(download);
    QVERIFY(e.readable);
    QCOMPARE(e.filePath, saved.filePath);
    QCOMPARE(e.deviceId, int(download.device.deviceId));
    QCOMPARE(e.serialNumber, download.device.serialNumber);
    QCOMPARE(e.description, download.device.description);
    QCOMPARE(e.firstTime, summary.firstTime);
    QCOMPARE(e.lastTime, summary.lastTime);
    QCOMPARE(e.count, download.count());
    QCOMPARE(e.verdict, summary.verdict);
    QCOMPARE(e.formatVersion, HistoryStore::kFormatVersion);
}

void TestHistoryStore::openRefusesWhatIsNoHistoryFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<HistoryError>("error");

    QTest::newRow("missing") << "missing" << HistoryError::NotFound;
    QTest::newRow("a folder named like a download") << "folder" << HistoryError::NotAFile;
    QTest::newRow("empty file") << "empty" << HistoryError::NotHistoryFile;
    QTest::newRow("text file") << "text" << HistoryError::NotHistoryFile;
    QTest::newRow("database of another program") << "foreign" << HistoryError::NotHistoryFile;
    QTest::newRow("newer format version") << "newer" << HistoryError::NewerVersion;
    QTest::newRow("no format version") << "unversioned" << HistoryError::Damaged;
    QTest::newRow("truncated to half") << "truncated" << HistoryError::Damaged;
    QTest::newRow("bytes changed inside the samples") << "damaged" << HistoryError::Damaged;
    QTest::newRow("fewer samples than the count says") << "short" << HistoryError::Damaged;
    QTest::newRow("a sample block out of order") << "gap" << HistoryError::Damaged;
}

// Each row builds one kind of bad file at x.d, or a saved file changed afterwards, and expects
// open to refuse it with the given error and no samples.
void TestHistoryStore::openRefusesWhatIsNoHistoryFile()
{
    QFETCH(QString, kind);
    QFETCH(HistoryError, error);

    QDir().mkpath(folder());
    QString path = QDir(folder()).filePath(QStringLiteral("x.d"));
    // QVERIFY inside the lambda returns only from the lambda, so a failed open is recorded but the
    // test body goes on.
    auto write = [&path](const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (kind == "folder") {
        QDir().mkpath(path);
    } else if (kind == "empty") {
        write(QByteArray());
    } else if (kind == "text") {
        write("2024/01/02  03:04:05,23.5,45.6\n");
    } else if (kind == "foreign") {
        // An SQLite file with a meta table and a sample_count key looks like a history file at
        // first glance but lacks its format version and other tables.
        runSql(path, {"CREATE TABLE meta(key, value)", "INSERT INTO meta VALUES ('sample_count', 1)"});
    } else if (kind != "missing") {
        // Damaged and truncated files need the large pseudo-random download so that the byte
        // positions cut or overwritten fall among sample data.
        path = saved(kind == "damaged" || kind == "truncated" ? manyRandom(20000) : regular(100));
        QVERIFY(!path.isEmpty());
        // The format version is read from SQLite's user_version, so one more than kFormatVersion
        // reads as newer and 0 as missing.
        if (kind == "newer")
            runSql(path, {QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::kFormatVersion + 1)});
        else if (kind == "unversioned")
            runSql(path, {"PRAGMA user_version = 0"});
        else if (kind == "short")
            runSql(path, {"UPDATE meta SET value = 101 WHERE key = 'sample_count'"});
        else if (kind == "gap")
            runSql(path, {"UPDATE sample_blocks SET first_index = 1"});
        // The SQL connection is closed by now, so resizing or overwriting the file does not race
        // an open database.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (kind == "truncated") {
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == "damaged") {
            // Eight 0x5a bytes at 60% of the file's length change sample bytes without touching
            // the header, so open must detect it from the block checksums.
            QVERIFY(f.seek(f.size() * 6 / 10));
            f.write(QByteArray(8, '\x5a'));
        }
    }

    const HistoryOpenResult r = HistoryStore::open(path);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, error);
    // The reason names the file by its native path, so a user can tell which file was refused.
    QVERIFY(r.errorText.contains(QDir::toNativeSeparators(path)));
    QVERIFY(r.download.isEmpty());
    if (kind != "missing" && kind != "folder" && error != HistoryError::Damaged) {
        // The catalog lists what it cannot read, with the same reason (damage among the samples
        // shows only on opening: the catalog reads none).
        const QList<HistoryEntry> entries = HistoryStore::catalog(folder());
        QCOMPARE(entries.size(), 1);
        QVERIFY(!entries.at(0).readable);
        QCOMPARE(entries.at(0).error, error);
        QVERIFY(!entries.at(0).errorText.isEmpty());
    }
}

void TestHistoryStore::catalogListsTopLevelFilesOfSuffixD()
{
    // The folder does not exist yet, and an empty list is expected rather than an error.
    QVERIFY(HistoryStore::catalog(folder()).isEmpty()); // no folder yet

    // The later recording is saved first, so the order of the list must come from first times, not
    // from saving order.
    const QString late = saved(regular(10, QStringLiteral("B"), kStart + 3600));
    const QString early = saved(regular(5, QStringLiteral("A"), kStart));
    QVERIFY(!late.isEmpty() && !early.isEmpty());
    QDir dir(folder());
    // An upper-case suffix still counts, while a file in a subfolder, a .txt file and a file
    // without a suffix are all left out.
    QVERIFY(QFile::copy(early, dir.filePath(QStringLiteral("COPY.D"))));
    QVERIFY(dir.mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::copy(early, dir.filePath(QStringLiteral("sub/inner.d"))));
    QVERIFY(QFile::copy(early, dir.filePath(QStringLiteral("notes.txt"))));
    QVERIFY(QFile::copy(early, dir.filePath(QStringLiteral("noSuffix"))));
    // A non-database file with the .d suffix is listed as unreadable rather than skipped.
    QFile junk(dir.filePath(QStringLiteral("aaa.d")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, but long enough to look like one might be............");
    junk.close();

    const QList<HistoryEntry> entries = HistoryStore::catalog(folder());
    QStringList names;
    for (const HistoryEntry& e : entries)
        names << e.fileName;
    // Readable ones by first time, equal times by name, then the unreadable one.
    QCOMPARE(names, (QStringList{QStringLiteral("COPY.D"), QFileInfo(early).fileName(), QFileInfo(late).fileName(),
                                 QStringLiteral("aaa.d")}));
    QCOMPARE(entries.at(1).serialNumber, QStringLiteral("A"));
    QCOMPARE(entries.at(1).count, 5);
    QCOMPARE(entries.at(2).firstTime, kStart + 3600);
    // The later download has 10 samples from kStart + 3600, 30 s apart, so its last time is 9 × 30
    // = 270 s after its first.
    QCOMPARE(entries.at(2).lastTime, kStart + 3600 + 9 * 30);
    QCOMPARE(entries.at(2).deviceId, 7);
    QVERIFY(!entries.at(3).readable);
    QCOMPARE(entries.at(3).error, HistoryError::NotHistoryFile);
}

void TestHistoryStore::sameRecordingDownloadedAgainReplacesTheOlder()
{
    const QString first = saved(regular(10));
    QVERIFY(!first.isEmpty());

    // Downloaded again later with more samples: replaces the first, and says so.
    Download again = regular(12);
    // The first ten samples equal the earlier file's, and the two more samples and later download
    // time make this the newer, longer copy.
    again.downloadedAt += 60;
    const HistorySaveResult second = HistoryStore::save(again, folder());
    QVERIFY(second.ok);
    QVERIFY(second.replacedOlder);
    QCOMPARE(second.replacedPaths, QStringList{first});
    QVERIFY(!QFile::exists(first));

    // Another recording of the same logger starting at the same instant (its clock restarted after a
    // battery change): its samples differ, so both stay, though the new one holds more.
    Download reset = regular(14);
    // One changed sample inside the overlap is enough to treat this as a different recording.
    reset.temperatures[3] += 1;
    reset.downloadedAt += 90;
    const HistorySaveResult kept = HistoryStore::save(reset, folder());
    QVERIFY(kept.ok);
    QVERIFY(!kept.replacedOlder);
    QVERIFY(QFile::exists(second.filePath));

    // Fewer samples (the logger lost some), another logger, another recording: all kept.
    Download fewer = regular(11);
    fewer.downloadedAt += 120;
    Download otherLogger = regular(12, QStringLiteral("SN2"));
    Download otherRecording = regular(12, QStringLiteral("SN1"), kStart + 30);
    // Eleven samples is a prefix of the twelve kept, but fewer; a different serial or start time
    // makes a different recording; none of the three replaces anything.
    for (const Download& d : {fewer, otherLogger, otherRecording}) {
        const HistorySaveResult r = HistoryStore::save(d, folder());
        QVERIFY(r.ok);
        QVERIFY(!r.replacedOlder);
    }
    // Five files: the twelve-sample replacement, the fourteen-sample restart, and the three just
    // saved.
    QCOMPARE(HistoryStore::catalog(folder()).size(), 5);

    // Without a serial number nothing can be told apart: never replaced.
    QVERIFY(!saved(regular(3, QString())).isEmpty());
    Download anonymous = regular(3, QString());
    anonymous.downloadedAt += 60;
    QVERIFY(!HistoryStore::save(anonymous, folder()).replacedOlder);
    QCOMPARE(HistoryStore::catalog(folder()).size(), 7);
}

void TestHistoryStore::deviceTextsNeverSteerThePath_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");

    // "ID007" comes from deviceId 7 padded to three digits, and the time part 020000 from
    // downloadedAt (midnight UTC seven days after kStart) at the download's 7200 s offset.
    QTest::newRow("plain") << "SN-0042" << "ID007_SN-0042_20240108-020000.d";
    // Each character of "../../" becomes '_', giving six underscores after the separator: seven in
    // a row before "etc".
    QTest::newRow("parent folders") << "../../etc/passwd" << "ID007_______etc_passwd_20240108-020000.d";
    QTest::newRow("absolute") << "/tmp/x" << "ID007__tmp_x_20240108-020000.d";
    QTest::newRow("reserved characters") << "a\\b:c*d?e\"f<g>h|i" << "ID007_a_b_c_d_e_f_g_h_i_20240108-020000.d";
    // The dot, space and dot each become '_', and the letter d stays: "___d" after the separator.
    QTest::newRow("dots and spaces") << ". .d" << "ID007____d_20240108-020000.d";
    // Newline, tab, the non-ASCII character and DEL each become '_', so four replaced characters
    // sit between the two separators.
    QTest::newRow("control and wide characters") << QString("\n\t冷\x7f") << "ID007______20240108-020000.d";
    // A 300-character serial is cut to its first 40 characters after replacement.
    QTest::newRow("very long") << QString(300, 'x') << "ID007_" + QString(40, 'x') + "_20240108-020000.d";
}

void TestHistoryStore::deviceTextsNeverSteerThePath()
{
    QFETCH(QString, serial);
    QFETCH(QString, expected);

    Download d = regular(3, serial);
    // A description aimed at parent folders must not affect the name either.
    d.device.description = QStringLiteral("../../../evil");
    d.utcOffsetSeconds = 7200; // the download's own wall clock names the file, not today's zone
    const HistorySaveResult r = HistoryStore::save(d, folder());
    QVERIFY2(r.ok, qPrintable(r.errorText));
    QCOMPARE(QFileInfo(r.filePath).fileName(), expected);
    QCOMPARE(allNames(folder()), QStringList{expected});
    // The temporary root holds only History afterwards, so nothing was written above the target
    // folder.
    QCOMPARE(allNames(m_dir->path()), QStringList{QStringLiteral("History")});
    // Only the file name is sanitized; the stored serial number reads back unchanged.
    QCOMPARE(HistoryStore::open(r.filePath).download.device.serialNumber, serial);
}

void TestHistoryStore::takenNamesAreNeverReplaced()
{
    const Download d = regular(3);
    QDir().mkpath(folder());
    QDir dir(folder());
    // fileNameFor gives the name without its suffix, so the occupied candidates are base.d,
    // base-2.d and base-3.d, and the expected free one is base-4.d.
    const QString base = HistoryStore::fileNameFor(d);
    // A folder, a dangling link and a link to a file outside, on the names the download would take.
    QVERIFY(dir.mkdir(base + ".d"));
    const QString outside = m_dir->filePath(QStringLiteral("outside.txt"));
    QFile file(outside);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere")), dir.filePath(base + "-2.d")));
    QVERIFY(QFile::link(outside, dir.filePath(base + "-3.d")));

    const HistorySaveResult r = HistoryStore::save(d, folder());
    QVERIFY2(r.ok, qPrintable(r.errorText));
    QCOMPARE(QFileInfo(r.filePath).fileName(), base + "-4.d");
    QVERIFY(QFileInfo(dir.filePath(base + ".d")).isDir());
    QVERIFY(QFileInfo(dir.filePath(base + "-2.d")).isSymLink());
    // The dangling link's target still does not exist, so the save did not write through the link.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("nowhere"))));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    QCOMPARE(HistoryStore::open(r.filePath).download, d);
}

void TestHistoryStore::failedWriteLeavesNothingBehind()
{
    const QString earlier = saved(regular(10));
    QVERIFY(!earlier.isEmpty());
    const QStringList before = allNames(folder());
    QFile f(earlier);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray earlierBytes = f.readAll();
    f.close();

    // A full disk, as far as this process can tell: writes beyond 64 KiB fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const HistorySaveResult r = HistoryStore::save(manyRandom(20000), folder());
    // The old limit is restored before any check, so a failing check cannot leave the limit in
    // place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!r.ok);
    QCOMPARE(r.error, HistoryError::WriteFailed);
    QVERIFY(!r.errorText.isEmpty());
    QVERIFY(r.filePath.isEmpty());
    // The folder holds the same names as before, and the earlier file keeps its exact bytes and
    // still opens.
    QCOMPARE(allNames(folder()), before);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), earlierBytes);
    QVERIFY(HistoryStore::open(earlier).ok);
}

void TestHistoryStore::leftoversOfACrashAreNeverListedAndGoLater()
{
    // Temporary files a crash left behind, one from two days ago and one that may still be written.
    QVERIFY(QDir().mkpath(folder()));
    const QString old = QDir(folder()).filePath(QStringLiteral(".logdesk-aaaaaa.tmp"));
    const QString fresh = QDir(folder()).filePath(QStringLiteral(".logdesk-bbbbbb.tmp"));
    for (const QString& path : {old, fresh}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Both files start with SQLite's 16-byte header, so only their names and ages set them
        // apart from history files.
        f.write(QByteArray("SQLite format 3\0", 16));
    }
    QFile oldFile(old);
    QVERIFY(oldFile.open(QIODevice::ReadWrite));
    // The older file's modification time is set two days back; the fresh one keeps the current
    // time.
    QVERIFY(oldFile.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
    oldFile.close();
    // Temporary files are never listed, even though they begin like databases.
    QVERIFY(HistoryStore::catalog(folder()).isEmpty());

    const QString path = saved(regular(3));
    QVERIFY(!path.isEmpty());
    // After a save, the two-day-old leftover is gone while the fresh one stays, since it may still
    // be being written.
    QCOMPARE(allNames(folder()), (QStringList{QStringLiteral(".logdesk-bbbbbb.tmp"), QFileInfo(path).fileName()}));
    QCOMPARE(HistoryStore::catalog(folder()).size(), 1);
}

void TestHistoryStore::wallClockSurvivesAZoneChange()
{
    // A logger at UTC+01:00, downloaded on a PC in Berlin: one sample in the hour Berlin's spring
    // change skips, one after it and one in the hour autumn repeats there.
    DataStore store;
    // The UTC-spec times stand for the logger's wall clock; with timeZone 1 each instant is an
    // hour earlier, e.g. 02:30 becomes 01:30 UTC, as the expected instants show, and the invalid
    // QDateTime becomes kInvalidTime.
    store.times = {QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC),
                   QDateTime(QDate(2024, 3, 31), QTime(3, 30), Qt::UTC),
                   QDateTime(QDate(2024, 10, 27), QTime(2, 30), Qt::UTC), QDateTime()};
    store.temperatures = {1, 2, 3, 4};
    store.humidities = {5, 6, 7, 8};
    DeviceParam device;
    device.timeZone = 1;
    Download d = Download::fromRecords(device, DataParam(), store);
    const QString path = saved(d);
    QVERIFY(!path.isEmpty());
    const QVector<qint64> instants = {QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC).toSecsSinceEpoch(),
                                      QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC).toSecsSinceEpoch(),
                                      QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC).toSecsSinceEpoch(),
                                      Download::kInvalidTime};
    QCOMPARE(d.times, instants);

    // Opened on PCs in other zones: the same instants and the logger's offset to show them at.
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Asia/Shanghai"}) {
        // Switching TZ between opens shows that the stored instants and the offset do not depend
        // on the PC's zone; init restores Berlin for the next test.
        setZone(zone);
        const HistoryOpenResult opened = HistoryStore::open(path);
        QVERIFY2(opened.ok, zone);
        QCOMPARE(opened.download.times, instants);
        QCOMPARE(opened.download.clockOffsetSeconds, 3600);
        QCOMPARE(opened.download.recordedOffset(), 3600);
        QCOMPARE(opened.integrity.state, IntegrityState::Intact);
    }
}

// A file of format 1 holds no clock offset: it reads as it always did (its instants, shown at the PC's
// offset of the download) and its fingerprint, made without one, still verifies.
void TestHistoryStore::olderFileWithoutClockOffsetReadsAsBefore()
{
    // Without a clock offset the download keeps kNoClockOffset, so its PC offset of 7200 s is the
    // only one it has.
    Download d = regular(10);
    d.utcOffsetSeconds = 7200;
    QCOMPARE(d.clockOffsetSeconds, Download::kNoClockOffset);
    const QString path = saved(d);
    QVERIFY(!path.isEmpty());
    // Deleting the clock_offset row and setting user_version to 1 makes the file look like format
    // 1.
    runSql(path, {"DELETE FROM meta WHERE key = 'clock_offset'", "PRAGMA user_version = 1"});
    const HistoryOpenResult opened = HistoryStore::open(path);
    QVERIFY(opened.ok);
    QCOMPARE(opened.download.times, d.times);
    QCOMPARE(opened.download.clockOffsetSeconds, Download::kNoClockOffset);
    // With no clock offset, recordedOffset falls back to the download's utcOffsetSeconds.
    QCOMPARE(opened.download.recordedOffset(), 7200);
    QCOMPARE(opened.integrity.state, IntegrityState::Intact);
    QCOMPARE(HistoryStore::verify(path).state, IntegrityState::Intact);
}

void TestHistoryStore::saveAndRemoveRefuseWhatTheyMustNotTouch()
{
    // An empty download is refused before anything is created, so the folder must still be
    // missing.
    HistorySaveResult r = HistoryStore::save(Download(), folder());
    QCOMPARE(r.error, HistoryError::NoSamples);
    QVERIFY(!QFileInfo::exists(folder())); // nothing made for nothing

    // A plain file where the folder should be makes the folder unusable; it is removed so later
    // saves can create the folder.
    QFile plain(folder());
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    r = HistoryStore::save(regular(2), folder());
    QCOMPARE(r.error, HistoryError::FolderUnusable);
    QVERIFY(plain.remove());

    // A missing folder, several levels deep, is made.
    const QString deep = folder() + QStringLiteral("/a/b");
    r = HistoryStore::save(regular(2), deep);
    QVERIFY2(r.ok, qPrintable(r.errorText));

    QCOMPARE(HistoryStore::remove(deep + QStringLiteral("/missing.d")).error, HistoryError::NotFound);
    QVERIFY(QDir().mkpath(deep + QStringLiteral("/dir.d")));
    QCOMPARE(HistoryStore::remove(deep + QStringLiteral("/dir.d")).error, HistoryError::NotAFile);
    // The copy holds a valid history file but lacks the .d suffix, so remove refuses it and the
    // file stays.
    QVERIFY(QFile::copy(r.filePath, deep + QStringLiteral("/other.csv")));
    QCOMPARE(HistoryStore::remove(deep + QStringLiteral("/other.csv")).error, HistoryError::NotAFile);
    QVERIFY(QFileInfo::exists(deep + QStringLiteral("/other.csv")));

    QVERIFY(HistoryStore::remove(r.filePath).ok);
    QVERIFY(!QFileInfo::exists(r.filePath));
    QVERIFY(HistoryStore::catalog(deep).isEmpty());
}


void TestHistoryStore::fingerprintFindsWhatWasChanged_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<IntegrityState>("state");
    // VACUUM rewrites the whole file without changing its content, so the fingerprint must still
    // verify.
    QTest::newRow("untouched, vacuumed") << "VACUUM" << IntegrityState::Intact;
    QTest::newRow("a sample value, its checksum made to match") << "sample" << IntegrityState::Modified;
    QTest::newRow("an unreadable value made readable, its checksum made to match") << "unreadable"
                                                                                  << IntegrityState::Modified;
    QTest::newRow("a mark") << "UPDATE marks SET temperature = 99 WHERE seq = 0" << IntegrityState::Modified;
    QTest::newRow("a record field") << "UPDATE store_info SET value = value + 1 WHERE field = 'alarmMode1'"
                                    << IntegrityState::Modified;
    QTest::newRow("the catalog's last time") << "UPDATE meta SET value = value + 60 WHERE key = 'last_time'"
                                             << IntegrityState::Modified;
    QTest::newRow("the download time") << "UPDATE meta SET value = value - 1 WHERE key = 'downloaded_at'"
                                       << IntegrityState::Modified;
    QTest::newRow("the clock offset") << "UPDATE meta SET value = 7200 WHERE key = 'clock_offset'"
                                      << IntegrityState::Modified;
    QTest::newRow("the fingerprint removed") << "DELETE FROM meta WHERE key = 'fingerprint'"
                                             << IntegrityState::NoFingerprint;
}

void TestHistoryStore::fingerprintFindsWhatWasChanged()
{
    QFETCH(QString, sql);
    QFETCH(IntegrityState, state);
    // irregular supplies every record field and the marks, then three plain samples replace its
    // odd ones; the clock offset is set so a clock_offset row exists to change.
    Download d = irregular();
    d.clockOffsetSeconds = 3600;
    d.times = {kStart, kStart + 30, kStart + 60};
    d.temperatures = {20.5, 21, 21.5};
    d.humidities = {40, 41, 42};
    // A value the logger's file did not give is NaN: the sample's unreadable flag.
    const QByteArray nanBytes("\0\0\0\0\0\0\xf8\x7f", 8);
    if (sql == QLatin1String("unreadable"))
        d.temperatures[1] = std::numeric_limits<double>::quiet_NaN();
    const HistorySaveResult saved = HistoryStore::save(d, folder());
    QVERIFY(saved.ok);
    // The fingerprint is a 64-character text, and a freshly saved file must verify as intact.
    QCOMPARE(saved.fingerprint.size(), 64);
    QCOMPARE(HistoryStore::verify(saved.filePath).state, IntegrityState::Intact);

    if (sql == QLatin1String("sample") || sql == QLatin1String("unreadable")) {
        // The "sample" connection's handle lives outside the inner block, so it is reset to an
        // empty QSqlDatabase before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sample"));
        {
            db.setDatabaseName(saved.filePath);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT times, temperatures, humidities FROM sample_blocks WHERE seq = 0")));
            QVERIFY(q.next());
            const QByteArray times = q.value(0).toByteArray();
            QByteArray temperatures = q.value(1).toByteArray();
            const QByteArray humidities = q.value(2).toByteArray();
            if (sql == QLatin1String("sample")) {
                // Flipping the lowest bit of the last temperature byte changes one stored value.
                temperatures[temperatures.size() - 1] = char(temperatures.at(temperatures.size() - 1) ^ 0x01);
            } else {
                const int at = temperatures.indexOf(nanBytes);
                QVERIFY(at >= 0);
                const double readable = 21.0;
                // The NaN's eight bytes are replaced by those of 21.0 in host byte order, making
                // the unreadable sample look like a reading.
                temperatures.replace(at, 8, QByteArray(reinterpret_cast<const char*>(&readable), 8));
            }
            q.finish();
            QVERIFY(q.prepare(QStringLiteral("UPDATE sample_blocks SET temperatures = ?, checksum = ? WHERE seq = 0")));
            q.addBindValue(temperatures);
            // The checksum is chained over times, temperatures and humidities in that order, so
            // the block looks undamaged and the open below succeeds; only the fingerprint can
            // reveal the change.
            q.addBindValue(qint64(crc32(humidities, crc32(temperatures, crc32(times)))));
            QVERIFY(q.exec());
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sample"));
        QVERIFY(HistoryStore::open(saved.filePath).ok);
    } else {
        runSql(saved.filePath, {sql});
    }
    const HistoryIntegrity i = HistoryStore::verify(saved.filePath);
    QCOMPARE(i.state, state);
    // The stored fingerprint itself is unchanged; the mismatch is with what the content now gives.
    if (state != IntegrityState::NoFingerprint)
        QCOMPARE(i.fingerprint, saved.fingerprint);
}

// Files already saved carry fingerprints of this exact canonical form: a change of it, or of the
// way it is hashed, would report every one of them modified.
void TestHistoryStore::fingerprintOfOlderFilesStaysTheSame()
{
    Download d;
    d.device.serialNumber = QStringLiteral("SN-FP");
    d.device.description = QStringLiteral("冷库");
    d.data.interval = 60;
    d.programVersion = QStringLiteral("2.00");
    // Every input is fixed, including the facts passed beside the download, so the result can only
    // change when the canonical form or its hashing does.
    d.downloadedAt = 1767225600;
    d.announcedCount = 20000;
    d.unreadableRows = 1;
    d.marks.append(DownloadMark{1767225660, 4.5, 50.0});
    for (int i = 0; i < 20000; ++i) { // more than one block of the hash's conversion
        d.times.append(1767225600 + 60 * qint64(i));
        d.temperatures.append(i == 7 ? std::numeric_limits<double>::quiet_NaN() : 4.0 + 0.01 * (i % 90));
        // A positive NaN and a negative NaN are both included, so the canonical form must keep a
        // NaN's sign bit.
        d.humidities.append(i == 19000 ? -std::numeric_limits<double>::quiet_NaN() : 50.0 + 0.1 * (i % 40));
    }
    StoredFacts facts;
    facts.sampleCount = d.count();
    facts.firstTime = d.times.first();
    facts.lastTime = d.times.last();
    facts.intervalSeconds = 60;
    facts.verdict = QStringLiteral("OK");
    facts.savedAt = 1767312000;
    QCOMPARE(Fingerprint::of(d, facts), QStringLiteral("28052ab2ba31ce7e5a966279b8f5a33ed7a3961fc432c817a3a18c268bf8acc6"));
}

void TestHistoryStore::saveAndRemoveAreInTheAuditTrail()
{
    const HistorySaveResult first = HistoryStore::save(regular(10), folder());
    QVERIFY(first.ok);
    // Twenty samples of the same recording replace the ten, which should log a save for the new
    // file and a replacement for the old one.
    const HistorySaveResult second = HistoryStore::save(regular(20), folder()); // the same recording, longer
    QVERIFY(second.ok && second.replacedOlder);
    QVERIFY(HistoryStore::remove(second.filePath).ok);
    const QList<AuditEntry> entries = AuditTrail::read(folder()).entries;
    // Four entries in order: the first save, the second save, the first file replaced by the
    // second, and the second deleted.
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.at(0).action(), auditaction::downloadSaved());
    QCOMPARE(entries.at(0).fields.value("fingerprint").toString(), first.fingerprint);
    QCOMPARE(entries.at(0).fields.value("count").toInt(), 10);
    QCOMPARE(entries.at(1).action(), auditaction::downloadSaved());
    QCOMPARE(entries.at(2).action(), auditaction::downloadReplaced());
    QCOMPARE(entries.at(2).fields.value("fingerprint").toString(), first.fingerprint);
    QCOMPARE(entries.at(2).fields.value("by").toString(), QFileInfo(second.filePath).fileName());
    QCOMPARE(entries.at(3).action(), auditaction::historyDeleted());
    QCOMPARE(entries.at(3).fields.value("fingerprint").toString(), second.fingerprint);
    QVERIFY(AuditTrail::verify(folder()).intact);

    // A trail that cannot be written: nothing is stored, nothing deleted.
    const HistorySaveResult kept = HistoryStore::save(regular(5, QStringLiteral("SN2")), folder());
    QVERIFY(kept.ok);
    QVERIFY(QFile::remove(AuditTrail::filePath(folder())));
    // A directory in place of the trail file makes every append fail.
    QVERIFY(QDir(folder()).mkdir(AuditTrail::fileName()));
    const HistorySaveResult refused = HistoryStore::save(regular(30), folder());
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, HistoryError::AuditFailed);
    QVERIFY2(refused.errorText.contains(QStringLiteral("audit trail")), qPrintable(refused.errorText));
    // Removal is refused as well, and the kept file remains the only history name in the folder.
    QCOMPARE(HistoryStore::remove(kept.filePath).error, HistoryError::AuditFailed);
    QCOMPARE(allNames(folder()), QStringList{QFileInfo(kept.filePath).fileName()}); // and the trail
}

void TestHistoryStore::hostileFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QStringList>("sql");
    // The recursive query has no stopping condition, so anything reading a view built on it would
    // run for ever.
    const QString endless = QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ");
    QTest::newRow("meta an endless view") << QStringList{
        "DROP TABLE meta", "CREATE VIEW meta(key, value) AS " + endless + "SELECT 'sample_count', n FROM r"};
    QTest::newRow("device an endless view") << QStringList{
        "DROP TABLE device", "CREATE VIEW device(field, value) AS " + endless + "SELECT 'x' || n, n FROM r"};
    QTest::newRow("marks a view") << QStringList{"DROP TABLE marks",
                                                 "CREATE VIEW marks(seq, time, temperature, humidity) AS SELECT 1, 2, 3, 4"};
    QTest::newRow("a computed column") << QStringList{
        "DROP TABLE store_info", "CREATE TABLE store_info(field TEXT, raw, value AS (zeroblob(raw)))"};
    QTest::newRow("a table missing") << QStringList{"DROP TABLE sample_blocks"};
    // 5000 extra rows in the device table exceed what a reader should accept.
    QTest::newRow("too many rows") << QStringList{
        "INSERT INTO device " + endless + "SELECT 'extra' || n, n FROM r LIMIT 5000"};
    // A description of a million bytes exceeds what a reader should accept for one field.
    QTest::newRow("a field too long") << QStringList{"UPDATE device SET value = zeroblob(1000000) WHERE field = 'description'"};
}

// A file made to hang or exhaust whatever reads it is refused as damaged by everything that
// lists or opens the folder, quickly.
void TestHistoryStore::hostileFilesAreRefusedAtOnce()
{
    QFETCH(QStringList, sql);
    const QString path = saved(regular(100));
    QVERIFY(!path.isEmpty());
    runSql(path, sql);

    const HistoryOpenResult opened = HistoryStore::open(path);
    QVERIFY(!opened.ok);
    QCOMPARE(opened.error, HistoryError::Damaged);
    const QList<HistoryEntry> entries = HistoryStore::catalog(folder());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().error, HistoryError::Damaged);
    // The same recording saved again looks through the folder too, and keeps the hostile file.
    Download again = regular(100);
    again.downloadedAt += 60;
    const HistorySaveResult r = HistoryStore::save(again, folder());
    QVERIFY(r.ok);
    QVERIFY(r.replacedPaths.isEmpty());
    // Damaged, but a history file: it may be deleted.
    QVERIFY(HistoryStore::remove(path).ok);
}

void TestHistoryStore::removeTakesOnlyHistoryFiles()
{
    const QString kept = saved(regular(10));
    QVERIFY(!kept.isEmpty());
    QDir dir(folder());
    auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // A text file of another language with the .d suffix, an empty file and a foreign SQLite
    // database all carry the suffix but are not history files.
    write(QStringLiteral("module.d"), "module app;\nvoid main() {}\n");
    write(QStringLiteral("empty.d"), QByteArray());
    runSql(dir.filePath(QStringLiteral("foreign.d")), {"CREATE TABLE t(x)"});
    // A link to a real history file is refused as not a file, so remove never deletes through a
    // link.
    QVERIFY(QFile::link(kept, dir.filePath(QStringLiteral("link.d"))));
    const QList<QPair<QString, HistoryError>> refused = {{"module.d", HistoryError::NotHistoryFile},
                                                         {"empty.d", HistoryError::NotHistoryFile},
                                                         {"foreign.d", HistoryError::NotHistoryFile},
                                                         {"link.d", HistoryError::NotAFile}};
    for (const auto& c : refused) {
        const HistoryRemoveResult r = HistoryStore::remove(dir.filePath(c.first));
        QVERIFY2(!r.ok, qPrintable(c.first));
        QCOMPARE(r.error, c.second);
        // A link counts as present by isSymLink alone, so the check holds even if its target were
        // gone.
        QVERIFY(QFileInfo(dir.filePath(c.first)).isSymLink() || QFileInfo::exists(dir.filePath(c.first)));
    }
    QVERIFY(QFileInfo::exists(kept));
    // What the list showed as unreadable goes when the user chose it there.
    QVERIFY(HistoryStore::remove(dir.filePath(QStringLiteral("module.d")), HistoryStore::RemoveScope::AnyListedFile).ok);
    QVERIFY(HistoryStore::remove(kept).ok);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication and runs the test object; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
