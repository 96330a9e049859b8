#pragma once

#include "dataset_global.h"

#include "download.h"
#include "recordedclock.h"
#include "summary.h"

#include <QList>
#include <QString>

// How the downloads of a comparison share one time axis.
enum class CompareAlignment : quint8 {
    RealTime,   // every sample at its instant: loggers that travelled together line up
    SinceStart, // every recording from its own first sample: one fridge month against month
};

// One download taking part in a comparison, opened from the History.
struct DATASET_EXPORT ComparedDownload
{
    QString path;
    Download download;   // its downloadUnit is the comparison's unit (see Comparison::unit)
    Summary summary;
    quint8 recordedUnit = 0; // the unit the logger displayed at this download: 0 Celsius, 1 Fahrenheit
};

// The downloads compared, in the order given.
struct DATASET_EXPORT Comparison
{
    QList<ComparedDownload> items;
    // One chart, one table, one unit: the first download's (the one the user put first is the
    // reference the others are read against). Every item shows its temperatures in it.
    quint8 unit = 0;

    // Opens every file; on the first that cannot be read, false with the file and the reason
    // (English, for logs and the command line) in error.
    bool open(const QStringList& paths, QString* error);
    // Sets the items' unit to the first one's; open() does it. For a comparison built by hand.
    void shareUnit();
    // Some downloads were recorded in another unit than the comparison shows.
    bool unitsDiffer() const;

    // Seconds to take from a sample's UTC time to place it on the shared axis: 0 for real time,
    // the recording's first valid time for time since start.
    static qint64 axisOffset(const Download& download, CompareAlignment alignment);
    // Whether the downloads' enabled alarm limits differ (then each one's are drawn).
    bool limitsDiffer() const;
    // The clock the real-time axis is read in: the first download's, as its samples are shown.
    // Every download's samples stand at their instants on it, so loggers set to different zones
    // still line up; each download's own times (its table column) stay in its own clock.
    RecordedClock axisClock() const;
    // Some downloads were recorded at another offset than the axis shows.
    bool clocksDiffer() const;
};
