#include "summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
    double sum = 0;
    int n = 0;
    for (double c : celsius) {
        if (!std::isfinite(c))
            continue; // no reading
        const double kelvin = c + kZeroCelsius;
        if (kelvin <= 0)
            return false;
        sum += std::exp(-kActivationOverGas / kelvin);
        ++n;
    }
    if (n == 0)
        return false;
    const double mean = sum / n;
    if (!(mean > 0))
        return false; // every sample so cold that exp() underflowed
    *result = kActivationOverGas / -std::log(mean) - kZeroCelsius;
    return std::isfinite(*result);
}

// The time each sample stands for: up to the next sample that holds a reading, but at most one
// recording interval, so a gap in the file is never time out of range; the last counts one interval,
// and so does a sample whose time or whose successor's time is unknown. Samples without a reading
// stand for nothing.
QVector<qint64> sampleSpans(const QVector<qint64>& times, const QVector<double>& values, int interval)
{
    QVector<qint64> spans(values.size(), 0);
    int next = -1;
    for (int i = int(values.size()) - 1; i >= 0; --i) {
        if (!std::isfinite(values.at(i)))
            continue;
        qint64 span = interval;
        const qint64 t = times.value(i, Download::kInvalidTime);
        if (next >= 0 && t != Download::kInvalidTime && times.at(next) != Download::kInvalidTime) {
            const qint64 gap = times.at(next) - t;
            if (gap >= 0)
                span = qMin<qint64>(gap, interval);
        }
        spans[i] = span;
        next = i;
    }
    return spans;
}

