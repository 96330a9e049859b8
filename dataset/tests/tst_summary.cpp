// The summary of a download against figures worked out by hand: minimum, maximum and average with
// their times, the mean kinetic temperature, excursions and the logger's alarm rules.

#include "summary.h"

#include <QtTest>

#include <ctime>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(Verdict)

namespace {

constexpr qint64 kStart = 1704067200; // 2024-01-01 00:00:00 UTC

Download makeDownload(const QVector<double>& temperatures, int interval = 30, quint8 model = 1)
{
    Download d;
    d.device.model = model;
    d.device.interval = interval;
    for (int i = 0; i < temperatures.size(); ++i) {
        d.times.append(kStart + qint64(i) * interval);
        d.temperatures.append(temperatures.at(i));
        d.humidities.append(50);
    }
    return d;
}

} // namespace

class TestSummary : public QObject
{
    Q_OBJECT

private slots:
    void quantityFigures_data();
    void quantityFigures();
    void figuresSkipInvalidTimesButKeepTheirValues();
    void meanKineticTemperature_data();
    void meanKineticTemperature();
    void highTemperatureAlarm_data();
    void highTemperatureAlarm();
    void eachAlarmReadsItsOwnSettings();
    void durationsFollowTheSampleTimes_data();
    void durationsFollowTheSampleTimes();
    void clockThatJumpsBack();
    void loggerClockAgainstThePcs_data();
    void loggerClockAgainstThePcs();
    void recordingLimitsJudgeThoughTheSettingsChanged();
    void unreadableValuesAreNoReadings();
    void loggerWithoutHumidityHasNoHumidityFigures();
    void unitConversion();
};

void TestSummary::quantityFigures_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<int>("minimumIndex");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("maximumIndex");
    QTest::addColumn<double>("average");

    // The first of equal extremes is the one reported.
    QTest::newRow("repeated minimum") << QVector<double>{20, 22.5, 19, 25, 19} << 19.0 << 2 << 25.0 << 3 << 21.1;
    QTest::newRow("one sample") << QVector<double>{-5.25} << -5.25 << 0 << -5.25 << 0 << -5.25;
    QTest::newRow("below zero") << QVector<double>{-10, -30, 0} << -30.0 << 1 << 0.0 << 2 << -40.0 / 3;
}

void TestSummary::quantityFigures()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, minimum);
    QFETCH(int, minimumIndex);
    QFETCH(double, maximum);
    QFETCH(int, maximumIndex);
    QFETCH(double, average);

    const Summary s = Summary::compute(makeDownload(values));
    QCOMPARE(s.count, values.size());
    QCOMPARE(s.temperature.count, values.size());
    QCOMPARE(s.temperature.minimum, minimum);
    QCOMPARE(s.temperature.minimumIndex, minimumIndex);
    QCOMPARE(s.temperature.minimumTime, kStart + 30 * minimumIndex);
    QCOMPARE(s.temperature.maximum, maximum);
    QCOMPARE(s.temperature.maximumTime, kStart + 30 * maximumIndex);
    QVERIFY(std::fabs(s.temperature.average - average) < 1e-12);
    QCOMPARE(s.humidity.average, 50.0);
    QCOMPARE(s.firstTime, kStart);
    QCOMPARE(s.lastTime, kStart + 30 * (values.size() - 1));
    QCOMPARE(s.durationSeconds(), 30 * qint64(values.size() - 1));
}

void TestSummary::figuresSkipInvalidTimesButKeepTheirValues()
{
    Download d = makeDownload({10, 40, 20, 5});
    d.times[0] = Download::kInvalidTime;
    d.times[1] = Download::kInvalidTime;
    d.times[3] = Download::kInvalidTime;
    const Summary s = Summary::compute(d);
    QCOMPARE(s.temperature.maximum, 40.0);
    QCOMPARE(s.temperature.maximumTime, Download::kInvalidTime);
    QCOMPARE(s.temperature.average, 18.75);
    QCOMPARE(s.firstTime, kStart + 60);
    QCOMPARE(s.lastTime, kStart + 60);
    QCOMPARE(s.durationSeconds(), qint64(0));

    const Summary none = Summary::compute(Download());
    QVERIFY(!none.temperature.isValid());
    QVERIFY(!none.mktValid);
    QCOMPARE(none.verdict, Verdict::Ok);
}

