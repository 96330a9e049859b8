// Local times of sample instants against Qt's own conversion, over daylight-saving changes.
#include <localclock.h>

#include <QDateTime>
#include <QtTest>

class TestLocalClock : public QObject
{
    Q_OBJECT
private slots:
    void matchesQt_data();
    void matchesQt();
    void invalidTime();
};

// Each row pairs a zone with a start in UTC seconds. Most starts lie 7200 s (two hours) before the
// instant the row is named for, so the four-hour sweep in matchesQt passes it in the middle. The
// Kolkata row starts at an instant itself, and the last row starts three days before the epoch, a
// negative count of seconds.
void TestLocalClock::matchesQt_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("from"); // UTC seconds
    QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << qint64(1711846800 - 7200);
    QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << qint64(1729990800 - 7200);
    QTest::newRow("New York, autumn") << QByteArray("America/New_York") << qint64(1730613600 - 7200);
    QTest::newRow("Lord Howe, half hour") << QByteArray("Australia/Lord_Howe") << qint64(1712417400 - 7200);
    QTest::newRow("Kolkata, no change") << QByteArray("Asia/Kolkata") << qint64(1711846800);
    QTest::newRow("before 1970") << QByteArray("Europe/Berlin") << qint64(-86400 * 3);
}

void TestLocalClock::matchesQt()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, from);
    const QTimeZone tz(zone);
    QVERIFY(tz.isValid());
    LocalClock clock(tz);
    // Every 7 minutes over four hours, forwards, then a step back in time.
    QVector<qint64> times;
    // A 420 s step gives 35 forward samples (from, from+420, … from+14280), landing on varied
    // minutes rather than only on whole hours.
    for (qint64 t = from; t < from + 4 * 3600; t += 7 * 60)
        times << t;
    // These two times come after the sweep's last one, so each asks the same clock for an earlier
    // instant than the call before it.
    times << from << from + 3600;
    for (qint64 t : times) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(t, tz);
        const QString expected = local.toString(Qt::ISODate);
        // Qt writes a zero offset as "Z"; isoText is expected to give "+00:00" for it, so the
        // expected text is rewritten before comparing.
        QCOMPARE(QString::fromLatin1(clock.isoText(t)), expected.endsWith(QLatin1Char('Z'))
                                                             ? expected.chopped(1) + QLatin1String("+00:00")
                                                             : expected);
        QCOMPARE(QString::fromLatin1(clock.plainText(t)), local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Day 0 of a spreadsheet is 1899-12-30.
        const double serial = QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400000.0;
        QCOMPARE(clock.serialDay(t), serial);
    }
}

void TestLocalClock::invalidTime()
{
    LocalClock clock(QTimeZone("Europe/Berlin"));
    QVERIFY(clock.isoText(LocalClock::kInvalidTime).isEmpty());
    QVERIFY(clock.plainText(LocalClock::kInvalidTime).isEmpty());
    QVERIFY(std::isnan(clock.serialDay(LocalClock::kInvalidTime)));
    // offsetText takes seconds: -9000 s is minus two and a half hours.
    QCOMPARE(LocalClock::offsetText(-9000), QStringLiteral("UTC-02:30"));
}

QTEST_GUILESS_MAIN(TestLocalClock)
#include "tst_localclock.moc"
