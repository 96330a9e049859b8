/*
 * Checks LodPyramid, which answers minimum and maximum queries over a column of doubles with NaN
 * as a missing value, against a plain scan. extent is compared with bruteExtent on thousands of
 * random index ranges, plus the whole column and a range past both ends, for sizes around the
 * block size the rows name. decimate is checked screen column by screen column for keeping each
 * column's extremes, with columns placed by a key search or by the keys' regular step. regularStep
 * is checked on even, uneven, repeated and single keys. Seeded generators make every run see the
 * same data.
 */
#include "lodpyramid.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Scans v over [first, last) clamped to the vector, skipping NaN; for {NaN, 3, 1} over 0..3 it
// gives min 1, max 3, valid. With no value at all it gives min = max = 0 and valid false, which
// LodPyramid must match field by field.
LodPyramid::Extent bruteExtent(const std::vector<double>& v, int first, int last)
{
    LodPyramid::Extent e;
    // Starting from +inf and -inf lets the first valid value set both bounds.
    e.min = std::numeric_limits<double>::infinity();
    e.max = -e.min;
    for (int i = std::max(first, 0); i < std::min(last, int(v.size())); ++i) {
        if (std::isnan(v[size_t(i)]))
            continue;
        e.min = std::min(e.min, v[size_t(i)]);
        e.max = std::max(e.max, v[size_t(i)]);
        e.valid = true;
    }
    if (!e.valid)
        e.min = e.max = 0;
    return e;
}

// A noisy series with a run of missing values and single spikes, as a worst case for blocks.
std::vector<double> series(int n, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = std::round((20 + 5 * std::sin(i / 50.0) + rng.bounded(1.0)) * 10) / 10;
    // A run of up to 100 NaN from n/3, cut at the end; for n = 7 it covers indices 2 to 6.
    for (int i = n / 3; i < n / 3 + 100 && i < n; ++i)
        v[size_t(i)] = kNaN;
    // Spikes only for n > 10; written after the NaN run, so a spike landing in it replaces a
    // missing value, as for n = 577 where index 288 lies in the run 192..291.
    if (n > 10) {
        v[size_t(n / 2)] = 99.9;
        v[size_t(n / 7)] = -40.0;
    }
    return v;
}

} // namespace

class TestLodPyramid : public QObject
{
    Q_OBJECT
private slots:
    void extentIsExactForAnyRange_data();
    void extentIsExactForAnyRange();
    void allMissingRangeIsInvalid();
    void decimateKeepsEveryColumnsExtremes_data();
    void decimateKeepsEveryColumnsExtremes();
    void decimateFewSamplesGivesEverySample();
    void unevenKeysHaveNoStep();
};

void TestLodPyramid::extentIsExactForAnyRange_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("less than a block") << 7;
    QTest::newRow("exactly one block") << 8;
    QTest::newRow("two levels and a ragged end") << 577;
    QTest::newRow("several levels") << 40000;
}

void TestLodPyramid::extentIsExactForAnyRange()
{
    QFETCH(int, n);
    // Seed n + 1 gives each size its own data, repeatable between runs.
    const std::vector<double> v = series(n, quint32(n) + 1);
    const LodPyramid p(v);
    QCOMPARE(p.size(), n);
    QRandomGenerator rng(7);
    for (int k = 0; k < 3000; ++k) {
        // bounded(n + 1) yields 0..n, so empty ranges and the end index n both occur; with n = 0
        // both ends are 0.
        int a = n ? int(rng.bounded(n + 1)) : 0;
        int b = n ? int(rng.bounded(n + 1)) : 0;
        if (a > b)
            std::swap(a, b);
        if (k == 0) { // the whole column, and a range past both ends
            a = 0;
            b = n;
        } else if (k == 1) {
            a = -5;
            b = n + 5;
        }
        const LodPyramid::Extent got = p.extent(a, b);
        const LodPyramid::Extent want = bruteExtent(v, a, b);
        // Exact equality is expected because the minimum and maximum are stored values picked, not
        // computed.
        QVERIFY2(got.valid == want.valid && got.min == want.min && got.max == want.max,
                 qPrintable(QStringLiteral("range %1..%2").arg(a).arg(b)));
    }
}

void TestLodPyramid::allMissingRangeIsInvalid()
{
    const LodPyramid p(std::vector<double>(100, kNaN));
    QVERIFY(!p.extent(0, 100).valid);
    // An empty range gives an invalid extent even where the data would be missing anyway.
    QVERIFY(!p.extent(10, 10).valid);
}