void TestSummary::meanKineticTemperature_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("mkt");

    // MKT = 10000 K / -ln(mean(exp(-10000 K / T))) - 273.15, T = t + 273.15 (dH/R = 83144 / 8.3144).
    // 20 and 30 degrees: exp(-10000/293.15) = 1.5349e-15, exp(-10000/303.15) = 4.9213e-15,
    // mean 3.2281e-15, -ln = 33.3668, 10000 / 33.3668 = 299.40988 K.
    QTest::newRow("20 and 30") << QVector<double>{20, 30} << true << 26.25988691600344;
    QTest::newRow("constant 25") << QVector<double>{25, 25, 25} << true << 25.0;
    QTest::newRow("cold chain with one warm sample") << QVector<double>{2, 8, 8, 8, 25} << true << 14.418339824779082;
    QTest::newRow("-20 and 40") << QVector<double>{-20, 40} << true << 33.35205078918926;
    QTest::newRow("at absolute zero") << QVector<double>{20, -273.15} << false << 0.0;
    QTest::newRow("no samples") << QVector<double>{} << false << 0.0;
}

void TestSummary::meanKineticTemperature()
{
    QFETCH(QVector<double>, values);
    QFETCH(bool, valid);
    QFETCH(double, mkt);

    const Summary s = Summary::compute(makeDownload(values));
    QCOMPARE(s.mktValid, valid);
    if (valid)
        QVERIFY2(std::fabs(s.mkt - mkt) < 1e-9, qPrintable(QString::number(s.mkt, 'g', 17)));
}

void TestSummary::highTemperatureAlarm_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("excursions");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("firstIndex");
    QTest::addColumn<Verdict>("verdict");

    // Threshold 30 degrees, one sample every 30 s; a sample out of range counts one interval.
    const QVector<double> twoThenOne{20, 31, 31, 20, 31, 20};
    QTest::newRow("single, excursion exactly the delay")
        << 1 << 60 << twoThenOne << 2 << 60 << 90 << 1 << Verdict::Alarm;
    QTest::newRow("single, excursion one second short")
        << 1 << 61 << twoThenOne << 2 << 60 << 90 << 1 << Verdict::Ok;
    QTest::newRow("single, total would reach it but no excursion does")
        << 1 << 90 << twoThenOne << 2 << 60 << 90 << 1 << Verdict::Ok;
    QTest::newRow("accumulation, total exactly the delay")
        << 2 << 90 << twoThenOne << 2 << 60 << 90 << 1 << Verdict::Alarm;
    QTest::newRow("accumulation, total short of the delay")
        << 2 << 91 << twoThenOne << 2 << 60 << 90 << 1 << Verdict::Ok;
    QTest::newRow("single, delay 0, one sample out")
        << 1 << 0 << QVector<double>{20, 30.01, 20} << 1 << 30 << 30 << 1 << Verdict::Alarm;
    QTest::newRow("accumulation, delay 0, one sample out")
        << 2 << 0 << QVector<double>{30.5} << 1 << 30 << 30 << 0 << Verdict::Alarm;
    QTest::newRow("at the threshold is in range")
        << 1 << 0 << QVector<double>{30, 30, 29} << 0 << 0 << 0 << -1 << Verdict::Ok;
    QTest::newRow("alarm off counts but never alarms")
        << 0 << 0 << QVector<double>{31, 31} << 1 << 60 << 60 << 0 << Verdict::Ok;
    QTest::newRow("out of range to the end")
        << 1 << 90 << QVector<double>{20, 35, 36, 37} << 1 << 90 << 90 << 1 << Verdict::Alarm;
}

