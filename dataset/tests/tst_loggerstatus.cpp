// The connected logger's state and clock from its records: the rules the overview words.
#include "loggerstatus.h"

#include <records.h>

#include <QtTest>

// Registering LoggerActivity as a metatype lets QTest columns and QFETCH carry it.
Q_DECLARE_METATYPE(LoggerActivity)

namespace {

// Every case measures the logger's clock against this PC instant: 09:00 UTC, when the logger's
// 10:00 wall clock at zone +1 hour is exactly right.
const QDateTime kPcNow(QDate(2026, 11, 26), QTime(9, 0, 0), Qt::UTC);

QDateTime wall(int h, int m, int s = 0)
{
    // Only the date and time fields count: the status reads them as the logger's wall clock in its
    // own zone, not in this PC's.
    return QDateTime(QDate(2026, 11, 26), QTime(h, m, s), Qt::LocalTime); // as the record reader gives it
}

} // namespace

class TestLoggerStatus : public QObject
{
    Q_OBJECT
private slots:
    void activity_data();
    void activity();
    void clockAgainstThePc_data();
    void clockAgainstThePc();
};

void TestLoggerStatus::activity_data()
{
    QTest::addColumn<int>("recording");
    QTest::addColumn<int>("startMode");
    // A negative count makes activity() pass no store at all, so storeKnown must come out false.
    QTest::addColumn<int>("stored");      // -1: store information not read
    QTest::addColumn<int>("stopReason");
    QTest::addColumn<LoggerActivity>("activity");
    QTest::addColumn<bool>("full");
    QTest::newRow("recording") << 1 << 1 << 20 << 3 << LoggerActivity::Recording << false;
    QTest::newRow("recording, store unknown") << 1 << 1 << -1 << 0 << LoggerActivity::Recording << false;
    QTest::newRow("appointment ahead, nothing stored") << 1 << 2 << 0 << 3 << LoggerActivity::WaitingForTime << false;
    // Samples already stored outweigh an appointment start that is still ahead, so the logger
    // counts as Recording.
    QTest::newRow("appointment ahead, samples of an earlier run") << 1 << 2 << 5 << 3 << LoggerActivity::Recording
                                                                  << false;
    QTest::newRow("key start armed") << 1 << 3 << 0 << 3 << LoggerActivity::WaitingForKey << false;
    QTest::newRow("stopped, key restarts") << 0 << 3 << 20 << 1 << LoggerActivity::WaitingForKey << false;
    QTest::newRow("stopped") << 0 << 0 << 20 << 4 << LoggerActivity::Stopped << false;
    // 70000 is above what 16 bits hold, so it also checks that the count comes from the 32-bit
    // word.
    QTest::newRow("stopped, memory full") << 0 << 0 << 70000 << 2 << LoggerActivity::Stopped << true;
}

void TestLoggerStatus::activity()
{
    QFETCH(int, recording);
    QFETCH(int, startMode);
    QFETCH(int, stored);
    QFETCH(int, stopReason);
    QFETCH(LoggerActivity, activity);
    QFETCH(bool, full);
    DeviceParam device;
    device.recording = quint8(recording);
    device.startMode = quint8(startMode);
    device.interval = 600;
    device.timeZone = 1;
    device.deviceTime = wall(10, 0);
    device.appointTime = wall(12, 0);
    DataParam store;
    store.recordCount = quint16(qMin(stored, 65535));
    store.storeWord = quint32(qMax(stored, 0));
    store.storeByte1 = quint8(stopReason);
    store.startTime = wall(8, 0);
    const LoggerStatus s = LoggerStatus::from(device, stored < 0 ? nullptr : &store, kPcNow, 3600);
    QCOMPARE(s.activity, activity);
    QCOMPARE(s.memoryFull, full);
    QCOMPARE(s.storeKnown, stored >= 0);
    if (stored >= 0)
        QCOMPARE(s.samplesStored, quint32(stored)); // past the 16-bit count too
    if (activity == LoggerActivity::Recording && stored > 0)
        QCOMPARE(s.since, QDateTime(QDate(2026, 11, 26), QTime(8, 0), Qt::UTC));
    if (activity == LoggerActivity::WaitingForTime)
        QCOMPARE(s.startsAt, QDateTime(QDate(2026, 11, 26), QTime(12, 0), Qt::UTC));
}

void TestLoggerStatus::clockAgainstThePc_data()
{
    QTest::addColumn<int>("zone");       // the logger's, hours
    QTest::addColumn<QDateTime>("clock"); // the logger's wall clock
    QTest::addColumn<int>("pcOffset");    // seconds
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<bool>("zoneDiffers");
    QTest::addColumn<bool>("warning");
    // Zone 1 with a PC offset of 3600 means the zones agree. 10:00:02 at +1 is 09:00:02 UTC, so
    // the clock is 2 s ahead.
    QTest::newRow("2 s ahead") << 1 << wall(10, 0, 2) << 3600 << qint64(2) << false << false;
    QTest::newRow("3 min behind, within tolerance") << 1 << wall(9, 57) << 3600 << qint64(-180) << false << false;
    // Together with the 180 s row, this places the tolerance between 180 and 240 seconds either
    // way.
    QTest::newRow("4 min ahead") << 1 << wall(10, 4) << 3600 << qint64(240) << false << true;
    // 17:00 at +8 is 09:00 UTC, so the clock is right, yet a zone unlike the PC's still raises the
    // warning.
    QTest::newRow("other zone, same instant") << 8 << wall(17, 0) << 3600 << qint64(0) << true << true;
    // 10:00 read at zone 0 is 10:00 UTC, which is 3600 s ahead of the PC.
    QTest::newRow("zone set wrong: an hour off") << 0 << wall(10, 0) << 3600 << qint64(3600) << true << true;
}

void TestLoggerStatus::clockAgainstThePc()
{
    QFETCH(int, zone);
    QFETCH(QDateTime, clock);
    QFETCH(int, pcOffset);
    QFETCH(qint64, ahead);
    QFETCH(bool, zoneDiffers);
    QFETCH(bool, warning);
    DeviceParam device;
    device.timeZone = qint8(zone);
    device.deviceTime = clock;
    const LoggerStatus s = LoggerStatus::from(device, nullptr, kPcNow, pcOffset);
    QVERIFY(s.clockKnown);
    QCOMPARE(s.clockAheadSeconds, ahead);
    QCOMPARE(s.zoneDiffers, zoneDiffers);
    QCOMPARE(s.clockWarning(), warning);

    // With an invalid clock reading there is nothing to compare, so no warning may come of it.
    device.deviceTime = QDateTime();
    QVERIFY(!LoggerStatus::from(device, nullptr, kPcNow, pcOffset).clockWarning());
}

// The tests run under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestLoggerStatus)
#include "tst_loggerstatus.moc"