AlarmStats alarmStats(AlarmKind kind, const Download& d, int interval)
{
    AlarmStats a;
    a.kind = kind;
    const bool high = kind == AlarmKind::HighTemperature || kind == AlarmKind::HighHumidity;
    const bool humidity = kind == AlarmKind::HighHumidity || kind == AlarmKind::LowHumidity;
    // The recording's own alarm settings, as the alarm information reports them: modes and alarm
    // times come in the order of the alarm settings (high temperature, low temperature, high humidity,
    // low humidity, as in the settings reply), the alarm times in seconds like the settings' own, and
    // the four thresholds in the settings' order and scaling. The settings read with the download
    // describe the logger now; they are kept beside, never used to judge.
    const DataParam& r = d.data;
    const DeviceParam& p = d.device;
    switch (kind) {
    case AlarmKind::HighTemperature:
        a.mode = r.alarmMode1; a.delaySeconds = r.alarmTime1; a.threshold = r.highTemp;
        a.currentMode = p.htAlarmMode; a.currentDelaySeconds = p.htAlarmTime; a.currentThreshold = p.highTemp;
        break;
    case AlarmKind::LowTemperature:
        a.mode = r.alarmMode2; a.delaySeconds = r.alarmTime2; a.threshold = r.lowTemp;
        a.currentMode = p.ltAlarmMode; a.currentDelaySeconds = p.ltAlarmTime; a.currentThreshold = p.lowTemp;
        break;
    case AlarmKind::HighHumidity:
        a.mode = r.alarmMode3; a.delaySeconds = r.alarmTime3; a.threshold = r.highHum;
        a.currentMode = p.hhAlarmMode; a.currentDelaySeconds = p.hhAlarmTime; a.currentThreshold = p.highHum;
        break;
    case AlarmKind::LowHumidity:
        a.mode = r.alarmMode4; a.delaySeconds = r.alarmTime4; a.threshold = r.lowHum;
        a.currentMode = p.lhAlarmMode; a.currentDelaySeconds = p.lhAlarmTime; a.currentThreshold = p.lowHum;
        break;
    }
    // Thresholds travel in hundredths (temperature) and tenths (humidity): compare at that step.
    const double step = humidity ? 0.1 : 0.01;
    a.thresholdChanged = std::fabs(a.currentThreshold - a.threshold) > step / 2;
    a.settingsChanged = a.thresholdChanged || a.currentMode != a.mode || a.currentDelaySeconds != a.delaySeconds;
    a.applies = !humidity || d.hasHumidity();
    a.enabled = a.applies && (a.mode == 1 || a.mode == 2);
    if (!a.applies)
        return a;

    const QVector<double>& values = humidity ? d.humidities : d.temperatures;
    // A value that could not be read is no reading: skipped as if the row were missing, so it
    // neither ends an excursion nor counts as time out of range.
    const QVector<qint64> spans = sampleSpans(d.times, values, interval);
    qint64 run = 0;
    bool inRun = false;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values.at(i);
        if (!std::isfinite(v))
            continue;
        const bool out = high ? v > a.threshold : v < a.threshold;
        if (!out) {
            inRun = false;
            run = 0;
            continue;
        }
        if (!inRun) {
            inRun = true;
            ++a.excursions;
            if (a.firstIndex < 0) {
                a.firstIndex = i;
                a.firstTime = d.times.value(i, Download::kInvalidTime);
            }
        }
        run += spans.at(i);
        a.totalSeconds += spans.at(i);
        ++a.samplesOut;
        a.longestSeconds = qMax(a.longestSeconds, run);
    }
    a.verdict = a.enabled ? judgeAlarm(a.mode, a.delaySeconds, a.excursions, a.longestSeconds, a.totalSeconds)
                          : Verdict::Ok;
    return a;
}

} // namespace

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Alarm:
        return QStringLiteral("ALARM");
    case Verdict::Unknown:
        return QStringLiteral("UNKNOWN");
    case Verdict::Ok:
        break;
    }
    return QStringLiteral("OK");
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
    s.intervalSeconds = recordingInterval(download);
    s.firstTime = download.firstTime();
    s.lastTime = download.lastTime();
    qint64 previous = Download::kInvalidTime;
    for (int i = 0; i < download.times.size(); ++i) {
        const qint64 t = download.times.at(i);
        if (t == Download::kInvalidTime)
            continue;
        if (previous != Download::kInvalidTime) {
            if (t >= previous) {
                s.recordedSeconds += t - previous;
            } else if (s.clockJumps++ == 0) {
                s.clockJumpIndex = i;
                s.clockJumpFrom = previous;
                s.clockJumpTo = t;
            }
        }
        previous = t;
    }
    // The clock the settings read at the download: its wall clock (the decoder's fields) minus the
    // logger's offset, against the PC's clock when the download ended.
    const QDateTime loggerNow = download.device.deviceTime;
    if (loggerNow.isValid() && loggerNow.date().isValid() && download.downloadedAt != Download::kInvalidTime) {
        const qint64 wall = QDateTime(loggerNow.date(), loggerNow.time(), Qt::UTC).toSecsSinceEpoch();
        s.clockChecked = true;
        s.clockAheadSeconds = wall - Download::clockOffsetOf(download.device) - download.downloadedAt;
    }
    s.temperature = quantityStats(download.temperatures, download.times);
    if (download.hasHumidity())
        s.humidity = quantityStats(download.humidities, download.times);
    s.mktValid = meanKinetic(download.temperatures, &s.mkt);
    if (!s.mktValid)
        s.mkt = 0;
    for (int k = 0; k < kAlarmKindCount; ++k) {
        s.alarms[k] = alarmStats(AlarmKind(k), download, s.intervalSeconds);
        if (!download.limitsKnown && s.alarms[k].applies)
            s.alarms[k].verdict = Verdict::Unknown;
        if (s.alarms[k].verdict == Verdict::Alarm)
            s.verdict = Verdict::Alarm;
    }
    // Without the recording's own limits nothing is judged, whatever the samples show.
    if (!download.limitsKnown)
        s.verdict = Verdict::Unknown;
    return s;
}

int recordingInterval(const Download& download)
{
    const int stored = download.data.interval;
    // The median spacing of samples with known, increasing times.
    std::vector<qint64> steps;
    steps.reserve(size_t(download.times.size()));
    for (int i = 1; i < download.times.size(); ++i) {
        const qint64 a = download.times.at(i - 1);
        const qint64 b = download.times.at(i);
        if (a != Download::kInvalidTime && b != Download::kInvalidTime && b > a)
            steps.push_back(b - a);
    }
    if (steps.empty())
        return stored > 0 ? stored : qMax(0, download.device.interval);
    const auto middle = steps.begin() + std::ptrdiff_t(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    const qint64 median = *middle;
    if (stored > 0 && stored == median)
        return stored;
    return int(qMin<qint64>(median, std::numeric_limits<int>::max()));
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
