/*
 * Serves the stored downloads to a table view, one row per HistoryEntry kept in
 * HistoryStore::listsBefore order, with files that cannot be read shown as grey rows giving their
 * error. Two derived states sit beside the list. m_sharedOffset is recomputed by findSharedOffset
 * after every change to the entries and decides whether the Period header or each Period cell
 * names the clock offset. m_uploads caches each file's upload mark; uploadOf fills it lazily as
 * cells are painted, and setEntries and readUploadMarks empty it. The list changes only through
 * setEntries, insertEntry and removePaths, which wrap each change in the matching reset, insert or
 * remove notifications before offsetsChanged tells views about the Period column.
 */
#include "historylistmodel.h"

#include <algorithm>

#include <loglink.h>
#include <recordedclock.h>
#include <reportcontent.h>

#include <QColor>
#include <QTextDocument>

QString HistoryListModel::timeText(const HistoryEntry& e, qint64 utcSeconds)
{
    // "yyyy-MM-dd HH:mm" of the recording's clock.
    const QByteArray text = RecordedClock::of(e).plainText(utcSeconds);
    // left(16) keeps the "yyyy-MM-dd HH:mm" prefix, which is 16 characters, and drops whatever
    // follows it; an empty text shows as "?".
    return text.isEmpty() ? QStringLiteral("?") : QString::fromLatin1(text.left(16));
}

QString HistoryListModel::verdictText(Verdict verdict)
{
    return ReportContent::verdictWord(verdict);
}

HistoryListModel::HistoryListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void HistoryListModel::setEntries(QList<HistoryEntry> entries)
{
    // The cached upload marks belong to the old rows, so they are cleared inside the reset. The
    // shared offset is recomputed before endResetModel, so the views' first reads of the header
    // already see it.
    beginResetModel();
    m_entries = std::move(entries);
    m_uploads.clear();
    findSharedOffset();
    endResetModel();
}

void HistoryListModel::findSharedOffset()
{
    // Only readable entries count: the first sets the offset, and the first later one that differs
    // makes it kMixedOffsets and ends the scan. For example, offsets 3600, 3600, 7200 turn mixed
    // at the third. With no readable entry the result stays kMixedOffsets and the header shows
    // plain "Period".
    m_sharedOffset = kMixedOffsets;
    bool first = true;
    for (const HistoryEntry& e : m_entries) {
        if (!e.readable)
            continue;
        if (first)
            m_sharedOffset = e.recordedOffset();
        else if (e.recordedOffset() != m_sharedOffset)
            m_sharedOffset = kMixedOffsets;
        first = false;
        if (m_sharedOffset == kMixedOffsets)
            break;
    }
}

void HistoryListModel::offsetsChanged()
{
    // Views are told only when the shared offset really changes. Then the Period header and every
    // Period cell change together, because a cell adds its offset in parentheses exactly when the
    // header does not show one.
    const int before = m_sharedOffset;
    findSharedOffset();
    if (m_sharedOffset == before)
        return;
    emit headerDataChanged(Qt::Horizontal, ColPeriod, ColPeriod);
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, ColPeriod), index(m_entries.size() - 1, ColPeriod));
}

void HistoryListModel::readUploadMarks()
{
    // Emptying the cache is enough to re-read the marks: after this dataChanged, uploadOf asks
    // PendingUploads again for each Central store cell the view repaints.
    m_uploads.clear();
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, ColCentral), index(m_entries.size() - 1, ColCentral));
}

QString HistoryListModel::uploadText(UploadMark mark)
{
    switch (mark) {
    case UploadMark::Sent:
        return tr("Sent");
    case UploadMark::Pending:
        return tr("Not yet sent");
    case UploadMark::None:
        // Saved while no central store was set; the next sync sends it.
        return tr("Not sent");
    }
    // Reached only for a value outside the enum.
    return QString();
}