void TestLodPyramid::decimateKeepsEveryColumnsExtremes_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("byStep"); // columns placed by the keys' even spacing instead of a search
    // Keys are 0, 10, 20, ... for 100000 samples.
    for (bool byStep : {false, true}) {
        const char* how = byStep ? ", by step" : ", searched";
        // Keys end at 999990, so this row spans exactly the data.
        QTest::newRow(qPrintable(QStringLiteral("everything%1").arg(how))) << 0.0 << 999990.0 << 1000 << byStep;
        QTest::newRow(qPrintable(QStringLiteral("zoomed in, odd width%1").arg(how))) << 123456.0 << 456789.0 << 777 << byStep;
        QTest::newRow(qPrintable(QStringLiteral("range past both ends%1").arg(how))) << -5000.0 << 1200000.0 << 640 << byStep;
    }
}

void TestLodPyramid::decimateKeepsEveryColumnsExtremes()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, columns);
    QFETCH(bool, byStep);
    const int n = 100000;
    const std::vector<double> v = series(n, 3);
    std::vector<double> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = i * 10.0;
    const LodPyramid p(v);
    QVector<double> ks, vs;
    // A step of 0 selects the searched placement the row's byStep column names.
    const double step = byStep ? LodPyramid::regularStep(keys) : 0;
    QCOMPARE(LodPyramid::regularStep(keys), 10.0);
    p.decimate(keys, LodPyramid::columnsFor(keys, from, to, columns, step), &ks, &vs);
    // The bound allows two points per column and two more.
    QVERIFY(ks.size() <= 2 * columns + 2);
    QVERIFY(std::is_sorted(ks.begin(), ks.end()));

    // Recompute every column by hand and find its extremes among the points at its centre.
    const double width = (to - from) / columns;
    int checked = 0;
    int a = 0;
    while (a < n && keys[size_t(a)] < from)
        ++a;
    for (int c = 0; c < columns; ++c) {
        int b = a;
        // Every column but the last is half-open; the last also takes a key equal to `to`.
        while (b < n && (c == columns - 1 ? keys[size_t(b)] <= to : keys[size_t(b)] < from + (c + 1) * width))
            ++b;
        const LodPyramid::Extent want = bruteExtent(v, a, b);
        a = b;
        // Points of a column sit at its centre key, so they are matched by exact equality there.
        const double centre = from + (c + 0.5) * width;
        QVector<double> here;
        for (int i = 0; i < ks.size(); ++i)
            if (ks[i] == centre)
                here.append(vs[i]);
        // A column with no samples, or only NaN, must get no points.
        if (!want.valid) {
            QVERIFY(here.isEmpty());
            continue;
        }
        QVERIFY2(!here.isEmpty(), qPrintable(QStringLiteral("column %1 missing").arg(c)));
        QCOMPARE(*std::min_element(here.begin(), here.end()), want.min);
        QCOMPARE(*std::max_element(here.begin(), here.end()), want.max);
        ++checked;
    }
    // Requires most columns to have been checked, so a run where nearly all columns are empty
    // cannot pass.
    QVERIFY(checked > columns / 2);
}

void TestLodPyramid::decimateFewSamplesGivesEverySample()
{
    const std::vector<double> v{1, kNaN, 3, 4, 5, 6};
    const std::vector<double> keys{0, 1, 2, 3, 4, 5};
    const LodPyramid p(v);
    QVector<double> ks, vs;
    // Visible 2..3 with one neighbour each side; the missing value is left out.
    p.decimate(keys, 2, 3, 100, &ks, &vs);
    QCOMPARE(ks, (QVector<double>{2, 3, 4}));
    QCOMPARE(vs, (QVector<double>{3, 4, 5}));
    // The whole range leaves no neighbour to add, and the NaN at key 1 is still skipped.
    p.decimate(keys, 0, 5, 100, &ks, &vs);
    QCOMPARE(vs, (QVector<double>{1, 3, 4, 5, 6}));
}

void TestLodPyramid::unevenKeysHaveNoStep()
{
    QCOMPARE(LodPyramid::regularStep({0, 10, 20, 30}), 10.0);
    // Every gap must be equal: a last gap of 11 gives 0, as do repeated keys and a single key.
    QCOMPARE(LodPyramid::regularStep({0, 10, 20, 31}), 0.0);
    QCOMPARE(LodPyramid::regularStep({5, 5, 5}), 0.0);
    QCOMPARE(LodPyramid::regularStep({5}), 0.0);
}

QTEST_GUILESS_MAIN(TestLodPyramid)
#include "tst_lodpyramid.moc"
