// A download built from Loglink's records: local sample times become UTC instants, invalid ones stay
// invalid, and what is known about the download is taken along.

#include "download.h"

#include <QtTest>

#include <ctime>

class TestDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void takesTheRecordsAsTheyStand();
    void displayUnitFallsBackToTheCurrentUnit();
    void fastConversionAgreesWithTheZoneRules_data();
    void fastConversionAgreesWithTheZoneRules();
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
    device.downloadUnit = 1;
    device.unit = 0;
    DataParam data;
    data.recordCount = 5;
    DataStore store;
    const QDate winter(2024, 1, 15);
    const QDate summer(2024, 7, 15);
    store.times = {QDateTime(winter, QTime(10, 0, 0), Qt::LocalTime), QDateTime(),
                   QDateTime(summer, QTime(10, 0, 0), Qt::LocalTime)};
    store.temperatures = {(77.3 - 32) / 1.8, 0, -12.5};
    store.humidities = {45.6, 0, 99.9};
    auto* mark = new MarkRecord;
    mark->time = QDateTime(summer, QTime(11, 30, 0), Qt::LocalTime);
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
    QCOMPARE(d.times.at(0), QDateTime(winter, QTime(9, 0, 0), Qt::UTC).toSecsSinceEpoch());  // UTC+1
    QCOMPARE(d.times.at(1), Download::kInvalidTime);
    QCOMPARE(d.times.at(2), QDateTime(summer, QTime(8, 0, 0), Qt::UTC).toSecsSinceEpoch()); // UTC+2
    QCOMPARE(d.localTime(2), store.times.at(2));
    QVERIFY(!d.localTime(1).isValid());
    QCOMPARE(d.temperatures.at(0), (77.3 - 32) / 1.8); // exactly, not rounded on the way
    QCOMPARE(d.humidities.at(2), 99.9);
    QCOMPARE(d.marks.size(), 2);
    QCOMPARE(d.marks.at(0).time, QDateTime(summer, QTime(9, 30, 0), Qt::UTC).toSecsSinceEpoch());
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

void TestDownload::fastConversionAgreesWithTheZoneRules_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Europe/Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("half-hour change (Lord Howe)") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("changes at midnight (Sao Paulo 2018)") << QByteArray("America/Sao_Paulo");
    QTest::newRow("changes at midnight (Santiago)") << QByteArray("America/Santiago");
    QTest::newRow("UTC") << QByteArray("UTC");
}

void TestDownload::fastConversionAgreesWithTheZoneRules()
{
    QFETCH(QByteArray, zone);
    qputenv("TZ", zone);
    tzset();

    // Every 37 minutes through two years with changes of offset, and some odd seconds.
    DataStore store;
    for (const int year : {2018, 2024}) {
        const QDateTime start(QDate(year, 1, 1), QTime(0, 0), Qt::LocalTime);
        for (int minute = 0; minute < 366 * 24 * 60; minute += 37)
            store.times.append(start.addSecs(minute * 60 + minute % 60));
    }
    store.times.append(QDateTime(QDate(1900, 6, 1), QTime(12, 0), Qt::LocalTime));
    store.times.append(QDateTime(QDate(2030, 3, 31), QTime(2, 30), Qt::LocalTime));
    store.times.append(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 500), Qt::LocalTime));
    store.temperatures = QList<double>::fromVector(QVector<double>(int(store.times.size()), 20.0));
    store.humidities = store.temperatures;

    const Download d = Download::fromRecords(DeviceParam(), DataParam(), store);
    QCOMPARE(d.count(), int(store.times.size()));
    for (int i = 0; i < d.count(); ++i) {
        if (d.times.at(i) != Download::toUtcSeconds(store.times.at(i)))
            QFAIL(qPrintable(QStringLiteral("%1 gives %2").arg(store.times.at(i).toString(Qt::ISODate)).arg(d.times.at(i))));
    }
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
