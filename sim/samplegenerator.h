#pragma once

#include "logsim_global.h"
#include "samplestore.h"

#include <random>

// Makes believable readings: a daily temperature curve (coolest before dawn, warmest in the
// afternoon) with noise and a slow drift, now and then an excursion well beyond the usual
// thresholds (a door left open, a heater), and humidity moving against the temperature.
class LOGSIM_EXPORT SampleGenerator
{
public:
    explicit SampleGenerator(quint32 seed = 1);

    // Chance per sample that an excursion starts (0 for none).
    void setExcursionChance(double chance) { m_excursionChance = chance; }

    // The reading at a naive time. Successive calls should go forward in time.
    // tempAdjust/humAdjust in tenths are added as the logger's calibration; withHumidity false
    // gives humidity 0.
    Sample next(qint64 time, qint8 tempAdjust, qint8 humAdjust, bool withHumidity);

private:
    std::mt19937 m_rng;
    std::normal_distribution<double> m_noise{0.0, 1.0};
    std::uniform_real_distribution<double> m_uniform{0.0, 1.0};
    double m_drift = 0;            // degrees, a slow random walk
    double m_excursionChance = 0.004;
    int m_excursionLeft = 0;       // samples until the excursion is over
    int m_excursionLength = 0;
    double m_excursionPeak = 0;    // degrees added at the top of the excursion
};
