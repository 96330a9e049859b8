/*
 * Presents one download's samples as a flat Qt table whose rows map to sample indices either one
 * to one or, while filtered, through m_rows, a sorted list of out-of-range sample indices. That
 * list is rebuilt inside a model reset whenever the download, thresholds or filter change. data()
 * turns each row into its sample index with sampleAt, then answers the display, colour, tooltip
 * and alignment roles from the download and thresholds. Unreadable values stay as rows, shown as
 * "no reading" in grey. The download is only pointed to, never copied or owned.
 */
#include "sampletablemodel.h"

#include <recordedclock.h>

#include <download.h>

#include <QColor>
#include <QFont>

#include <algorithm>
#include <cmath>

const QColor SampleTableModel::kAboveColour(0xc8, 0x10, 0x10);
const QColor SampleTableModel::kBelowColour(0x10, 0x40, 0xd0);

SampleTableModel::SampleTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SampleTableModel::setDownload(const Download* download, const Thresholds& thresholds)
{
    // The reset brackets the change so attached views drop their cached rows before m_download and
    // m_rows are replaced.
    beginResetModel();
    m_download = download;
    m_thresholds = thresholds;
    rebuildRows();
    endResetModel();
}

void SampleTableModel::setOutOfRangeOnly(bool on)
{
    // Skipping an unchanged flag avoids a reset, which would clear the views' selection and scroll
    // state for nothing.
    if (on == m_filtered)
        return;
    beginResetModel();
    m_filtered = on;
    rebuildRows();
    endResetModel();
}

void SampleTableModel::rebuildRows()
{
    m_rows.clear();
    // Unfiltered rows map straight to samples, so m_rows stays empty then, as it does with no
    // download.
    if (!m_filtered || !m_download)
        return;
    const bool hum = m_download->hasHumidity();
    // Indices are appended in ascending order, so m_rows is sorted, which the binary search in
    // rowOf relies on.
    for (int i = 0; i < m_download->count(); ++i) {
        // NaN stands for "no humidity" when the logger has none or the humidity array is shorter
        // than the sample count.
        const double h = hum && i < m_download->humidities.size() ? m_download->humidities[i] : std::nan("");
        if (m_thresholds.outOfRange(m_download->temperatures[i], h))
            m_rows.append(i);
    }
}

int SampleTableModel::sampleAt(int row) const
{
    // A filtered row outside m_rows gives -1; an unfiltered row is returned unchecked, and data()
    // checks it against the count.
    return m_filtered ? (row >= 0 && row < m_rows.size() ? m_rows[row] : -1) : row;
}

int SampleTableModel::rowOf(int sample) const
{
    if (!m_download || sample < 0 || sample >= m_download->count())
        return -1;
    if (!m_filtered)
        return sample;
    // For example, with m_rows {3, 7, 12}, sample 7 gives row 1, while sample 8 lands on 12, which
    // does not match, so it gives -1.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), sample);
    return it != m_rows.end() && *it == sample ? int(it - m_rows.begin()) : -1;
}

int SampleTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_download)
        return 0;
    return m_filtered ? m_rows.size() : m_download->count();
}

int SampleTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Without a download the humidity column is kept, giving 4; a download without humidity drops
    // the last column, ColHumidity.
    return m_download && !m_download->hasHumidity() ? 3 : 4;
}

QVariant SampleTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_download || !index.isValid())
        return {};
    const int i = sampleAt(index.row());
    if (i < 0 || i >= m_download->count())
        return {};
    const quint8 unit = m_download->downloadUnit;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case ColNumber:
            // Sample numbers shown to the user start at 1.
            return i + 1;
        case ColTime: {
            // An empty text means the recorded clock could not render this time.
            const QByteArray t = RecordedClock::of(*m_download).plainText(m_download->times.at(i));
            return t.isEmpty() ? tr("invalid time") : QString::fromLatin1(t);
        }
        case ColTemperature:
            // Temperatures are stored in Celsius and converted to the download's unit; humidity is
            // shown as stored.
            return valueText(celsiusToUnit(m_download->temperatures[i], unit));
        case ColHumidity:
            return i < m_download->humidities.size() ? valueText(m_download->humidities[i]) : QString();
        }
        break;
    case Qt::ForegroundRole: {
        RangeState s = RangeState::InRange;
        // An out-of-range colour takes precedence over the grey no-reading colour; the number and
        // time columns stay InRange.
        if (index.column() == ColTemperature)
            s = m_thresholds.temperatureState(m_download->temperatures[i]);
        else if (index.column() == ColHumidity && i < m_download->humidities.size())
            s = m_thresholds.humidityState(m_download->humidities[i]);
        if (s == RangeState::Above)
            return kAboveColour;
        if (s == RangeState::Below)
            return kBelowColour;
        if (noReading(index.column(), i))
            return QColor(0x80, 0x80, 0x80);
        // Falls through to an empty variant, so the view's default colour applies.
        break;
    }
    case Qt::ToolTipRole:
        if (index.column() == ColTemperature || index.column() == ColHumidity) {
            // A humidity index beyond the array counts as in range.
            const RangeState s = index.column() == ColTemperature
                ? m_thresholds.temperatureState(m_download->temperatures[i])
                : (i < m_download->humidities.size() ? m_thresholds.humidityState(m_download->humidities[i])
                                                      : RangeState::InRange);
            if (s == RangeState::Above)
                return tr("Above the high alarm threshold");
            if (s == RangeState::Below)
                return tr("Below the low alarm threshold");
            if (noReading(index.column(), i))
                return tr("The logger's file holds no readable value here; it counts in no figure");
        }
        break;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        break;
    }
    return {};
}

// A row whose value could not be read is kept, marked, and counts in no figure.
QString SampleTableModel::valueText(double value)
{
    // One decimal, so 21.04 gives "21.0"; NaN or infinity gives "no reading".
    return std::isfinite(value) ? QString::number(value, 'f', 1) : tr("no reading");
}

bool SampleTableModel::noReading(int column, int i) const
{
    if (column == ColTemperature)
        return !std::isfinite(m_download->temperatures[i]);
    if (column == ColHumidity)
        return i < m_download->humidities.size() && !std::isfinite(m_download->humidities[i]);
    return false;
}

QVariant SampleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Unit 0 is Celsius and anything else Fahrenheit, as the temperature header shows.
    const quint8 unit = m_download ? m_download->downloadUnit : 0;
    switch (section) {
    case ColNumber:
        return tr("No.");
    case ColTime:
        return m_download ? tr("Time (%1)").arg(RecordedClock::of(*m_download).offsetText()) : tr("Time");
    case ColTemperature:
        return tr("Temperature (%1)").arg(unit == 0 ? QStringLiteral("°C") : QStringLiteral("°F"));
    case ColHumidity:
        return tr("Humidity (%RH)");
    }
    return {};
}

void SampleTableModel::retranslate()
{
    // The rowCount check avoids building index(-1, ...) when the table is empty.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
