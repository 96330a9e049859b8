#include "testdownloads.h"
#include "summaryview.h"
#include "viewdata.h"

#include <QtTest>

#include <ctime>

// The chart's series of a download: wall-clock keys in this PC's zone, order, units, thresholds.
class TestViewData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keysAreTheWallClockAcrossADaylightSavingChange();
    void seriesLeavesOutInvalidTimesAndFollowsTheDisplayUnit();
    void samplesInTheirOwnOrderShareTheDownloadsColumns();
    void onlyEnabledAlarmsGiveThresholds();
    void summarySaysTheClockWentBack();
};

void TestViewData::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestViewData::keysAreTheWallClockAcrossADaylightSavingChange()
{
    // The keys are the logger's wall clock at its own fixed offset, not this PC's (Berlin's) time:
    // 2026-03-29 00:30 UTC is 01:30 on a UTC+01:00 logger and an hour later 02:30, though Berlin
    // skips that hour; 2026-10-25 00:30 and 01:30 UTC are 01:30 and 02:30, though Berlin repeats it.
    const qint64 spring = QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC).toSecsSinceEpoch();
    const qint64 autumn = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toSecsSinceEpoch();
    const QVector<qint64> wall =
        wallClockSeconds({spring, spring + 3600, Download::kInvalidTime, autumn, autumn + 3600}, RecordedClock(3600));
    auto asText = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s, Qt::UTC).toString(QStringLiteral("MM-dd HH:mm")); };
    QCOMPARE(asText(wall[0]), QStringLiteral("03-29 01:30"));
    QCOMPARE(asText(wall[1]), QStringLiteral("03-29 02:30"));
    QCOMPARE(wall[2], Download::kInvalidTime);
    QCOMPARE(asText(wall[3]), QStringLiteral("10-25 01:30"));
    QCOMPARE(asText(wall[4]), QStringLiteral("10-25 02:30"));

    // A clock set back (02:00, 02:30, then 02:00, 02:30 again) is sorted by wall clock; samples of
    // the same wall-clock time keep their recorded order. The series names the clock.
    Download d = syntheticDownload(4);
    d.clockOffsetSeconds = 3600;
    d.times = {autumn - 1800, autumn, autumn - 1800 + 60, autumn + 60};
    const ChartSeries s = chartSeriesFor(d, Summary::compute(d));
    QVERIFY(std::is_sorted(s.keys.begin(), s.keys.end()));
    QCOMPARE(s.sampleIndex, (std::vector<int>{0, 2, 1, 3}));
    QCOMPARE(s.temperature, (QVector<double>{d.temperatures[0], d.temperatures[2], d.temperatures[1], d.temperatures[3]}));
    QCOMPARE(s.timeZone, QStringLiteral("UTC+01:00"));
}

void TestViewData::samplesInTheirOwnOrderShareTheDownloadsColumns()
{
    // The usual case holds the values once: the series shares the download's columns.
    Download d = syntheticDownload(100);
    const ChartSeries s = chartSeriesFor(d, Summary::compute(d));
    QCOMPARE(s.temperature.constData(), d.temperatures.constData());
    QCOMPARE(s.humidity.constData(), d.humidities.constData());
    // Shown in Fahrenheit, the temperatures are converted; the humidities are still shared.
    d.downloadUnit = 1;
    const ChartSeries f = chartSeriesFor(d, Summary::compute(d));
    QVERIFY(f.temperature.constData() != d.temperatures.constData());
    QCOMPARE(f.temperature.at(7), d.temperatures.at(7) * 1.8 + 32);
    QCOMPARE(f.humidity.constData(), d.humidities.constData());
}

void TestViewData::seriesLeavesOutInvalidTimesAndFollowsTheDisplayUnit()
{
    Download d = syntheticDownload(5);
    d.times[2] = Download::kInvalidTime;
    d.temperatures[0] = 25;
    d.downloadUnit = 1;
    const ChartSeries s = chartSeriesFor(d, Summary::compute(d));
    QCOMPARE(s.sampleIndex, (std::vector<int>{0, 1, 3, 4}));
    QCOMPARE(s.temperature.front(), 77.0);
    QCOMPARE(s.temperatureUnit, QStringLiteral("°F"));
    QCOMPARE(s.highTemp, 8 * 1.8 + 32);
    QCOMPARE(int(s.humidity.size()), 4);

    const Download noHumidity = syntheticDownload(5, 3);
    const ChartSeries t = chartSeriesFor(noHumidity, Summary::compute(noHumidity));
    QVERIFY(t.humidity.empty());
    QVERIFY(!t.hasHighHum && !t.hasLowHum);
}

void TestViewData::onlyEnabledAlarmsGiveThresholds()
{
    const Download d = syntheticDownload(10); // low humidity alarm off
    const Thresholds t = Thresholds::of(Summary::compute(d));
    QVERIFY(t.hasHighTemp && t.hasLowTemp && t.hasHighHum);
    QVERIFY(!t.hasLowHum);
    QVERIFY(!t.outOfRange(5, 0)); // below a disabled threshold
    QVERIFY(t.outOfRange(8.01, 50));
    QVERIFY(!t.outOfRange(8, 70)); // at a threshold is in range
}

// 2026, then 2000 after a battery change: the summary shows the time covered and where the clock
// went back, never a negative duration.
void TestViewData::summarySaysTheClockWentBack()
{
    Download d;
    d.device.interval = 60;
    d.clockOffsetSeconds = 3600; // shown on the logger's clock, UTC+01:00
    d.times = {1767225600, 1767225660, 946684800, 946684860};
    d.temperatures = {5, 5, 5, 5};
    d.humidities = {50, 50, 50, 50};
    const QString html = SummaryView::html(d, Summary::compute(d));
    QVERIFY2(html.contains(QStringLiteral("went back from 2026-01-01 01:01:00 to 2000-01-01 01:00:00 at sample 3")),
             qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("<td>2 min</td>")), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("-59")));
}

QTEST_GUILESS_MAIN(TestViewData)
#include "tst_viewdata.moc"
