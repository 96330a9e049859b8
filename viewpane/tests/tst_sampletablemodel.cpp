/*
 * Tests SampleTableModel fed a synthetic download and the Thresholds built from its Summary:
 * values coloured by their limits, the out-of-range filter with its mapping between rows and
 * sample indices, Fahrenheit display still judged in Celsius, and the column count for a logger
 * without humidity. Each test computes the Summary first because the thresholds come from it.
 */
#include "sampletablemodel.h"
#include "testdownloads.h"

#include <QtTest>

class TestSampleTableModel : public QObject
{
    Q_OBJECT
private slots:
    void valuesAreColouredByTheirThreshold_data();
    void valuesAreColouredByTheirThreshold();
    void filterShowsOnlyOutOfRangeSamples();
    void fahrenheitDownloadShowsFahrenheit();
    void modelWithoutHumidityHasNoHumidityColumn();
};

namespace {

// Only sample 1 carries the values under test; samples 0 and 2 are held at 5 °C and 50 %RH, in
// range, so only row 1 can be coloured.
Download threeSamples(double t, double h)
{
    Download d = syntheticDownload(3);
    d.temperatures[1] = t;
    d.humidities[1] = h;
    d.temperatures[0] = d.temperatures[2] = 5;
    d.humidities[0] = d.humidities[2] = 50;
    return d;
}

} // namespace

void TestSampleTableModel::valuesAreColouredByTheirThreshold_data()
{
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("humidity");
    QTest::addColumn<QVariant>("tempColour");
    QTest::addColumn<QVariant>("humColour");
    // An empty QVariant stands for no foreground colour; values above a high limit take
    // kAboveColour and values below a low limit kBelowColour.
    const QVariant none, red = SampleTableModel::kAboveColour, blue = SampleTableModel::kBelowColour;
    QTest::newRow("in range") << 5.0 << 50.0 << none << none;
    // The limits are exclusive: 8.0 °C and 70.0 %RH equal the high limits and stay uncoloured,
    // while 8.1 and 70.1 are coloured.
    QTest::newRow("exactly at the thresholds is in range") << 8.0 << 70.0 << none << none;
    QTest::newRow("above both") << 8.1 << 70.1 << red << red;
    // Below the 2 °C low temperature limit.
    QTest::newRow("below the temperature's low") << 1.9 << 50.0 << blue << none;
    // The low humidity alarm is off: its threshold colours nothing.
    QTest::newRow("below a disabled threshold") << 5.0 << 10.0 << none << none;
}

void TestSampleTableModel::valuesAreColouredByTheirThreshold()
{
    QFETCH(double, temperature);
    QFETCH(double, humidity);
    QFETCH(QVariant, tempColour);
    QFETCH(QVariant, humColour);
    const Download d = threeSamples(temperature, humidity);
    const Summary s = Summary::compute(d);
    SampleTableModel model;
    model.setDownload(&d, Thresholds::of(s));
    QCOMPARE(model.data(model.index(1, SampleTableModel::ColTemperature), Qt::ForegroundRole), tempColour);
    QCOMPARE(model.data(model.index(1, SampleTableModel::ColHumidity), Qt::ForegroundRole), humColour);
    // Row 0 stays uncoloured, so colour is judged per sample.
    QCOMPARE(model.data(model.index(0, SampleTableModel::ColTemperature), Qt::ForegroundRole), QVariant());
}

void TestSampleTableModel::filterShowsOnlyOutOfRangeSamples()
{
    const Download d = syntheticDownload(3000);
    const Summary s = Summary::compute(d);
    SampleTableModel model;
    model.setDownload(&d, Thresholds::of(s));
    QCOMPARE(model.rowCount(), 3000);
    // Unfiltered, each row is the sample of the same index.
    QCOMPARE(model.rowOf(1000), 1000);
    model.setOutOfRangeOnly(true);
    // The temperature excursion from sample 1000 for 40 samples and the humidity above 70 %RH.
    int outside = 0;
    const Thresholds t = Thresholds::of(s);
    // Counted independently with Thresholds::outOfRange, so the filtered row count must match it
    // exactly.
    for (int i = 0; i < d.count(); ++i)
        outside += t.outOfRange(d.temperatures[i], d.humidities[i]) ? 1 : 0;
    QCOMPARE(model.rowCount(), outside);
    // Outside the excursion the temperature stays within 2.5 to 7.5 °C and the humidity within 35
    // to 65 %RH, so the 40 excursion samples set the floor.
    QVERIFY(outside >= 40);
    QVERIFY(model.rowOf(1000) >= 0);
    // sampleAt inverts rowOf for a shown row.
    QCOMPARE(model.sampleAt(model.rowOf(1010)), 1010);
    // A sample the filter hides has no row, given as -1.
    QCOMPARE(model.rowOf(5), -1); // in range: hidden
    // The number column counts from 1, so index 1010 shows 1011 on whatever row it lands.
    QCOMPARE(model.data(model.index(model.rowOf(1010), SampleTableModel::ColNumber)).toInt(), 1011);
    model.setOutOfRangeOnly(false);
    QCOMPARE(model.rowCount(), 3000);
}

void TestSampleTableModel::fahrenheitDownloadShowsFahrenheit()
{
    Download d = threeSamples(25, 50);
    // A downloadUnit of 1 shows Fahrenheit: 25 °C becomes 25 × 1.8 + 32 = 77.0.
    d.downloadUnit = 1;
    const Summary s = Summary::compute(d);
    SampleTableModel model;
    model.setDownload(&d, Thresholds::of(s));
    QCOMPARE(model.data(model.index(1, SampleTableModel::ColTemperature)).toString(), QStringLiteral("77.0"));
    QVERIFY(model.headerData(SampleTableModel::ColTemperature, Qt::Horizontal).toString().contains(QStringLiteral("°F")));
    // Still judged in Celsius against the 8 °C threshold.
    QCOMPARE(model.data(model.index(1, SampleTableModel::ColTemperature), Qt::ForegroundRole),
             QVariant(SampleTableModel::kAboveColour));
}

void TestSampleTableModel::modelWithoutHumidityHasNoHumidityColumn()
{
    const Download d = syntheticDownload(10, 3);
    const Summary s = Summary::compute(d);
    SampleTableModel model;
    model.setDownload(&d, Thresholds::of(s));
    // Model 3 records no humidity, so the humidity column is dropped and three remain.
    QCOMPARE(model.columnCount(), 3);
}

QTEST_GUILESS_MAIN(TestSampleTableModel)
#include "tst_sampletablemodel.moc"
