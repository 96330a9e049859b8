#pragma once

#include "viewpane_global.h"

#include <QVector>
#include <vector>

// Minimum and maximum of any range of a sample column in a few steps, from blocks of 8, 64, 512...
// samples built once per data set. The chart asks it for one minimum and one maximum per pixel
// column of the visible range, so a million samples draw as fast as a few thousand.
// Missing values (NaN) are left out of every minimum and maximum.
class VIEWPANE_EXPORT LodPyramid
{
public:
    struct Extent {
        double min = 0;
        double max = 0;
        bool valid = false; // false when the range holds no value
    };

    LodPyramid() = default;
    // The values are kept as given: a column of a download is shared (Qt's implicit sharing), not
    // copied, as long as neither side changes it.
    explicit LodPyramid(QVector<double> values);
    explicit LodPyramid(const std::vector<double>& values);

    int size() const { return int(m_values.size()); }
    double value(int index) const { return m_values.at(index); }
    // Samples [first, last), clipped to the column.
    Extent extent(int first, int last) const;

    // What the chart draws for the keys [from, to] on a plot columns pixels wide. keys are the
    // samples' positions (seconds), ascending, one per value. Every sample when there are fewer
    // than two per column; otherwise per column its minimum and maximum, in the order that
    // keeps the line closest to the previous column. One sample beyond each end is added so the
    // line runs to the plot's edges.
    void decimate(const std::vector<double>& keys, double from, double to, int columns,
                  QVector<double>* outKeys, QVector<double>* outValues) const;

    // The same in two steps, so that columns that share their keys (temperature and humidity)
    // are found once: where each pixel column begins in keys, then its points.
    struct Columns {
        double from = 0, to = 0;
        int first = 0, last = 0;  // samples in view: [first, last)
        int start = 0, end = 0;   // with one neighbour each side
        bool raw = true;          // few enough to draw every sample
        std::vector<int> bounds;  // columns + 1 sample indices when not raw
    };
    // step: the keys' spacing when every key is keys[0] + i * step (found once with regularStep),
    // which places the columns by arithmetic instead of searching; 0 to search.
    static Columns columnsFor(const std::vector<double>& keys, double from, double to, int columns, double step = 0);
    // The spacing of keys when they are exactly evenly spaced, else 0.
    static double regularStep(const std::vector<double>& keys);
    void decimate(const std::vector<double>& keys, const Columns& columns, QVector<double>* outKeys,
                  QVector<double>* outValues) const;

private:
    static constexpr int kShift = 3; // blocks grow by 8 per level
    static constexpr int kFanout = 1 << kShift;

    void appendRaw(int first, int last, Extent* e) const;

    QVector<double> m_values;
    // m_levels[k] holds min and max of blocks of 8^(k+1) samples, interleaved.
    std::vector<std::vector<double>> m_levels;
};
