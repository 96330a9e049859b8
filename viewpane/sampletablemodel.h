#pragma once

#include "viewdata.h"
#include "viewpane_global.h"

#include <QAbstractTableModel>
#include <QVector>

class Download;

// The samples of one download as table rows: number, time, temperature in the display unit and,
// for loggers that measure it, humidity. Values above a high threshold are red, below a low one
// blue. With the out-of-range filter on, only samples beyond a threshold are rows.
class VIEWPANE_EXPORT SampleTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNumber = 0, ColTime, ColTemperature, ColHumidity };
    static const QColor kAboveColour;
    static const QColor kBelowColour;

    explicit SampleTableModel(QObject* parent = nullptr);

    // download must outlive the model or be replaced before it goes.
    void setDownload(const Download* download, const Thresholds& thresholds);
    void setOutOfRangeOnly(bool on);
    bool outOfRangeOnly() const { return m_filtered; }

    int sampleAt(int row) const;   // the sample shown in a row
    int rowOf(int sample) const;   // the row of a sample, -1 when the filter hides it

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Texts change with the language.
    void retranslate();

private:
    void rebuildRows();
    static QString valueText(double value);
    bool noReading(int column, int i) const;

    const Download* m_download = nullptr;
    Thresholds m_thresholds;
    bool m_filtered = false;
    QVector<int> m_rows; // samples shown while filtered
};
