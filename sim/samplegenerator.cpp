#include "samplegenerator.h"

#include <cmath>

namespace {

constexpr double kMeanTemp = 21.0;     // degrees Celsius
constexpr double kDailySwing = 3.5;    // amplitude of the daily curve
constexpr double kWarmestHour = 15.0;
constexpr double kMeanHum = 55.0;      // %RH at the mean temperature
constexpr double kHumPerDegree = -2.5; // humidity falls as the air warms
constexpr double kPi = 3.14159265358979323846;

} // namespace

SampleGenerator::SampleGenerator(quint32 seed) : m_rng(seed)
{
}

Sample SampleGenerator::next(qint64 time, qint8 tempAdjust, qint8 humAdjust, bool withHumidity)
{
    const double secOfDay = double(((time % 86400) + 86400) % 86400);
    const double phase = 2 * kPi * (secOfDay / 86400.0 - kWarmestHour / 24.0 + 0.25);
    m_drift = qBound(-2.0, m_drift * 0.995 + 0.05 * m_noise(m_rng), 2.0);
    double temp = kMeanTemp + kDailySwing * std::sin(phase) + m_drift + 0.15 * m_noise(m_rng);

    if (m_excursionLeft == 0 && m_excursionChance > 0 && m_uniform(m_rng) < m_excursionChance) {
        m_excursionLength = m_excursionLeft = 4 + int(m_uniform(m_rng) * 12);
        // Mostly too warm, sometimes too cold; large enough to cross the usual thresholds.
        m_excursionPeak = m_uniform(m_rng) < 0.7 ? 12 + 6 * m_uniform(m_rng) : -(14 + 6 * m_uniform(m_rng));
    }
    if (m_excursionLeft > 0) {
        // A quick rise, a plateau and a slower return.
        const double done = double(m_excursionLength - m_excursionLeft) / m_excursionLength;
        const double shape = done < 0.2 ? done / 0.2 : (done < 0.6 ? 1.0 : (1.0 - done) / 0.4 + 0.1);
        temp += m_excursionPeak * qMin(shape, 1.0);
        --m_excursionLeft;
    }

    double hum = kMeanHum + kHumPerDegree * (temp - kMeanTemp) + 0.8 * m_noise(m_rng);
    Sample s;
    s.time = time;
    s.temp = qint16(qBound(-400, int(std::lround(temp * 10)) + tempAdjust, 850));
    if (withHumidity)
        s.hum = qint16(qBound(0, int(std::lround(hum * 10)) + humAdjust, 1000));
    return s;
}
