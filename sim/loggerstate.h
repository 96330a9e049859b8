#pragma once

#include "logsim_global.h"

#include <QByteArray>
#include <QString>

// The simulated logger's settings, held as the logger holds them: wire units (hundredths of a
// degree Celsius, tenths of %RH, the interval in units of 5 s) and calendar times as naive
// seconds (see SimWire::CalendarTime).
struct LOGSIM_EXPORT LoggerSettings
{
    quint8 model = 1;           // 0..3; model 3 measures no humidity
    quint8 unit = 0;            // 0 Celsius, 1 Fahrenheit
    qint16 highTemp = 3000;     // 1/100 degree Celsius
    qint16 lowTemp = 1000;
    quint16 highHum = 750;      // 1/10 %RH
    quint16 lowHum = 250;
    quint16 intervalUnits = 12; // units of 5 s; 0 reads as 5 s
    quint8 startDelay = 0;      // minutes
    quint8 recording = 0;
    quint8 recordingMode = 0;   // 0 Normal, 1 Circulatory
    quint8 deviceId = 1;
    qint8 timeZone = 0;         // whole hours
    quint8 writeFlag = 0;
    quint8 stopMode = 0;
    quint8 startMode = 1;       // 1 Software, 2 Appointment, 3 Key
    qint64 appointTime = 0;     // naive seconds
    quint8 alarmMode[4] = {1, 1, 2, 2};          // high temp, low temp, high hum, low hum
    quint16 alarmTime[4] = {300, 300, 600, 600}; // seconds
    qint8 tempAdjust = 0;       // 1/10 degree Celsius
    qint8 humAdjust = 0;        // 1/10 %RH
    quint8 language = 0;        // 0 English, 1 Chinese
    QByteArray description;     // GBK bytes as written, at most 50
    QByteArray serialNumber;    // Latin-1, at most 32
    qint64 configTime = 0;      // naive seconds of the last settings write

    int intervalSeconds() const { return (intervalUnits ? intervalUnits : 1) * 5; }
    bool measuresHumidity() const { return model != 3; }
};

// What a write changed beyond the settings themselves, for the logger to act on.
struct WriteEffects
{
    bool accepted = false;      // the payload was long enough to apply
    bool startRecording = false;
    bool stopRecording = false;
    bool unitChanged = false;
    bool alarmsChanged = false; // thresholds or alarm settings: the alarm counts change
};

// The settings and the logger's clock. The clock runs from the PC's local time at start; a
// parameter write that asks for it sets it.
class LOGSIM_EXPORT LoggerState
{
public:
    LoggerState();

    LoggerSettings& settings() { return m_settings; }
    const LoggerSettings& settings() const { return m_settings; }

    // The logger's clock, naive seconds.
    qint64 now() const;
    void setClock(qint64 naive);
    // Stops the clock at this time (for tests that compare whole frames); setClock runs it again.
    void freezeClock(qint64 naive);

    // Apply the data of a write request (the whole payload, id and sub-code included).
    WriteEffects applyDeviceParam(const QByteArray& payload);
    WriteEffects applyAlarmParam(const QByteArray& payload);
    WriteEffects applyLanguage(const QByteArray& payload);
    WriteEffects applyDescription(const QByteArray& payload);

    // One "name: value" line per setting, for the command line.
    QString describe() const;

private:
    LoggerSettings m_settings;
    qint64 m_clockOffset = 0; // logger clock minus PC clock, seconds
    qint64 m_frozenAt = -1;   // the stopped clock, or -1 while it runs
};
