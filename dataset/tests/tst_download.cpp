// A download built from Loglink's records: the logger's wall-clock times become UTC instants by the
// logger's own offset (never this PC's zone), invalid ones stay invalid, and what is known about the
// download is taken along.

#include "download.h"
#include "samplecsv.h"

#include <QBuffer>
#include <QtTest>

#include <ctime>

class TestDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void takesTheRecordsAsTheyStand();
    void displayUnitFallsBackToTheCurrentUnit();
    void instantsAreTheLoggersWhateverThePcZone_data();
    void instantsAreTheLoggersWhateverThePcZone();
};

void TestDownload::initTestCase()
{
    // A zone with daylight-saving time, whatever the machine's own is.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestDownload::takesTheRecordsAsTheyStand()
{
    DeviceParam device;
    device.serialNumber = QStringLiteral("SN-1");
    device.timeZone = 1; // UTC+01:00 all year: the logger's clock knows no daylight saving
    device.downloadUnit = 1;
    device.unit = 0;
    DataParam data;
    data.recordCount = 5;
    DataStore store;
    const QDate winter(2024, 1, 15);
    const QDate summer(2024, 7, 15);
    // The sample reader's wall clock (Qt::UTC fields).
    store.times = {QDateTime(winter, QTime(10, 0, 0), Qt::UTC), QDateTime(),
                   QDateTime(summer, QTime(10, 0, 0), Qt::UTC)};
    store.temperatures = {(77.3 - 32) / 1.8, 0, -12.5};
    store.humidities = {45.6, 0, 99.9};
    auto* mark = new MarkRecord;
    mark->time = QDateTime(summer, QTime(11, 30, 0), Qt::LocalTime); // as the decoder gives it
    mark->temperature = 21.5;
    mark->humidity = 40;
    store.marks.append(mark);
    auto* scaled = new MarkRecord; // as the decoder scales a mark: in single precision
    scaled->time = mark->time;
    scaled->temperature = double(float(4140) / 100.0f);
    scaled->humidity = double(float(44) / 10.0f);
    store.marks.append(scaled);

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const Download d = Download::fromRecords(device, data, store, 2);

    QCOMPARE(d.count(), 3);
    QCOMPARE(d.clockOffsetSeconds, 3600);
    QCOMPARE(d.recordedOffset(), 3600);
    QCOMPARE(d.times.at(0), QDateTime(winter, QTime(9, 0, 0), Qt::UTC).toSecsSinceEpoch());
    QCOMPARE(d.times.at(1), Download::kInvalidTime);
    QCOMPARE(d.times.at(2), QDateTime(summer, QTime(9, 0, 0), Qt::UTC).toSecsSinceEpoch()); // not the PC's UTC+2
    QCOMPARE(d.temperatures.at(0), (77.3 - 32) / 1.8); // exactly, not rounded on the way
    QCOMPARE(d.humidities.at(2), 99.9);
    QCOMPARE(d.marks.size(), 2);
    QCOMPARE(d.marks.at(0).time, QDateTime(summer, QTime(10, 30, 0), Qt::UTC).toSecsSinceEpoch());
    QCOMPARE(d.marks.at(0).temperature, 21.5);
    QCOMPARE(d.marks.at(1).temperature, 41.4); // exactly the double of 41.4, as the logger sent it
    QCOMPARE(d.marks.at(1).humidity, 4.4);
    QCOMPARE(d.device.serialNumber, QStringLiteral("SN-1"));
    QCOMPARE(d.downloadUnit, quint8(1));
    QCOMPARE(d.announcedCount, 5);
    QCOMPARE(d.unreadableRows, 2);
    QVERIFY(!d.programVersion.isEmpty());
    QVERIFY(d.downloadedAt >= before && d.downloadedAt <= QDateTime::currentSecsSinceEpoch());
    QCOMPARE(d.utcOffsetSeconds, QDateTime::fromSecsSinceEpoch(d.downloadedAt, Qt::LocalTime).offsetFromUtc());
    QCOMPARE(d.firstTime(), d.times.at(0));
    QCOMPARE(d.lastTime(), d.times.at(2));
}

void TestDownload::displayUnitFallsBackToTheCurrentUnit()
{
    // downloadUnit is 0xFF until the download's first settings reply: the logger's unit then holds.
    DeviceParam device;
    device.downloadUnit = 0xFF;
    device.unit = 1;
    QCOMPARE(Download::fromRecords(device, DataParam(), DataStore()).downloadUnit, quint8(1));
    device.downloadUnit = 0;
    QCOMPARE(Download::fromRecords(device, DataParam(), DataStore()).downloadUnit, quint8(0));
}

void TestDownload::instantsAreTheLoggersWhateverThePcZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Europe/Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("America/New_York") << QByteArray("America/New_York");
    QTest::newRow("Asia/Shanghai") << QByteArray("Asia/Shanghai");
    QTest::newRow("Australia/Lord_Howe (half-hour change)") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("UTC") << QByteArray("UTC");
}

// A logger at UTC+01:00 records every ten minutes through 2024, across both daylight-saving nights
// of Berlin and New York: read on a PC in any of these zones, the instants are the wall clock minus
// one hour, with no invalid time in a spring gap and no doubled hour in an autumn overlap.
void TestDownload::instantsAreTheLoggersWhateverThePcZone()
{
    QFETCH(QByteArray, zone);
    qputenv("TZ", zone);
    tzset();

    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const int step = 600;
    const int count = 366 * 144;
    QByteArray file = "Time,Temperature(\xE2\x84\x83),Humidity(%RH)\n";
    for (int i = 0; i < count; ++i) {
        file += QDateTime::fromSecsSinceEpoch(start + qint64(i) * step, Qt::UTC)
                    .toString(QStringLiteral("yyyy/MM/dd  hh:mm:ss"))
                    .toLatin1();
        file += ",5.0,50.0\n";
    }
    DataStore store;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const SampleCsv::Summary read = SampleCsv::appendRows(&buffer, {&store.times, &store.temperatures, &store.humidities});
    QCOMPARE(read.rows, count);
    QCOMPARE(read.unreadable, 0);
    // A mark the decoder dated in Berlin's spring gap (a local time this PC may call invalid).
    auto* mark = new MarkRecord;
    mark->time = QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::LocalTime);
    store.marks.append(mark);

    DeviceParam device;
    device.timeZone = 1;
    const Download d = Download::fromRecords(device, DataParam(), store);
    QCOMPARE(d.count(), count);
    for (int i = 0; i < count; ++i) {
        if (d.times.at(i) != start + qint64(i) * step - 3600)
            QFAIL(qPrintable(QStringLiteral("sample %1 at %2").arg(i).arg(d.times.at(i))));
    }
    QCOMPARE(d.marks.first().time, QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC).toSecsSinceEpoch());

    qputenv("TZ", "Europe/Berlin");
    tzset();
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