void TestSummary::highTemperatureAlarm()
{
    QFETCH(int, mode);
    QFETCH(int, delay);
    QFETCH(QVector<double>, values);
    QFETCH(int, excursions);
    QFETCH(int, longest);
    QFETCH(int, total);
    QFETCH(int, firstIndex);
    QFETCH(Verdict, verdict);

    Download d = makeDownload(values);
    d.data.highTemp = 30;
    d.data.lowTemp = -100;
    d.data.alarmMode1 = quint8(mode);
    d.data.alarmTime1 = quint16(delay);
    const Summary s = Summary::compute(d);
    const AlarmStats& a = s.alarm(AlarmKind::HighTemperature);
    QCOMPARE(a.excursions, excursions);
    QCOMPARE(a.longestSeconds, qint64(longest));
    QCOMPARE(a.totalSeconds, qint64(total));
    QCOMPARE(a.firstIndex, firstIndex);
    QCOMPARE(a.firstTime, firstIndex < 0 ? Download::kInvalidTime : kStart + 30 * firstIndex);
    QCOMPARE(a.verdict, verdict);
    QCOMPARE(s.verdict, verdict);
    QCOMPARE(verdictText(s.verdict), QString(verdict == Verdict::Alarm ? "ALARM" : "OK"));
}

void TestSummary::eachAlarmReadsItsOwnSettings()
{
    // Temperatures 5, 15, 25 against 20 / 10; humidities 30, 50, 90 against 80 / 40; 60 s interval.
    Download d = makeDownload({5, 15, 25}, 60);
    d.humidities = {30, 50, 90};
    DataParam& p = d.data; // the recording's own alarm information, in the settings' order
    p.highTemp = 20; p.lowTemp = 10; p.highHum = 80; p.lowHum = 40;
    p.alarmMode1 = 1; p.alarmTime1 = 120; // 60 s out: OK
    p.alarmMode2 = 2; p.alarmTime2 = 60;  // 60 s out: ALARM
    p.alarmMode3 = 1; p.alarmTime3 = 0;   // out at all: ALARM
    p.alarmMode4 = 2; p.alarmTime4 = 61;  // 60 s out: OK
    const Summary s = Summary::compute(d);
    QCOMPARE(s.alarm(AlarmKind::HighTemperature).firstIndex, 2);
    QCOMPARE(s.alarm(AlarmKind::HighTemperature).verdict, Verdict::Ok);
    QCOMPARE(s.alarm(AlarmKind::LowTemperature).firstIndex, 0);
    QCOMPARE(s.alarm(AlarmKind::LowTemperature).verdict, Verdict::Alarm);
    QCOMPARE(s.alarm(AlarmKind::HighHumidity).firstIndex, 2);
    QCOMPARE(s.alarm(AlarmKind::HighHumidity).verdict, Verdict::Alarm);
    QCOMPARE(s.alarm(AlarmKind::LowHumidity).firstIndex, 0);
    QCOMPARE(s.alarm(AlarmKind::LowHumidity).verdict, Verdict::Ok);
    QCOMPARE(s.verdict, Verdict::Alarm);

}

// The recording's interval and durations come from its sample times: the settings' interval and a
// store interval the samples contradict change nothing.
void TestSummary::durationsFollowTheSampleTimes_data()
{
    QTest::addColumn<int>("storeInterval");
    QTest::addColumn<int>("settingsInterval");
    QTest::addColumn<QVector<qint64>>("offsets");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("total");

    // Every sample out of range; 5 minutes apart unless the row says otherwise.
    const QVector<qint64> even{0, 300, 600, 900, 1200, 1500};
    QTest::newRow("store and settings agree") << 300 << 300 << even << 300 << 1800 << 1800;
    QTest::newRow("settings changed after the recording") << 300 << 60 << even << 300 << 1800 << 1800;
    QTest::newRow("store interval flipped with the settings") << 60 << 60 << even << 300 << 1800 << 1800;
    QTest::newRow("no store interval") << 0 << 60 << even << 300 << 1800 << 1800;
    // A gap in the file is not time out of range: each sample counts at most one interval.
    QTest::newRow("gap") << 300 << 300 << QVector<qint64>{0, 300, 600, 7200, 7500, 7800} << 300 << 1800 << 1800;
    // A sample taken sooner than the interval stands only for the time to the next.
    QTest::newRow("closer samples") << 300 << 300 << QVector<qint64>{0, 300, 400, 700, 1000, 1300} << 300 << 1600
                                    << 1600;
}

