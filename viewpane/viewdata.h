#pragma once

#include "chartseries.h"
#include "viewpane_global.h"

#include <download.h>
#include <recordedclock.h>
#include <summary.h>

// Where a sample lies against the enabled alarms' thresholds.
enum class RangeState : quint8 {
    InRange = 0,
    Above = 1, // above a high threshold (temperature or humidity)
    Below = 2, // below a low threshold
};

// The thresholds of the download's enabled alarms, in degrees Celsius and %RH.
struct VIEWPANE_EXPORT Thresholds
{
    bool hasHighTemp = false, hasLowTemp = false, hasHighHum = false, hasLowHum = false;
    double highTemp = 0, lowTemp = 0, highHum = 0, lowHum = 0;

    static Thresholds of(const Summary& summary);
    RangeState temperatureState(double celsius) const;
    RangeState humidityState(double humidity) const;
    bool outOfRange(double celsius, double humidity) const;
};

// Wall-clock seconds of each sample as the recording's logger showed it (the instant plus its fixed
// offset), counted as if UTC; kInvalidTime stays invalid. This PC's zone plays no part.
VIEWPANE_EXPORT QVector<qint64> wallClockSeconds(const QVector<qint64>& utcTimes, const RecordedClock& clock);

// The chart's series for a download: samples with a valid time ordered by time, values in the
// display unit, thresholds of the enabled alarms, the marks.
VIEWPANE_EXPORT ChartSeries chartSeriesFor(const Download& download, const Summary& summary);
