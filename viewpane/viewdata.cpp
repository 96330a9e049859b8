/*
 * Turns a download and its summary into chart-ready data and threshold checks. Thresholds::of
 * reads each alarm limit from the summary, and the state methods compare readings against those
 * limits. chartSeriesFor builds a RecordedClock from the download and converts UTC sample times to
 * wall-clock seconds with it. It then orders valid samples by that time and fills keys,
 * temperatures in the download's unit, humidity, alarm limits and marks. It reuses the download's
 * own columns when no reordering or unit conversion is needed.
 */
#include "viewdata.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

Thresholds Thresholds::of(const Summary& summary)
{
    Thresholds t;
    // A limit counts only when its alarm both applies and is enabled. The threshold value is
    // copied either way.
    auto take = [&summary](AlarmKind kind, bool* has, double* value) {
        const AlarmStats& a = summary.alarm(kind);
        *has = a.applies && a.enabled;
        *value = a.threshold;
    };
    take(AlarmKind::HighTemperature, &t.hasHighTemp, &t.highTemp);
    take(AlarmKind::LowTemperature, &t.hasLowTemp, &t.lowTemp);
    take(AlarmKind::HighHumidity, &t.hasHighHum, &t.highHum);
    take(AlarmKind::LowHumidity, &t.hasLowHum, &t.lowHum);
    return t;
}

RangeState Thresholds::temperatureState(double celsius) const
{
    // Comparisons are strict, so a reading equal to a limit is InRange. High is tested first: with
    // high 5 and low 10, a reading of 7 is Above.
    if (hasHighTemp && celsius > highTemp)
        return RangeState::Above;
    if (hasLowTemp && celsius < lowTemp)
        return RangeState::Below;
    return RangeState::InRange;
}

RangeState Thresholds::humidityState(double humidity) const
{
    if (hasHighHum && humidity > highHum)
        return RangeState::Above;
    if (hasLowHum && humidity < lowHum)
        return RangeState::Below;
    return RangeState::InRange;
}

bool Thresholds::outOfRange(double celsius, double humidity) const
{
    return temperatureState(celsius) != RangeState::InRange || humidityState(humidity) != RangeState::InRange;
}

QVector<qint64> wallClockSeconds(const QVector<qint64>& utcTimes, const RecordedClock& clock)
{
    QVector<qint64> out(utcTimes.size());
    for (int i = 0; i < utcTimes.size(); ++i) {
        const qint64 t = utcTimes[i];
        // Invalid times pass through unchanged so callers can still match and skip them by index.
        out[i] = t == Download::kInvalidTime ? t : clock.wallSeconds(t);
    }
    return out;
}

ChartSeries chartSeriesFor(const Download& download, const Summary& summary)
{
    ChartSeries s;
    const quint8 unit = download.downloadUnit;
    // Only unit 0 gives a °C label; any other value is labelled °F.
    s.temperatureUnit = unit == 0 ? QStringLiteral("°C") : QStringLiteral("°F");
    const RecordedClock clock = RecordedClock::of(download);
    s.timeZone = clock.offsetText();
    // Wall-clock seconds computed where they are needed: a column of them would be another 8 bytes a
    // sample held while the chart is made.
    const QVector<qint64>& times = download.times;
    auto wallAt = [&times, &clock](int i) { return clock.wallSeconds(times[i]); };

    std::vector<int> order;
    order.reserve(size_t(times.size()));
    for (int i = 0; i < times.size(); ++i)
        if (times[i] != Download::kInvalidTime)
            order.push_back(i);
    // Recorded in order, unless the clock was set back or the wall clock repeated an hour.
    auto earlier = [&wallAt](int a, int b) { return wallAt(a) < wallAt(b); };
    // The is_sorted check skips sorting in the usual case. stable_sort keeps samples with equal
    // wall times, such as a repeated hour, in recording order.
    if (!std::is_sorted(order.begin(), order.end(), earlier))
        std::stable_sort(order.begin(), order.end(), earlier);

    // Humidity is used only when its column matches the sample count. Otherwise no humidity series
    // is built and both humidity limits are turned off below.
    const bool hum = download.hasHumidity() && download.humidities.size() == download.count();
    // Every sample in its own place: the values are the download's columns, shared.
    const bool inPlace = int(order.size()) == download.count()
        && (order.empty() || order.back() == int(order.size()) - 1)
        && std::is_sorted(order.begin(), order.end());
    s.keys.reserve(order.size());
    for (int i : order)
        s.keys.push_back(double(wallAt(i)));
    // The column is shared only for Celsius, because any other unit needs converting. inPlace
    // means every sample is valid and the order is 0..n-1, e.g. count 3 with order {0,1,2}.
    if (inPlace && unit == 0) {
        s.temperature = download.temperatures;
    } else {
        s.temperature.reserve(int(order.size()));
        for (int i : order)
            s.temperature.append(celsiusToUnit(download.temperatures[i], unit));
    }
    if (hum && inPlace) {
        s.humidity = download.humidities;
    } else if (hum) {
        s.humidity.reserve(int(order.size()));
        for (int i : order)
            s.humidity.append(download.humidities[i]);
    }
    // Maps each chart point back to its index in the download's columns.
    s.sampleIndex = std::move(order);

    const Thresholds t = Thresholds::of(summary);
    s.hasHighTemp = t.hasHighTemp;
    s.hasLowTemp = t.hasLowTemp;
    // Limits are converted to the display unit even when their alarm is off.
    s.highTemp = celsiusToUnit(t.highTemp, unit);
    s.lowTemp = celsiusToUnit(t.lowTemp, unit);
    s.hasHighHum = hum && t.hasHighHum;
    s.hasLowHum = hum && t.hasLowHum;
    s.highHum = t.highHum;
    s.lowHum = t.lowHum;

    const QVector<qint64> markUtc = [&download] {
        QVector<qint64> v;
        for (const DownloadMark& m : download.marks)
            v.append(m.time);
        return v;
    }();
    const QVector<qint64> markWall = wallClockSeconds(markUtc, clock);
    // Marks whose time is invalid are dropped, so s.marks can be shorter than download.marks.
    for (int i = 0; i < download.marks.size(); ++i) {
        if (markWall[i] == Download::kInvalidTime)
            continue;
        s.marks.append({double(markWall[i]), celsiusToUnit(download.marks[i].temperature, unit),
                        download.marks[i].humidity});
    }
    return s;
}
