// A recording's wall clock: the instant plus the logger's fixed offset, against Qt's own conversion,
// the same whatever this PC's zone and across its daylight-saving changes.
#include "download.h"
#include "recordedclock.h"

#include <QDateTime>
#include <QtTest>

#include <cmath>
#include <ctime>

class TestRecordedClock : public QObject
{
    Q_OBJECT
private slots:
    void matchesQt_data();
    void matchesQt();
    void invalidTimeAndLabels();
};

void TestRecordedClock::matchesQt_data()
{
    QTest::addColumn<QByteArray>("pcZone");
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("from"); // UTC seconds
    // Four hours around Berlin's and New York's changes, read on PCs in those and other zones.
    QTest::newRow("UTC+01:00 on a Berlin PC, spring") << QByteArray("Europe/Berlin") << 3600 << qint64(1711846800 - 7200);
    QTest::newRow("UTC+01:00 on a New York PC, autumn") << QByteArray("America/New_York") << 3600 << qint64(1729990800 - 7200);
    QTest::newRow("UTC-05:00 on a Shanghai PC, autumn") << QByteArray("Asia/Shanghai") << -18000 << qint64(1730613600 - 7200);
    QTest::newRow("UTC+05:30 on a Berlin PC") << QByteArray("Europe/Berlin") << 19800 << qint64(1711846800);
    QTest::newRow("UTC-11:00 before 1970") << QByteArray("UTC") << -39600 << qint64(-86400 * 3);
}

void TestRecordedClock::matchesQt()
{
    QFETCH(QByteArray, pcZone);
    QFETCH(int, offset);
    QFETCH(qint64, from);
    qputenv("TZ", pcZone);
    tzset();
    const RecordedClock clock(offset);
    QVector<qint64> times;
    for (qint64 t = from; t < from + 4 * 3600; t += 7 * 60)
        times << t;
    times << from << from + 3600; // a step back in time
    for (qint64 t : times) {
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(t, Qt::OffsetFromUTC, offset);
        QCOMPARE(QString::fromLatin1(clock.isoText(t)), wall.toString(Qt::ISODate));
        QCOMPARE(QString::fromLatin1(clock.plainText(t)), wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(clock.dateTime(t), wall);
        QCOMPARE(clock.dateTime(t).time(), wall.time());
        // Day 0 of a spreadsheet is 1899-12-30.
        const double serial = QDate(1899, 12, 30).daysTo(wall.date()) + wall.time().msecsSinceStartOfDay() / 86400000.0;
        QCOMPARE(clock.serialDay(t), serial);
    }
    qunsetenv("TZ");
    tzset();
}

void TestRecordedClock::invalidTimeAndLabels()
{
    const RecordedClock clock(3600);
    QVERIFY(clock.isoText(RecordedClock::kInvalidTime).isEmpty());
    QVERIFY(clock.plainText(RecordedClock::kInvalidTime).isEmpty());
    QVERIFY(std::isnan(clock.serialDay(RecordedClock::kInvalidTime)));
    QVERIFY(!clock.dateTime(RecordedClock::kInvalidTime).isValid());
    QCOMPARE(RecordedClock::offsetText(-9000), QStringLiteral("UTC-02:30"));
    QCOMPARE(RecordedClock(8 * 3600).offsetText(), QStringLiteral("UTC+08:00"));
    QCOMPARE(RecordedClock(0).isoText(0), QByteArray("1970-01-01T00:00:00+00:00"));

    // A download shows its logger's offset; one stored before the offset was kept, the PC's then.
    Download d;
    d.utcOffsetSeconds = 7200;
    QCOMPARE(RecordedClock::of(d).offset(), 7200);
    d.clockOffsetSeconds = -3600;
    QCOMPARE(RecordedClock::of(d).offset(), -3600);
}

QTEST_GUILESS_MAIN(TestRecordedClock)
#include "tst_recordedclock.moc"
