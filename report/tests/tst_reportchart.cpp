// The chart's reduction of many samples to a min/max per column.
#include <reportchart.h>

#include <QtTest>

#include <cmath>
#include <limits>

class TestReportChart : public QObject
{
    Q_OBJECT
private slots:
    void columnsKeepExtremes();
    void gapsBreakTheLine();
    void clockSetBackYearsStaysOnTheChart();
    void scaleHasRoundSteps_data();
    void scaleHasRoundSteps();
};

void TestReportChart::columnsKeepExtremes()
{
    // 1000 samples a second apart into 10 columns: 100 each, a spike hidden in column 3.
    QVector<qint64> times;
    QVector<double> values;
    for (int i = 0; i < 1000; ++i) {
        times << 1000 + i;
        values << (i == 345 ? 99.0 : i == 346 ? -5.0 : double(i % 100) / 10);
    }
    const QVector<ChartColumn> cols = minMaxColumns(times, values, 1000, 1999, 10, 60);
    QCOMPARE(cols.size(), 10);
    for (int c = 0; c < 10; ++c) {
        QVERIFY(!cols.at(c).empty);
        QVERIFY(!cols.at(c).gapBefore || c == 0);
        QCOMPARE(cols.at(c).first, 0.0);
        QCOMPARE(cols.at(c).last, 9.9);
    }
    QCOMPARE(cols.at(3).maximum, 99.0);
    QCOMPARE(cols.at(3).minimum, -5.0);
    QCOMPARE(cols.at(4).maximum, 9.9);
}

void TestReportChart::gapsBreakTheLine()
{
    const qint64 invalid = std::numeric_limits<qint64>::min();
    // A minute apart, then two hours missing, then an invalid time, then a value that is no number.
    const QVector<qint64> times{0, 60, 120, 7320, 7380, invalid, 7500, 7560, 7620};
    const QVector<double> values{1, 2, 3, 4, 5, 6, 7, std::nan(""), 9};
    const QVector<ChartColumn> cols = minMaxColumns(times, values, 0, 7620, 127, 180);
    int gaps = 0;
    for (const ChartColumn& c : cols)
        gaps += !c.empty && c.gapBefore ? 1 : 0;
    QCOMPARE(gaps, 3);
    QVERIFY(cols.at(1).gapBefore == false && !cols.at(1).empty);
}

// A battery change set the clock from 2026 back to 2000 within one recording.
void TestReportChart::clockSetBackYearsStaysOnTheChart()
{
    const qint64 y2026 = 1767225600, y2000 = 946684800;
    const QVector<qint64> times{y2026, y2026 + 60, y2000, y2000 + 60};
    const QVector<double> values{1, 2, 3, 4};
    const ChartSpan span = chartTimeSpan(times);
    QCOMPARE(span.from, y2000);
    QCOMPARE(span.to, y2026 + 60);
    const QVector<ChartColumn> cols = minMaxColumns(times, values, span.from, span.to, 100, 180);
    QCOMPARE(cols.first().minimum, 3.0);
    QCOMPARE(cols.last().maximum, 2.0);
    // Samples far before the range (as the first and last sample's times gave it) land in its
    // first column, without an overflow.
    const QVector<ChartColumn> narrow = minMaxColumns(times, values, y2026, y2026 + 1, 100, 180);
    QCOMPARE(narrow.first().maximum, 4.0);
}

// The value axes (the comparison report's too) step by round numbers that cover the values.
void TestReportChart::scaleHasRoundSteps_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::newRow("a cold room and a warm one") << -1.4 << 44.6 << 10.0 << 0;
    QTest::newRow("a tenth of a degree apart") << 4.95 << 5.05 << 0.02 << 2;
    QTest::newRow("one value") << 5.0 << 5.0 << 0.5 << 1;
}

void TestReportChart::scaleHasRoundSteps()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, step);
    QFETCH(int, decimals);
    const ChartScale scale = chartScale(lo, hi, 5);
    QCOMPARE(scale.step, step);
    QCOMPARE(scale.decimals, decimals);
    QVERIFY(scale.lo <= lo && scale.hi >= hi);
    QVERIFY(std::abs(std::remainder(scale.lo, step)) < 1e-9 && std::abs(std::remainder(scale.hi, step)) < 1e-9);
}

QTEST_GUILESS_MAIN(TestReportChart)
#include "tst_reportchart.moc"
