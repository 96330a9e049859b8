#pragma once

#include "dataset_global.h"

#include "historystore.h"

#include <QList>
#include <QString>

// A small SQLite file in the History folder that remembers what the catalog shows of every history
// file under the file's name, size, times and identity, so a catalog reads only the files that
// changed. The files stay the truth: an entry whose file changed is read again, one whose file is
// gone is dropped, an index that cannot be read is made afresh, and one that cannot be written
// (another process is writing it, a folder without write permission) is left alone this time.
class DATASET_EXPORT HistoryIndex
{
public:
    static QString fileName() { return QStringLiteral(".logdesk-index"); }

    // Every history file of the folder (unsorted), from the index where the file is unchanged,
    // each with its integrity state (found when the file was last read in full).
    static QList<HistoryEntry> entries(const QString& folder);
    // The same, restricted to the files of one serial number. Every file is still checked for
    // changes, so a file copied in by hand or replaced behind the index's back is found. justSaved
    // names a file this process has just written with this fingerprint: if the file carries it,
    // it counts as intact without its samples being read again.
    static QList<HistoryEntry> entriesOf(const QString& folder, const QString& serialNumber,
                                         const QString& justSaved = QString(), const QString& fingerprint = QString());
};
