// The chart's reduction of many samples to a min/max per column.
#include <reportchart.h>

#include <QtTest>

#include <limits>

class TestReportChart : public QObject
{
    Q_OBJECT
private slots:
    void columnsKeepExtremes();
    void gapsBreakTheLine();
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

QTEST_GUILESS_MAIN(TestReportChart)
#include "tst_reportchart.moc"
