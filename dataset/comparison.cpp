/*
 * Opens history files into compared downloads, each with its summary, then gives them all one
 * display unit. The remaining methods answer the chart and table: whether units, alarm limits or
 * clock offsets differ from the first item's, and how far a sample moves on the shared axis. The
 * first item is the reference throughout. Call open() or shareUnit() before unitsDiffer(), since
 * recordedUnit is set only there.
 */
#include "comparison.h"

#include "historystore.h"

#include <QDir>

bool Comparison::open(const QStringList& paths, QString* error)
{
    items.clear();
    for (const QString& path : paths) {
        HistoryOpenResult opened = HistoryStore::open(path);
        if (!opened.ok) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), opened.errorText);
            // A failed file leaves no partial comparison behind.
            items.clear();
            return false;
        }
        ComparedDownload item;
        item.path = path;
        // The summary is computed before the download is moved out on the next line.
        item.summary = Summary::compute(opened.download);
        item.download = std::move(opened.download);
        items.append(std::move(item));
    }
    shareUnit();
    return true;
}

void Comparison::shareUnit()
{
    // Temperatures are held in Celsius; a download's unit only says how they are shown, so
    // giving every item the same one converts the lot. Any unit but Celsius is Fahrenheit.
    for (ComparedDownload& item : items)
        item.recordedUnit = item.download.downloadUnit == 0 ? 0 : 1;
    // An empty comparison falls back to Celsius.
    unit = items.isEmpty() ? 0 : items.first().recordedUnit;
    for (ComparedDownload& item : items)
        item.download.downloadUnit = unit;
}

bool Comparison::unitsDiffer() const
{
    for (const ComparedDownload& item : items)
        if (item.recordedUnit != unit)
            return true;
    return false;
}

qint64 Comparison::axisOffset(const Download& download, CompareAlignment alignment)
{
    if (alignment == CompareAlignment::RealTime)
        return 0;
    const qint64 first = download.firstTime();
    // A download with no valid time is not shifted, so it stays at real time.
    return first == Download::kInvalidTime ? 0 : first;
}

bool Comparison::limitsDiffer() const
{
    // Each item is compared with the first, so fewer than two items never differ.
    for (int i = 1; i < items.size(); ++i) {
        for (int k = 0; k < kAlarmKindCount; ++k) {
            const AlarmStats& a = items.at(0).summary.alarms[k];
            const AlarmStats& b = items.at(i).summary.alarms[k];
            // A disabled alarm's threshold is ignored: two disabled limits match whatever their
            // values.
            if (a.enabled != b.enabled || (a.enabled && a.threshold != b.threshold))
                return true;
        }
    }
    return false;
}

RecordedClock Comparison::axisClock() const
{
    return items.isEmpty() ? RecordedClock() : RecordedClock::of(items.first().download);
}

bool Comparison::clocksDiffer() const
{
    for (const ComparedDownload& item : items)
        if (item.download.recordedOffset() != axisClock().offset())
            return true;
    return false;
}
