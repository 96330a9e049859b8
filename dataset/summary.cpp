#include "summary.h"

#include <cmath>

namespace {

// dH/R of the mean kinetic temperature: 83.144 kJ/mol over 8.3144 J/(mol*K), in kelvin.
constexpr double kActivationOverGas = 83144.0 / 8.3144;
constexpr double kZeroCelsius = 273.15;

QuantityStats quantityStats(const QVector<double>& values, const QVector<qint64>& times)
{
    QuantityStats s;
    double sum = 0;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values.at(i);
        if (!std::isfinite(v))
            continue;
        if (s.count == 0 || v < s.minimum) {
            s.minimum = v;
            s.minimumIndex = i;
        }
        if (s.count == 0 || v > s.maximum) {
            s.maximum = v;
            s.maximumIndex = i;
        }
        sum += v;
        ++s.count;
    }
    if (s.count > 0) {
        s.average = sum / s.count;
        s.minimumTime = times.value(s.minimumIndex, Download::kInvalidTime);
        s.maximumTime = times.value(s.maximumIndex, Download::kInvalidTime);
    }
    return s;
}

// Mean kinetic temperature, summed in kelvin in double precision.
bool meanKinetic(const QVector<double>& celsius, double* result)
{
    if (celsius.isEmpty())
        return false;
    double sum = 0;
    for (double c : celsius) {
        const double kelvin = c + kZeroCelsius;
        if (!std::isfinite(kelvin) || kelvin <= 0)
            return false;
        sum += std::exp(-kActivationOverGas / kelvin);
    }
    const double mean = sum / celsius.size();
    if (!(mean > 0))
        return false; // every sample so cold that exp() underflowed
    *result = kActivationOverGas / -std::log(mean) - kZeroCelsius;
    return std::isfinite(*result);
}

AlarmStats alarmStats(AlarmKind kind, const Download& d, int interval)
{
    AlarmStats a;
    a.kind = kind;
    const DeviceParam& p = d.device;
    const bool high = kind == AlarmKind::HighTemperature || kind == AlarmKind::HighHumidity;
    const bool humidity = kind == AlarmKind::HighHumidity || kind == AlarmKind::LowHumidity;
    switch (kind) {
    case AlarmKind::HighTemperature:
        a.mode = p.htAlarmMode; a.delaySeconds = p.htAlarmTime; a.threshold = p.highTemp;
        break;
    case AlarmKind::LowTemperature:
        a.mode = p.ltAlarmMode; a.delaySeconds = p.ltAlarmTime; a.threshold = p.lowTemp;
        break;
    case AlarmKind::HighHumidity:
        a.mode = p.hhAlarmMode; a.delaySeconds = p.hhAlarmTime; a.threshold = p.highHum;
        break;
    case AlarmKind::LowHumidity:
        a.mode = p.lhAlarmMode; a.delaySeconds = p.lhAlarmTime; a.threshold = p.lowHum;
        break;
    }
    a.applies = !humidity || d.hasHumidity();
    a.enabled = a.applies && (a.mode == 1 || a.mode == 2);
    if (!a.applies)
        return a;

    const QVector<double>& values = humidity ? d.humidities : d.temperatures;
    int run = 0;
    int longestRun = 0;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values.at(i);
        const bool out = high ? v > a.threshold : v < a.threshold; // NaN is never out of range
        if (!out) {
            run = 0;
            continue;
        }
        if (run == 0) {
            ++a.excursions;
            if (a.firstIndex < 0) {
                a.firstIndex = i;
                a.firstTime = d.times.value(i, Download::kInvalidTime);
            }
        }
        ++run;
        ++a.samplesOut;
        longestRun = qMax(longestRun, run);
    }
    a.longestSeconds = qint64(longestRun) * interval;
    a.totalSeconds = qint64(a.samplesOut) * interval;
    a.verdict = a.enabled ? judgeAlarm(a.mode, a.delaySeconds, a.excursions, a.longestSeconds, a.totalSeconds)
                          : Verdict::Ok;
    return a;
}

} // namespace

QString verdictText(Verdict verdict)
{
    return verdict == Verdict::Alarm ? QStringLiteral("ALARM") : QStringLiteral("OK");
}

Verdict judgeAlarm(quint8 mode, int delaySeconds, int excursions, qint64 longestSeconds, qint64 totalSeconds)
{
    if (excursions <= 0 || (mode != 1 && mode != 2))
        return Verdict::Ok;
    if (delaySeconds <= 0)
        return Verdict::Alarm;
    const qint64 judged = mode == 1 ? longestSeconds : totalSeconds;
    return judged >= delaySeconds ? Verdict::Alarm : Verdict::Ok;
}

Summary Summary::compute(const Download& download)
{
    Summary s;
    s.count = download.count();
    s.intervalSeconds = download.sampleInterval();
    s.firstTime = download.firstTime();
    s.lastTime = download.lastTime();
    s.temperature = quantityStats(download.temperatures, download.times);
    if (download.hasHumidity())
        s.humidity = quantityStats(download.humidities, download.times);
    s.mktValid = meanKinetic(download.temperatures, &s.mkt);
    if (!s.mktValid)
        s.mkt = 0;
    for (int k = 0; k < kAlarmKindCount; ++k) {
        s.alarms[k] = alarmStats(AlarmKind(k), download, s.intervalSeconds);
        if (s.alarms[k].verdict == Verdict::Alarm)
            s.verdict = Verdict::Alarm;
    }
    return s;
}

qint64 Summary::durationSeconds() const
{
    if (firstTime == Download::kInvalidTime || lastTime == Download::kInvalidTime)
        return 0;
    return lastTime - firstTime;
}

double celsiusToUnit(double celsius, quint8 unit)
{
    return unit == 0 ? celsius : celsius * 1.8 + 32;
}

double unitToCelsius(double value, quint8 unit)
{
    return unit == 0 ? value : (value - 32) / 1.8;
}

double celsiusDeltaToUnit(double delta, quint8 unit)
{
    return unit == 0 ? delta : delta * 1.8;
}