void TestSummary::durationsFollowTheSampleTimes()
{
    QFETCH(int, storeInterval);
    QFETCH(int, settingsInterval);
    QFETCH(QVector<qint64>, offsets);
    QFETCH(int, interval);
    QFETCH(int, longest);
    QFETCH(int, total);
    Download d = makeDownload(QVector<double>(offsets.size(), 9), settingsInterval);
    for (int i = 0; i < offsets.size(); ++i)
        d.times[i] = kStart + offsets.at(i);
    d.data.interval = storeInterval;
    d.data.highTemp = 8;
    d.data.alarmMode1 = 1;
    d.data.alarmTime1 = 1800; // a 30 min Single delay
    const Summary s = Summary::compute(d);
    QCOMPARE(s.intervalSeconds, interval);
    const AlarmStats& a = s.alarm(AlarmKind::HighTemperature);
    QCOMPARE(a.excursions, 1);
    QCOMPARE(a.longestSeconds, qint64(longest));
    QCOMPARE(a.totalSeconds, qint64(total));
    QCOMPARE(a.verdict, longest >= 1800 ? Verdict::Alarm : Verdict::Ok);
}

// A battery change resets the logger's clock: 2026 and then 2000 in one file. The duration is the
// time the samples cover, never negative; the jump is found, counted and placed; the alarms still
// judge every sample.
void TestSummary::loggerClockAgainstThePcs_data()
{
    QTest::addColumn<int>("timeZone");     // the logger's setting, hours
    QTest::addColumn<QTime>("loggerTime"); // its clock as read, on 2024-03-31
    QTest::addColumn<QByteArray>("pcZone");
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<bool>("wrong");
    // The download ended at 2024-03-31 06:00:00 UTC, after Berlin's change to summer time.
    QTest::newRow("right, UTC+01:00 on a Berlin PC in summer time") << 1 << QTime(7, 0) << QByteArray("Europe/Berlin") << qint64(0) << false;
    QTest::newRow("right, UTC+08:00 on a New York PC") << 8 << QTime(14, 0, 30) << QByteArray("America/New_York") << qint64(30) << false;
    QTest::newRow("two minutes behind is tolerated") << 1 << QTime(6, 58) << QByteArray("Asia/Shanghai") << qint64(-120) << false;
    QTest::newRow("ten minutes ahead") << 1 << QTime(7, 10) << QByteArray("Europe/Berlin") << qint64(600) << true;
    QTest::newRow("set to the PC's summer time but zone UTC+01:00") << 1 << QTime(8, 0) << QByteArray("Europe/Berlin") << qint64(3600) << true;
}

// The logger's clock read at the download against the PC's, both in the logger's zone: more than a
// few minutes apart, the summary says the clock or its zone is wrong, whatever this PC's zone.
void TestSummary::loggerClockAgainstThePcs()
{
    QFETCH(int, timeZone);
    QFETCH(QTime, loggerTime);
    QFETCH(QByteArray, pcZone);
    QFETCH(qint64, ahead);
    QFETCH(bool, wrong);
    qputenv("TZ", pcZone);
    tzset();
    Download d;
    d.device.timeZone = qint8(timeZone);
    d.device.deviceTime = QDateTime(QDate(2024, 3, 31), loggerTime, Qt::LocalTime); // as the decoder gives it
    d.downloadedAt = QDateTime(QDate(2024, 3, 31), QTime(6, 0), Qt::UTC).toSecsSinceEpoch();
    const Summary s = Summary::compute(d);
    QVERIFY(s.clockChecked);
    QCOMPARE(s.clockAheadSeconds, ahead);
    QCOMPARE(s.clockWrong(), wrong);
    qunsetenv("TZ");
    tzset();

    d.device.deviceTime = QDateTime();
    QVERIFY(!Summary::compute(d).clockChecked);
}

void TestSummary::clockThatJumpsBack()
{
    constexpr qint64 k2026 = 1767225600; // 2026-01-01 00:00:00 UTC
    constexpr qint64 k2000 = 946684800;  // 2000-01-01 00:00:00 UTC
    Download d = makeDownload({5, 9, 9, 9, 5, 9}, 60);
    d.times = {k2026, k2026 + 60, k2026 + 120, k2000, k2000 + 60, k2000 - 60};
    d.data.highTemp = 8;
    d.data.alarmMode1 = 2;
    d.data.alarmTime1 = 240; // Accumulation: four minutes out of range in all
    const Summary s = Summary::compute(d);
    QCOMPARE(s.durationSeconds(), qint64(180));
    QCOMPARE(s.clockJumps, 2);
    QCOMPARE(s.clockJumpIndex, 3);
    QCOMPARE(s.clockJumpFrom, k2026 + 120);
    QCOMPARE(s.clockJumpTo, k2000);
    QCOMPARE(s.intervalSeconds, 60);
    QCOMPARE(s.alarm(AlarmKind::HighTemperature).totalSeconds, qint64(240));
    QCOMPARE(s.alarm(AlarmKind::HighTemperature).verdict, Verdict::Alarm);

    const Summary even = Summary::compute(makeDownload({5, 9, 5}, 60));
    QCOMPARE(even.clockJumps, 0);
    QCOMPARE(even.durationSeconds(), qint64(120));
}

