#pragma once

#include "logsim_global.h"

#include <QtGlobal>

#include <vector>

struct LoggerSettings;

// One stored sample: naive seconds, tenths of a degree Celsius, tenths of %RH.
struct Sample
{
    qint64 time = 0;
    qint16 temp = 0;
    qint16 hum = 0;
};

// What the store-information and alarm-information replies report about the stored samples.
struct LOGSIM_EXPORT StoreSummary
{
    quint32 count = 0;
    qint64 first = -1, last = -1;          // naive seconds; -1 with no samples
    int maxTemp = 0, minTemp = 0, avgTemp = 0, kineticTemp = 0; // 1/100 degree Celsius
    int maxHum = 0, minHum = 0, avgHum = 0;                     // 1/10 %RH
    int peakIndex = -1;                    // the sample with the highest temperature: the mark
    // Per alarm (high temperature, low temperature, high humidity, low humidity):
    quint16 events[4] = {0, 0, 0, 0};      // runs of samples beyond the threshold
    quint32 seconds[4] = {0, 0, 0, 0};     // time beyond the threshold, one interval per sample
    bool raised[4] = {false, false, false, false}; // the alarm went off under its mode and time
};

// The logger's record store. Samples are kept compactly in memory so that the sample file can
// be written again whenever the volume comes back or the display unit changes.
class LOGSIM_EXPORT SampleStore
{
public:
    void append(const Sample& s) { m_samples.push_back(s); }
    void reserve(std::size_t n) { m_samples.reserve(n); }
    void clear() { m_samples.clear(); }
    int size() const { return int(m_samples.size()); }
    const Sample& at(int i) const { return m_samples[std::size_t(i)]; }
    const std::vector<Sample>& samples() const { return m_samples; }

    StoreSummary summarize(const LoggerSettings& settings) const;

private:
    std::vector<Sample> m_samples;
};
