/*
 * Answers min/max queries over a series of samples quickly enough to redraw a long chart at any
 * zoom. The constructor builds levels of per-block minima and maxima, each level grouping kFanout
 * blocks of the one below. extent combines whole blocks at the highest level that fits with raw
 * samples at the ragged ends. columnsFor splits a visible key range into pixel columns by sample
 * index, and decimate turns each column into at most its minimum and maximum point, or passes the
 * samples through when there are too few to thin. Missing samples are NaN and never appear in any
 * result.
 */
#include "lodpyramid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

LodPyramid::LodPyramid(const std::vector<double>& values)
    : LodPyramid(QVector<double>(values.begin(), values.end()))
{
}

LodPyramid::LodPyramid(QVector<double> values)
    : m_values(std::move(values))
{
    // Level 0 from the samples, every further level from the one below; an empty block (all
    // values missing) holds +inf/-inf so that it never wins a comparison.
    const std::vector<double>* below = nullptr;
    const double* const raw = m_values.constData();
    size_t count = size_t(m_values.size());
    // Each level stores its blocks as interleaved pairs: entry 2b is block b's minimum and 2b+1
    // its maximum. The loop stops once a level has one block, so the top level holds the extremes
    // of all samples; a series of zero or one sample gets no levels.
    while (count > 1) {
        // Rounding up gives a short last block its own min/max pair too.
        const size_t blocks = (count + kFanout - 1) / kFanout;
        std::vector<double> level(blocks * 2);
        for (size_t b = 0; b < blocks; ++b) {
            double lo = kInf, hi = -kInf;
            const size_t end = std::min(count, (b + 1) * kFanout);
            for (size_t i = b * kFanout; i < end; ++i) {
                if (below) {
                    lo = std::min(lo, (*below)[2 * i]);
                    hi = std::max(hi, (*below)[2 * i + 1]);
                } else if (!std::isnan(raw[i])) {
                    lo = std::min(lo, raw[i]);
                    hi = std::max(hi, raw[i]);
                }
            }
            level[2 * b] = lo;
            level[2 * b + 1] = hi;
        }
        m_levels.push_back(std::move(level));
        // below is taken only after push_back, because adding a level can move the vectors already
        // in m_levels and an address taken earlier would no longer point at the level.
        below = &m_levels.back();
        count = blocks;
    }
}

void LodPyramid::appendRaw(int first, int last, Extent* e) const
{
    // A missing value (NaN) loses every comparison, so it never becomes the minimum or maximum;
    // without a branch the loop runs on the vector unit.
    double lo = e->min, hi = e->max;
    const double* v = m_values.data();
    for (int i = first; i < last; ++i) {
        lo = v[i] < lo ? v[i] : lo;
        hi = v[i] > hi ? v[i] : hi;
    }
    e->min = lo;
    e->max = hi;
}

LodPyramid::Extent LodPyramid::extent(int first, int last) const
{
    // The range is half-open and clamped to the samples; an empty or reversed range returns a
    // default Extent.
    first = std::max(first, 0);
    last = std::min(last, size());
    if (first >= last)
        return Extent();
    Extent e;
    e.min = kInf;
    e.max = -kInf;

    // Climb while a whole block of the next level fits: the ragged ends are taken at the level
    // below, so at most 2 x 7 entries are read per level.
    auto addUnits = [&](int level, int a, int b) { // samples [a, b), aligned to the level
        if (level < 0)
            return appendRaw(a, b, &e);
        const double* l = m_levels[size_t(level)].data();
        // A block of level L spans 1 << (kShift * (L + 1)) samples, and the climb has already
        // rounded a and b to that size, so the divisions are exact. The constructor's grouping by
        // kFanout must match this span.
        const qint64 unit = qint64(1) << (kShift * (level + 1));
        double lo = e.min, hi = e.max;
        for (qint64 i = a / unit; i < b / unit; ++i) {
            lo = l[2 * i] < lo ? l[2 * i] : lo;
            hi = l[2 * i + 1] > hi ? l[2 * i + 1] : hi;
        }
        e.min = lo;
        e.max = hi;
    };
    // Taking kShift as 1 for illustration, the range [3, 13) reads samples 3 and 12 raw. No block
    // of 2 lies outside [4, 12), and no block of 8 fits inside it, so the last step reads the two
    // level-1 blocks covering 4 to 7 and 8 to 11.
    int a = first, b = last, level = -1;
    while (level + 1 < int(m_levels.size())) {
        const qint64 next = qint64(1) << (kShift * (level + 2));
        // a2 rounds a up and b2 rounds b down to the next level's block size. When they meet or
        // cross, no whole block of that level lies inside and the climb stops.
        const int a2 = int((a + next - 1) / next * next);
        const int b2 = int(b / next * next);
        if (a2 >= b2)
            break;
        addUnits(level, a, a2);
        addUnits(level, b2, b);
        a = a2;
        b = b2;
        ++level;
    }
    addUnits(level, a, b);
    // If every sample in range was NaN, min stays +inf above max at -inf, so the extent is marked
    // invalid and both are set to 0.
    e.valid = e.min <= e.max;
    if (!e.valid)
        e.min = e.max = 0;
    return e;
}

double LodPyramid::regularStep(const std::vector<double>& keys)
{
    // Returns the spacing only when every key equals keys[0] + i * step exactly: keys 0, 60, 120
    // give 60, while 0, 60, 121 give 0. Fewer than two keys, or a first step that is not positive
    // (NaN included), also give 0.
    if (keys.size() < 2)
        return 0;
    const double step = keys[1] - keys[0];
    if (!(step > 0))
        return 0;
    for (size_t i = 2; i < keys.size(); ++i)
        if (keys[i] != keys[0] + double(i) * step)
            return 0;
    return step;
}