// The alarm information read with the download judges; the logger's settings now are only shown.
void TestSummary::recordingLimitsJudgeThoughTheSettingsChanged()
{
    Download d = makeDownload({5, 9, 5}, 60);
    d.data.highTemp = 8;
    d.data.alarmMode1 = 1;
    d.data.alarmTime1 = 0;
    d.device.highTemp = 30; // changed since: the logger would no longer alarm
    d.device.htAlarmMode = 0;
    const Summary s = Summary::compute(d);
    const AlarmStats& a = s.alarm(AlarmKind::HighTemperature);
    QCOMPARE(a.threshold, 8.0);
    QVERIFY(a.enabled);
    QCOMPARE(a.verdict, Verdict::Alarm);
    QVERIFY(a.thresholdChanged);
    QVERIFY(a.settingsChanged);
    QCOMPARE(a.currentThreshold, 30.0);
    QVERIFY(!s.alarm(AlarmKind::LowTemperature).thresholdChanged);

    // Without the alarm information there is no verdict at all.
    d.limitsKnown = false;
    const Summary unknown = Summary::compute(d);
    QCOMPARE(unknown.verdict, Verdict::Unknown);
    QCOMPARE(unknown.alarm(AlarmKind::HighTemperature).verdict, Verdict::Unknown);
    QCOMPARE(verdictText(unknown.verdict), QString("UNKNOWN"));
}

// A value that could not be read counts in no figure and is a gap in an excursion, not its end.
void TestSummary::unreadableValuesAreNoReadings()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Download d = makeDownload({9, nan, 9, 5}, 60);
    d.data.highTemp = 8;
    d.data.lowTemp = 2;
    d.data.alarmMode1 = 1;
    d.data.alarmTime1 = 120;
    d.data.alarmMode2 = 1;
    const Summary s = Summary::compute(d);
    QCOMPARE(s.temperature.count, 3);
    QCOMPARE(s.temperature.minimum, 5.0);
    QVERIFY(s.mktValid);
    QVERIFY(s.mkt > 7 && s.mkt < 9);
    const AlarmStats& high = s.alarm(AlarmKind::HighTemperature);
    QCOMPARE(high.excursions, 1);
    QCOMPARE(high.samplesOut, 2);
    QCOMPARE(high.totalSeconds, qint64(120));
    QCOMPARE(high.verdict, Verdict::Alarm);
    QCOMPARE(s.alarm(AlarmKind::LowTemperature).excursions, 0);
}

void TestSummary::loggerWithoutHumidityHasNoHumidityFigures()
{
    Download d = makeDownload({20, 21}, 30, 3);
    d.humidities = {0, 0}; // what the file gives for a temperature-only logger
    d.data.lowHum = 40;
    d.data.alarmMode4 = 1;
    const Summary s = Summary::compute(d);
    QVERIFY(!s.humidity.isValid());
    QVERIFY(!s.alarm(AlarmKind::LowHumidity).applies);
    QCOMPARE(s.alarm(AlarmKind::LowHumidity).excursions, 0);
    QCOMPARE(s.verdict, Verdict::Ok);
}

void TestSummary::unitConversion()
{
    QCOMPARE(celsiusToUnit(25, 0), 25.0);
    QCOMPARE(celsiusToUnit(25, 1), 77.0);
    QCOMPARE(celsiusToUnit(-40, 1), -40.0);
    QCOMPARE(unitToCelsius(77, 1), 25.0);
    QCOMPARE(unitToCelsius(77, 0), 77.0);
    QCOMPARE(celsiusDeltaToUnit(10, 1), 18.0);
    QCOMPARE(celsiusDeltaToUnit(10, 0), 10.0);
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
