#pragma once

#include "dataset_global.h"

#include <QString>
#include <QStringList>

// Whether a download of the History has reached the central store, kept as marker files beside
// it: "<history file>.unsent" while it waits, "<history file>.sent" once stored. A file with
// neither was saved while no central store was set: it is sent once one is (unsent()).
enum class UploadMark : quint8 {
    None = 0,
    Pending,
    Sent,
};

namespace PendingUploads {
DATASET_EXPORT QString markerOf(const QString& historyFile);
DATASET_EXPORT QString sentMarkerOf(const QString& historyFile);
// Marks a download "not yet sent"; false when the marker cannot be written.
DATASET_EXPORT bool mark(const QString& historyFile);
// The download reached the central store: its pending marker goes, a sent one stays.
DATASET_EXPORT void markSent(const QString& historyFile);
// Removes the pending marker only.
DATASET_EXPORT void clear(const QString& historyFile);
// Removes both markers (a history file that was replaced or deleted).
DATASET_EXPORT void forget(const QString& historyFile);
DATASET_EXPORT UploadMark state(const QString& historyFile);
// The history files of the folder with a pending marker, oldest first; markers whose file is
// gone are removed, sent ones too.
DATASET_EXPORT QStringList pending(const QString& folder);
// The history files of the folder that have not reached the central store: those with a pending
// marker, oldest first, then those with no marker at all (saved while no central store was set),
// oldest first. Found from the folder's listing alone, no file is opened, so a History of thousands
// of sent downloads costs one listing; markers whose file is gone are removed.
DATASET_EXPORT QStringList unsent(const QString& folder);
} // namespace PendingUploads
