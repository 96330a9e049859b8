/*
 * Computes the summary the logger reports about its stored samples. It covers the count, the first
 * and last times, the temperature and humidity extremes and means, and the mean kinetic
 * temperature. For each alarm it also counts excursions, sums the seconds spent beyond the
 * threshold and decides whether the alarm went off. Samples hold tenths of a degree while
 * thresholds are hundredths, so temperatures are multiplied by 10 before they are compared or
 * reported.
 */
#include "samplestore.h"

#include "loggerstate.h"

#include <cmath>

namespace {

// Alarm modes: single raises on one unbroken run lasting alarmTime, and accumulation raises on the
// total time beyond the threshold. Any other mode never raises.
constexpr quint8 kSingle = 1;
constexpr quint8 kAccumulation = 2;
// Activation energy over the gas constant for the mean kinetic temperature, kelvin.
constexpr double kMktFactor = 10000.0;

} // namespace

StoreSummary SampleStore::summarize(const LoggerSettings& s) const
{
    StoreSummary sum;
    // An empty store returns the default summary. markData then finds no valid peak index and
    // falls back to the present reading.
    if (m_samples.empty())
        return sum;
    const bool hum = s.measuresHumidity();
    // Each sample counts as one interval beyond a threshold: 60 s at the default 12 units.
    const quint32 step = quint32(s.intervalSeconds());
    sum.count = quint32(m_samples.size());
    sum.first = m_samples.front().time;
    sum.last = m_samples.back().time;
    sum.peakIndex = 0;
    int maxT = m_samples.front().temp, minT = maxT;
    int maxH = m_samples.front().hum, minH = maxH;
    double sumT = 0, sumH = 0, arrhenius = 0;
    bool inRun[4] = {false, false, false, false};
    quint32 run[4] = {0, 0, 0, 0};
    quint32 longestRun[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        const Sample& x = m_samples[i];
        // The strict comparison keeps the first of several equal maxima as the peak.
        if (x.temp > maxT) {
            maxT = x.temp;
            sum.peakIndex = int(i);
        }
        minT = qMin(minT, int(x.temp));
        maxH = qMax(maxH, int(x.hum));
        minH = qMin(minH, int(x.hum));
        sumT += x.temp;
        sumH += x.hum;
        arrhenius += std::exp(-kMktFactor / (x.temp / 10.0 + 273.15));
        // Tenths to hundredths: 25.3 degrees (253) becomes 2530, the scale of highTemp and
        // lowTemp.
        const int t100 = x.temp * 10;
        const bool beyond[4] = {t100 > s.highTemp, t100 < s.lowTemp, hum && x.hum > int(s.highHum),
                                hum && x.hum < int(s.lowHum)};
        for (int a = 0; a < 4; ++a) {
            if (beyond[a]) {
                // An event is counted when a run starts, and the count stops at 65535 to fit its
                // 16-bit word.
                if (!inRun[a] && sum.events[a] < 0xFFFF)
                    ++sum.events[a];
                // Three consecutive samples beyond a threshold at 60 s give runs of 60, 120 and
                // 180.
                run[a] = inRun[a] ? run[a] + step : step;
                longestRun[a] = qMax(longestRun[a], run[a]);
                sum.seconds[a] += step;
            }
            inRun[a] = beyond[a];
        }
    }
    const double n = double(m_samples.size());
    sum.maxTemp = maxT * 10;
    sum.minTemp = minT * 10;
    sum.avgTemp = int(std::lround(sumT * 10 / n));
    // Mean kinetic temperature: kMktFactor over minus the log of the mean Arrhenius term gives
    // kelvin, which is converted to Celsius hundredths.
    sum.kineticTemp = int(std::lround((kMktFactor / -std::log(arrhenius / n) - 273.15) * 100));
    // A model without humidity leaves the humidity fields at their defaults.
    if (hum) {
        sum.maxHum = maxH;
        sum.minHum = minH;
        sum.avgHum = int(std::lround(sumH / n));
    }
    for (int a = 0; a < 4; ++a) {
        if (sum.events[a] == 0)
            continue;
        // With alarmTime 300 and a 60 s interval, a single-mode alarm needs five consecutive
        // samples beyond the threshold.
        if (s.alarmMode[a] == kSingle)
            sum.raised[a] = longestRun[a] >= s.alarmTime[a];
        else if (s.alarmMode[a] == kAccumulation)
            sum.raised[a] = sum.seconds[a] >= s.alarmTime[a];
    }
    return sum;
}
