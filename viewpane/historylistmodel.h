#pragma once

#include "viewpane_global.h"

#include <historystore.h>
#include <uploadmarks.h>

#include <QHash>

#include <QAbstractTableModel>
#include <QList>

#include <limits>

// The stored downloads as rows: device, description, period, sample count, verdict, whether the
// record is still what was saved and whether it reached the central store. A file that cannot be
// read is a row too, saying why. The period is the recording's own clock: its offset is named in
// the header when every recording shares it, else in each row.
class VIEWPANE_EXPORT HistoryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColDevice = 0, ColDescription, ColPeriod, ColCount, ColVerdict, ColRecord, ColCentral, ColumnCount };

    explicit HistoryListModel(QObject* parent = nullptr);

    void setEntries(QList<HistoryEntry> entries);
    // One row in the catalog's order (replacing a row of the same file), and rows taken out by path.
    void insertEntry(const HistoryEntry& entry);
    void removePaths(const QStringList& paths);
    const HistoryEntry* entryAt(int row) const;
    // The central store's marks of the files (PendingUploads::state), read again for every row.
    void readUploadMarks();
    // "Sent", "Not yet sent" (tried, left pending), or "Not sent" for a download saved while no
    // central store was set (the column shows only while one is set, and sends those too).
    static QString uploadText(UploadMark mark);
    const QList<HistoryEntry>& entries() const { return m_entries; }

    // The words a user reads for a history error.
    static QString errorText(HistoryError error);
    // "Intact", "MODIFIED", "No fingerprint", or empty while not checked.
    static QString integrityText(const HistoryEntry& e);
    // "OK", "ALARM" or "Unknown".
    static QString verdictText(Verdict verdict);
    // A sample time of the entry's recording as its logger's clock showed it, "yyyy-MM-dd HH:mm"
    // ("?" for an invalid time), whatever this PC's zone; RecordedClock::of(entry) names the offset.
    static QString timeText(const HistoryEntry& e, qint64 utcSeconds);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void retranslate();

private:
    // The offset every readable entry's times are shown at, or kMixedOffsets.
    static constexpr int kMixedOffsets = std::numeric_limits<int>::min();
    void findSharedOffset();
    void offsetsChanged();

    QList<HistoryEntry> m_entries;
    int m_sharedOffset = kMixedOffsets;
    UploadMark uploadOf(const QString& path) const;
    mutable QHash<QString, UploadMark> m_uploads; // read as rows are shown
};