LodPyramid::Columns LodPyramid::columnsFor(const std::vector<double>& keys, double from, double to, int columns,
                                           double step)
{
    Columns c;
    c.from = from;
    c.to = to;
    const int n = int(keys.size());
    if (n == 0 || columns <= 0 || !(to > from))
        return c;
    const auto kb = keys.begin();
    // keys must be ascending. first is the first key at or after from, and last is one past the
    // last key at or before to. start and end reach one sample further on each side, so the line
    // runs on to the edges of the view.
    c.first = int(std::lower_bound(kb, kb + n, from) - kb);
    c.last = int(std::upper_bound(kb, kb + n, to) - kb);
    c.start = std::max(0, c.first - 1);
    c.end = std::min(n, c.last + 1);
    // Decimation yields up to two points per column, so when at most 2 * columns samples are in
    // view they are drawn as they are.
    c.raw = c.last - c.first <= 2 * columns;
    if (c.raw)
        return c;
    // bounds has columns + 1 entries, and column col owns samples [bounds[col], bounds[col + 1]),
    // whose keys lie in [from + col * width, from + (col + 1) * width). The last column ends at
    // last, so a key equal to to is kept.
    c.bounds.resize(size_t(columns) + 1);
    c.bounds[0] = c.first;
    const double width = (to - from) / columns;
    int idx = c.first;
    for (int col = 0; col < columns; ++col) {
        // Columns hold about the same number of samples: look near the previous boundary first.
        int j;
        if (col == columns - 1) {
            j = c.last;
        } else if (step > 0) {
            // The first key at or after the edge, computed, then checked against the keys.
            const double edge = from + (col + 1) * width;
            // Take from 0, to 100, 4 columns and keys 0, 10, 20 and so on with step 10. The first
            // edge is 25, and ceil(2.5) gives index 3. keys[2] = 20 is below the edge and keys[3]
            // = 30 is not, so the boundary stays at 3. The two loops below correct any rounding in
            // the estimate.
            j = int(std::clamp(std::ceil((edge - keys[0]) / step), double(idx), double(c.last)));
            while (j > idx && keys[size_t(j) - 1] >= edge)
                --j;
            while (j < c.last && keys[size_t(j)] < edge)
                ++j;
        } else {
            const double edge = from + (col + 1) * width;
            // Without a regular step, the search gallops from the previous boundary, doubling the
            // stride while keys stay below the edge, then binary-searches the last stride. The
            // cost grows with the log of one column's samples, not of all keys.
            int hi = idx, step = 1;
            while (hi < c.last && keys[size_t(hi)] < edge) {
                idx = hi;
                hi = std::min(c.last, hi + step);
                step *= 2;
            }
            j = int(std::lower_bound(kb + idx, kb + hi, edge) - kb);
        }
        c.bounds[size_t(col) + 1] = j;
        idx = j;
    }
    return c;
}

void LodPyramid::decimate(const std::vector<double>& keys, double from, double to, int columns,
                          QVector<double>* outKeys, QVector<double>* outValues) const
{
    decimate(keys, columnsFor(keys, from, to, columns), outKeys, outValues);
}

void LodPyramid::decimate(const std::vector<double>& keys, const Columns& c, QVector<double>* outKeys,
                          QVector<double>* outValues) const
{
    outKeys->clear();
    outValues->clear();
    // Columns whose end lies beyond the shorter of the keys and values give empty output instead
    // of indexing past them.
    const int n = std::min(int(keys.size()), size());
    if (n == 0 || c.end > n || c.start >= c.end)
        return;
    auto push = [&](double k, double v) {
        // A missing sample leaves no point, so a gap in the data stays a gap.
        if (std::isnan(v))
            return;
        outKeys->append(k);
        outValues->append(v);
    };
    if (c.raw) {
        outKeys->reserve(c.end - c.start);
        outValues->reserve(c.end - c.start);
        for (int i = c.start; i < c.end; ++i)
            push(keys[size_t(i)], m_values.at(i));
        return;
    }

    const int columns = int(c.bounds.size()) - 1;
    outKeys->reserve(2 * columns + 2);
    outValues->reserve(2 * columns + 2);
    // The sample just before the view is drawn at its own key ahead of the columns, so the line
    // enters from the left edge; the sample after the view closes it on the right.
    if (c.start < c.first)
        push(keys[size_t(c.start)], m_values.at(c.start));
    const double width = (c.to - c.from) / columns;
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (int col = 0; col < columns; ++col) {
        const int a = c.bounds[size_t(col)], b = c.bounds[size_t(col) + 1];
        if (b <= a)
            continue;
        const Extent e = extent(a, b);
        if (!e.valid)
            continue;
        // Both points of a column sit at its centre key.
        const double k = c.from + (col + 0.5) * width;
        // The extreme nearer the previous column's last point comes first, so the line does not
        // cross the column twice. After a last point of 5, a column with min 2 and max 9 pushes 2
        // and then 9, because 3 is not more than 4.
        const bool minFirst = std::isnan(previous) || std::abs(previous - e.min) <= std::abs(previous - e.max);
        push(k, minFirst ? e.min : e.max);
        // A flat column gives one point.
        if (e.max != e.min)
            push(k, minFirst ? e.max : e.min);
        previous = minFirst ? e.max : e.min;
    }
    if (c.end > c.last)
        push(keys[size_t(c.end - 1)], m_values.at(c.end - 1));
}
