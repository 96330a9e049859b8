/*
 * Keeps the upload state of each history file as empty marker files beside it, so the presence of
 * a marker is the whole state. The per-file calls build marker paths by appending a suffix and
 * then create or delete those markers, and state() reads them back. pending() and unsent() each
 * work from a single folder listing. They delete markers whose history file is gone and return
 * history paths oldest first.
 */
#include "uploadmarks.h"

#include "historystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Both suffixes are appended to the full history path, so chopping a suffix's length off a
// marker's path gives back its history file.
constexpr const char* kPendingSuffix = ".unsent";
constexpr const char* kSentSuffix = ".sent";

// Opening for writing creates the marker, or truncates an existing one, and the file closes when
// marker leaves scope. Only the marker's existence is used. Returns false when the file cannot be
// opened for writing.
bool touch(const QString& path)
{
    QFile marker(path);
    return marker.open(QIODevice::WriteOnly);
}

// Markers whose history file is gone (deleted, replaced by a longer download).
void removeOrphans(const QString& folder, const char* suffix)
{
    const QFileInfoList markers =
        QDir(folder).entryInfoList({QLatin1Char('*') + QLatin1String(suffix)}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& marker : markers) {
        // For example, "<folder>/d.x.sent" chopped by five characters gives "<folder>/d.x". The
        // marker is deleted when that path is not a regular file.
        const QString file = marker.absoluteFilePath().chopped(int(qstrlen(suffix)));
        if (!QFileInfo(file).isFile())
            QFile::remove(marker.absoluteFilePath());
    }
}

} // namespace

namespace PendingUploads {

QString markerOf(const QString& historyFile)
{
    return historyFile + QLatin1String(kPendingSuffix);
}

QString sentMarkerOf(const QString& historyFile)
{
    return historyFile + QLatin1String(kSentSuffix);
}

bool mark(const QString& historyFile)
{
    // Dropping an older sent marker means a later clear() leaves the file with no marker at all,
    // rather than one that reads as Sent.
    QFile::remove(sentMarkerOf(historyFile));
    return touch(markerOf(historyFile));
}

void markSent(const QString& historyFile)
{
    // The sent marker first: a crash in between leaves both, which reads as sent and is sent
    // again harmlessly by the next sync.
    touch(sentMarkerOf(historyFile));
    QFile::remove(markerOf(historyFile));
}

void clear(const QString& historyFile)
{
    // Any sent marker stays, so a file that was sent before reads as Sent again after this.
    QFile::remove(markerOf(historyFile));
}

void forget(const QString& historyFile)
{
    QFile::remove(markerOf(historyFile));
    QFile::remove(sentMarkerOf(historyFile));
}

UploadMark state(const QString& historyFile)
{
    // The pending check comes first, so a file carrying both markers gives Pending here.
    if (QFileInfo::exists(markerOf(historyFile)))
        return UploadMark::Pending;
    if (QFileInfo::exists(sentMarkerOf(historyFile)))
        return UploadMark::Sent;
    return UploadMark::None;
}

QStringList pending(const QString& folder)
{
    // Orphan sent markers are swept here. Orphan pending markers are deleted in the loop below.
    removeOrphans(folder, kSentSuffix);
    QStringList files;
    // Sorted by each marker's own modification time, oldest first, so the order follows when each
    // file was last marked.
    const QFileInfoList markers = QDir(folder).entryInfoList({QLatin1Char('*') + QLatin1String(kPendingSuffix)},
                                                             QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo& marker : markers) {
        const QString file = marker.absoluteFilePath().chopped(int(qstrlen(kPendingSuffix)));
        if (QFileInfo(file).isFile())
            files.append(file);
        else
            QFile::remove(marker.absoluteFilePath());
    }
    return files;
}

QStringList unsent(const QString& folder)
{
    const QDir dir(folder);
    // Oldest first: a file's own time, a pending one's marker's (when it was last tried).
    const QFileInfoList all = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    // Names from the one listing, so every existence check below is a set lookup rather than a
    // file-system call.
    QSet<QString> names;
    for (const QFileInfo& info : all)
        names.insert(info.fileName());
    const QString historySuffix = QLatin1Char('.') + HistoryStore::suffix();
    QStringList waiting;
    QStringList unmarked;
    for (const QFileInfo& info : all) {
        const QString name = info.fileName();
        // A marker whose history name is not in the listing is deleted. A pending marker adds its
        // history file to waiting, in marker-time order.
        for (const char* suffix : {kPendingSuffix, kSentSuffix}) {
            if (!name.endsWith(QLatin1String(suffix)))
                continue;
            const QString file = name.chopped(int(qstrlen(suffix)));
            if (!names.contains(file))
                QFile::remove(info.absoluteFilePath());
            else if (suffix == kPendingSuffix)
                waiting.append(dir.absoluteFilePath(file));
        }
        // A history file with neither marker was saved while no central store was set. For
        // example, a.x, a.x.unsent and b.x, with x as the history suffix, give waiting [a.x] and
        // unmarked [b.x].
        if (name.endsWith(historySuffix) && !names.contains(name + QLatin1String(kPendingSuffix))
            && !names.contains(name + QLatin1String(kSentSuffix)))
            unmarked.append(info.absoluteFilePath());
    }
    // Every pending file comes before every unmarked one, whatever their times.
    return waiting + unmarked;
}

} // namespace PendingUploads
