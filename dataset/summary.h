#pragma once

#include "dataset_global.h"

#include "download.h"

#include <QString>

// Verdict of one alarm or of a whole download.
enum class Verdict : quint8 {
    Ok = 0,
    Alarm = 1,
    Unknown = 2, // the recording's alarm settings were not read: no verdict
};

// "OK", "ALARM" or "UNKNOWN": the words stored in history files and written by the exports; views translate them.
DATASET_EXPORT QString verdictText(Verdict verdict);

// The four alarms in the logger's order.
enum class AlarmKind : quint8 {
    HighTemperature = 0,
    LowTemperature = 1,
    HighHumidity = 2,
    LowHumidity = 3,
};
constexpr int kAlarmKindCount = 4;

// Minimum, maximum and average of one quantity. Times are UTC seconds or Download::kInvalidTime.
struct DATASET_EXPORT QuantityStats
{
    int count = 0;          // samples that entered the figures (finite values)
    double minimum = 0;
    double maximum = 0;
    double average = 0;
    qint64 minimumTime = Download::kInvalidTime; // the first sample holding the minimum
    qint64 maximumTime = Download::kInvalidTime; // the first sample holding the maximum
    int minimumIndex = -1;
    int maximumIndex = -1;

    bool isValid() const { return count > 0; }
};

// One alarm judged over the samples: excursions are runs of consecutive samples beyond the threshold
// (strictly above a high one, strictly below a low one). Threshold, mode and delay are the recording's,
// from the alarm information read with the download (DataParam); the logger's current settings
// (DeviceParam) are kept beside them, to say where they differ.
struct DATASET_EXPORT AlarmStats
{
    AlarmKind kind = AlarmKind::HighTemperature;
    bool applies = false;      // false for a humidity alarm of a logger without humidity
    bool enabled = false;      // the mode is Single (1) or Accumulation (2)
    quint8 mode = 0;           // 1 Single, 2 Accumulation, anything else: off
    double threshold = 0;      // degrees Celsius or %RH
    int delaySeconds = 0;      // the recording's alarm time

    quint8 currentMode = 0;       // the logger's settings now
    double currentThreshold = 0;
    int currentDelaySeconds = 0;
    bool thresholdChanged = false; // the logger's threshold now is another
    bool settingsChanged = false;  // mode, threshold or delay differ now

    int excursions = 0;
    // Each sample stands for the time to the next one, at most one recording interval; the last
    // counts one interval.
    qint64 longestSeconds = 0; // the longest excursion
    qint64 totalSeconds = 0;   // all time out of range
    int samplesOut = 0;
    qint64 firstTime = Download::kInvalidTime; // first sample out of range (UTC seconds)
    int firstIndex = -1;
    Verdict verdict = Verdict::Ok;
};

// The figures a view, an export or the command line shows for one download, computed once.
// Everything is in degrees Celsius and %RH; convert with the helpers below to show it.
class DATASET_EXPORT Summary
{
public:
    static Summary compute(const Download& download);

    int count = 0;
    int intervalSeconds = 0;                     // the recording's (recordingInterval)
    qint64 firstTime = Download::kInvalidTime;   // first valid sample time
    qint64 lastTime = Download::kInvalidTime;    // last valid sample time
    // The time the samples cover: the sum of the steps forward from one valid sample time to the
    // next, so lastTime - firstTime while the clock only went forward; never negative.
    qint64 recordedSeconds = 0;
    qint64 durationSeconds() const { return recordedSeconds; }

    // Where the logger's clock went back (a battery change resets it): a valid sample time earlier
    // than the valid one before it. The samples stay as the logger wrote them; views, reports and
    // the command line say the clock jumped.
    int clockJumps = 0;                              // how many times the clock went back
    int clockJumpIndex = -1;                         // the first sample after the first jump
    qint64 clockJumpFrom = Download::kInvalidTime;   // the time before that jump
    qint64 clockJumpTo = Download::kInvalidTime;     // the time after it
    bool clockJumped() const { return clockJumps > 0; }

    // The logger's clock as read at the download against this PC's clock then, both in the
    // logger's zone: a difference of more than a few minutes means the logger's clock or its zone
    // setting is wrong, and so are the times it recorded.
    static constexpr qint64 kClockToleranceSeconds = 180;
    bool clockChecked = false;  // the settings gave the logger's clock and the download time is known
    qint64 clockAheadSeconds = 0; // the logger's clock minus the PC's; negative: behind
    bool clockWrong() const { return clockChecked && qAbs(clockAheadSeconds) > kClockToleranceSeconds; }

    QuantityStats temperature;
    QuantityStats humidity;                      // count 0 for a logger without humidity

    // Mean kinetic temperature in degrees Celsius: (dH/R) / -ln(mean(exp(-dH/(R*T)))), T in kelvin,
    // dH = 83.144 kJ/mol, R = 8.3144 J/(mol*K). Invalid without samples or with a value at or below
    // absolute zero.
    bool mktValid = false;
    double mkt = 0;

    AlarmStats alarms[kAlarmKindCount];
    const AlarmStats& alarm(AlarmKind kind) const { return alarms[int(kind)]; }

    Verdict verdict = Verdict::Ok;               // ALARM when any enabled alarm judges ALARM
};

// The recording's interval in seconds: the store information's, or the median spacing of the sample
// times where the two disagree (the settings' interval only when neither is known).
DATASET_EXPORT int recordingInterval(const Download& download);

// The logger's rule for one alarm: Single, one excursion lasting at least the delay; Accumulation, the
// total out of range reaching the delay; a delay of 0 alarms on the first sample out of range.
DATASET_EXPORT Verdict judgeAlarm(quint8 mode, int delaySeconds, int excursions, qint64 longestSeconds,
                                  qint64 totalSeconds);

// Unit conversion for display. unit: 0 Celsius, 1 Fahrenheit (any other value counts as Fahrenheit,
// as Loglink::unitToStr does).
DATASET_EXPORT double celsiusToUnit(double celsius, quint8 unit);
DATASET_EXPORT double unitToCelsius(double value, quint8 unit);
// A temperature difference (a spread, a tolerance) in the display unit.
DATASET_EXPORT double celsiusDeltaToUnit(double delta, quint8 unit);
