#pragma once

#include "viewpane_global.h"

#include <QString>
#include <QVector>
#include <vector>

// What the chart shows, in the display unit. Keys are wall-clock times as the logger recorded
// them, in seconds counted as if they were UTC, so the axis shows them unchanged whatever the
// zone of this PC; samples without a valid time are left out.
struct VIEWPANE_EXPORT ChartSeries
{
    std::vector<double> keys;        // ascending
    std::vector<int> sampleIndex;    // the sample (table row) of each key
    // One value per key; empty humidity when the logger measures none. When the keys are the
    // samples in their own order (the usual case) and the unit is Celsius, these share the
    // download's own columns instead of copying them.
    QVector<double> temperature;
    QVector<double> humidity;
    QString temperatureUnit;         // "°C" or "°F"
    QString timeZone;                // the keys' clock, "UTC+08:00" (the recording's logger's)
    bool hasHighTemp = false, hasLowTemp = false, hasHighHum = false, hasLowHum = false;
    double highTemp = 0, lowTemp = 0, highHum = 0, lowHum = 0;

    struct Mark {
        double key = 0;
        double temperature = 0;
        double humidity = 0;
    };
    QVector<Mark> marks;
};
