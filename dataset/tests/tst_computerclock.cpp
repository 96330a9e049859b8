#include <computerclock.h>

#include <QDateTime>
#include <QtTest>

#include <ctime>

// The offsets of many instants, through one clock, are the system's own conversion's in every zone:
// across changes of offset, at their very seconds, in zones with half-hour saving, fixed zones and a
// zone given as a rule instead of a name.
class TestComputerClock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv("TZ");
        tzset();
    }

    void matchesTheSystem_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("central Europe") << QByteArray("Europe/Berlin");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("half-hour saving") << QByteArray("Australia/Lord_Howe");
        QTest::newRow("fixed, half hour") << QByteArray("Asia/Kolkata");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("rule, no name") << QByteArray("EST5EDT,M3.2.0,M11.1.0");
        QTest::newRow("unknown name") << QByteArray("Nowhere/Nothing");
    }

    void matchesTheSystem()
    {
        QFETCH(QByteArray, zone);
        qputenv("TZ", zone);
        tzset();
        QVector<qint64> instants;
        // Every 47 minutes through three years, and every second around the year's changes.
        const qint64 start = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        for (qint64 t = start; t < start + 3 * 366 * 86400; t += 47 * 60)
            instants << t;
        const QTimeZone tz = QTimeZone::systemTimeZone();
        for (const QTimeZone::OffsetData& d : tz.transitions(QDateTime::fromSecsSinceEpoch(start, Qt::UTC),
                                                             QDateTime::fromSecsSinceEpoch(start + 3 * 366 * 86400, Qt::UTC))) {
            for (qint64 t = d.atUtc.toSecsSinceEpoch() - 2; t <= d.atUtc.toSecsSinceEpoch() + 2; ++t)
                instants << t;
        }
        // Far from now, out of order.
        instants << 0 << -2208988800LL << 4102444800LL << start + 200 * 86400 << start + 20 * 86400;

        ComputerClock clock;
        int changes = 0;
        int previous = ComputerClock::systemOffsetAt(instants.first());
        for (qint64 t : instants) {
            const int expected = ComputerClock::systemOffsetAt(t);
            changes += expected != previous ? 1 : 0;
            previous = expected;
            if (clock.offsetAt(t) != expected)
                QFAIL(qPrintable(QStringLiteral("%1 at %2: %3, the system says %4")
                                     .arg(QString::fromLatin1(zone))
                                     .arg(QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODate))
                                     .arg(clock.offsetAt(t))
                                     .arg(expected)));
        }
        if (zone == "Europe/Berlin" || zone == "Australia/Lord_Howe")
            QVERIFY(changes >= 6); // the table did cross the changes
    }
};

QTEST_GUILESS_MAIN(TestComputerClock)
#include "tst_computerclock.moc"