void HistoryListModel::insertEntry(const HistoryEntry& entry)
{
    // A file that is already listed has its row replaced. The old row goes first, so the position
    // below is found among the other rows and its stale upload mark is not reused.
    removePaths({entry.filePath});
    m_uploads.remove(entry.filePath);
    // upper_bound needs m_entries sorted by HistoryStore::listsBefore, and it places the entry
    // after any rows that compare equal to it.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry, &HistoryStore::listsBefore);
    const int row = int(at - m_entries.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(row, entry);
    endInsertRows();
    // removePaths has already run offsetsChanged for the removal; this call covers the new entry's
    // offset.
    offsetsChanged();
}

void HistoryListModel::removePaths(const QStringList& paths)
{
    // Walking from the last row down keeps the indices of rows not yet visited valid while
    // removeAt shifts later rows up. Each matching row gets its own notification; paths that are
    // not listed change nothing.
    for (int row = m_entries.size() - 1; row >= 0; --row) {
        if (!paths.contains(m_entries[row].filePath))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.removeAt(row);
        endRemoveRows();
    }
    offsetsChanged();
}

// Looked for when a row is shown, not for every file of a long list.
UploadMark HistoryListModel::uploadOf(const QString& path) const
{
    // This is a const lookup that fills the mutable cache on a miss. The first paint of a row
    // reads PendingUploads::state once, and later paints reuse that mark until the cache is
    // cleared.
    auto it = m_uploads.constFind(path);
    if (it == m_uploads.constEnd())
        it = m_uploads.insert(path, PendingUploads::state(path));
    return *it;
}

const HistoryEntry* HistoryListModel::entryAt(int row) const
{
    // Any row outside the list, including the -1 of an invalid index, gives nullptr.
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

QString HistoryListModel::errorText(HistoryError error)
{
    switch (error) {
    case HistoryError::None:
        return QString();
    case HistoryError::NoSamples:
        return tr("The download holds no samples.");
    case HistoryError::FolderUnusable:
        return tr("The history folder cannot be used. Check that it exists and that you may write to it.");
    case HistoryError::WriteFailed:
        return tr("The file could not be written. Check the free space on the disk.");
    case HistoryError::NotFound:
        return tr("The file no longer exists.");
    case HistoryError::NotAFile:
        return tr("This is not a regular file.");
    case HistoryError::NotHistoryFile:
        return tr("This file is not a stored download.");
    case HistoryError::Damaged:
        return tr("The file is damaged and cannot be read.");
    case HistoryError::NewerVersion:
        return tr("The file was stored by a newer version of this program. Update the program to open it.");
    case HistoryError::RemoveFailed:
        return tr("The file could not be deleted.");
    case HistoryError::AuditFailed:
        return tr("The audit trail of the history folder cannot be written, so nothing was changed. Check that "
                  "you may write to the folder and that the disk has free space.");
    case HistoryError::DriverMissing:
        // %1 appears twice and both take the Qt major version, so under Qt 6 the package name
        // reads libqt6sql6-sqlite.
        return tr("The SQLite database driver of Qt is not installed, so stored downloads can be neither read nor "
                  "saved. Install the package libqt%1sql%1-sqlite.")
            .arg(QT_VERSION_MAJOR);
    }
    return QString();
}

QString HistoryListModel::integrityText(const HistoryEntry& e)
{
    // An entry whose integrity was never checked, or whose check came out Unreadable, shows an
    // empty cell rather than a state.
    if (!e.integrityChecked)
        return QString();
    switch (e.integrity) {
    case IntegrityState::Intact:
        return tr("Intact");
    case IntegrityState::Modified:
        return tr("MODIFIED");
    case IntegrityState::NoFingerprint:
        return tr("No fingerprint");
    case IntegrityState::Unreadable:
        break;
    }
    return QString();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int HistoryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    // entryAt's range check also turns an invalid index into an empty QVariant for every role.
    const HistoryEntry* e = entryAt(index.row());
    if (!e)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // An unreadable file has no device data: its file name stands in the Device column, its
        // error in the Period column, and the other columns stay empty.
        if (!e->readable) {
            switch (index.column()) {
            case ColDevice:
                return e->fileName;
            case ColDescription:
                return tr("Unreadable");
            case ColPeriod:
                return errorText(e->error);
            default:
                return QString();
            }
        }
        switch (index.column()) {
        case ColDevice: {
            // Loglink::modelToStr takes the model as an unsigned char; when it returns empty, the
            // raw model number is shown instead. The ID is padded to three digits, so ID 7 reads
            // 007.
            const QString model = Loglink::modelToStr(uchar(e->model));
            return tr("%1  ID %2  SN %3")
                .arg(model.isEmpty() ? QString::number(e->model) : model)
                .arg(e->deviceId, 3, 10, QLatin1Char('0'))
                .arg(e->serialNumber);
        }
        case ColDescription:
            return e->description;
        case ColPeriod:
            // The header names the offset the recordings share; recordings of loggers set to
            // different zones side by side each name their own.
            if (m_sharedOffset != kMixedOffsets)
                return tr("%1 to %2").arg(timeText(*e, e->firstTime), timeText(*e, e->lastTime));
            return tr("%1 to %2 (%3)")
                .arg(timeText(*e, e->firstTime), timeText(*e, e->lastTime), RecordedClock::of(*e).offsetText());
        case ColCount:
            return e->count;
        case ColVerdict:
            return verdictText(e->verdict);
        case ColRecord:
            return integrityText(*e);
        case ColCentral:
            return uploadText(uploadOf(e->filePath));
        }
    } else if (role == Qt::ForegroundRole) {
        // Colours are checked in order. Grey for an unreadable row wins over all others. An alarm
        // reddens only the Verdict cell. A modified record reddens every cell, including the
        // Central store cell. An upload that is not Sent turns only that cell amber.
        if (!e->readable)
            return QColor(0x80, 0x80, 0x80);
        if (index.column() == ColVerdict && e->verdict == Verdict::Alarm)
            return QColor(0xc8, 0x10, 0x10);
        if (e->integrityChecked && e->integrity == IntegrityState::Modified)
            return QColor(0xc8, 0x10, 0x10);
        if (index.column() == ColCentral && uploadOf(e->filePath) != UploadMark::Sent)
            return QColor(0xa0, 0x60, 0x00);
    } else if (role == Qt::ToolTipRole) {
        // A tool tip that looks like markup is read as markup: a file name is no markup.
        return Qt::convertFromPlainText(e->readable ? e->filePath
                                                    : QStringLiteral("%1\n%2").arg(e->filePath, errorText(e->error)));
    } else if (role == Qt::TextAlignmentRole && index.column() == ColCount) {
        // Only the Samples column is right-aligned, so the counts line up by their last digit.
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than DisplayRole keep the base class's behaviour.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColDevice: return tr("Device");
    case ColDescription: return tr("Description");
    case ColPeriod:
        // The header carries the offset only while every readable entry shares it.
        return m_sharedOffset == kMixedOffsets ? tr("Period") : tr("Period (%1)").arg(RecordedClock::offsetText(m_sharedOffset));
    case ColCount: return tr("Samples");
    case ColVerdict: return tr("Verdict");
    case ColRecord: return tr("Record");
    case ColCentral: return tr("Central store");
    }
    return {};
}

void HistoryListModel::retranslate()
{
    // tr runs on every data and headerData read, so announcing every header and cell as changed
    // makes views fetch the texts again in the new language.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 0), index(m_entries.size() - 1, ColumnCount - 1));
}
