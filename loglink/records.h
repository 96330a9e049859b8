#pragma once

#include "loglink_global.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The logger's settings. Temperatures in degrees Celsius, humidities in percent relative
// humidity, whatever unit the logger displays.
class LOGLINK_EXPORT DeviceParam
{
public:
    DeviceParam();
    void clear(); // back to the constructor's defaults

    quint8 model;          // 0..3, see Loglink::modelToStr; model 3 measures no humidity
    quint8 downloadUnit;   // unit at the start of the last download; 0xFF until the first reply
    quint8 unit;           // 0 Celsius, 1 Fahrenheit
    double highTemp;
    double lowTemp;
    double highHum;
    double lowHum;
    int interval;          // seconds, a multiple of 5
    int startDelay;        // minutes
    quint8 recording;      // 1 while recording
    quint8 recordingMode;  // 0 Normal, 1 Circulatory
    quint8 deviceId;
    quint8 writeFlag;      // 1 before every write, start or stop
    QDateTime deviceTime;
    bool updateTime;       // on a write: whether the logger takes deviceTime
    quint8 stopMode;       // 0 the key may stop recording, 1 it may not
    quint8 startMode;      // 1 Software, 2 Appointment, 3 Key
    QDateTime appointTime;
    qint8 timeZone;        // whole hours, -11..+12
    QString description;   // at most 50 GBK bytes on the wire
    QString serialNumber;  // read-only, at most 32 Latin-1 bytes
    quint8 htAlarmMode;
    quint8 ltAlarmMode;
    quint8 hhAlarmMode;
    quint8 lhAlarmMode;
    quint16 htAlarmTime;
    quint16 ltAlarmTime;
    quint16 hhAlarmTime;
    quint16 lhAlarmTime;
    qint8 tempAdjust;      // whole degrees Celsius
    qint8 humAdjust;       // whole %RH
    QDateTime configTime;  // read-only
    quint8 language;       // 0 English, 1 Chinese
};

// What the logger reports about the data set it holds (store and alarm information).
class LOGLINK_EXPORT DataParam
{
public:
    DataParam();
    void clear();

    quint32 storeWord;
    quint16 recordCount;
    quint16 alarmWord1, alarmWord2, alarmWord3, alarmWord4;
    QDateTime startTime;
    QDateTime endTime;
    double tempValue1, tempValue2, tempValue3;
    double humValue1, humValue2;
    double humValue3;
    double tempValue4;
    quint8 storeByte1, storeByte2, storeByte3;
    int interval;
    int delayValue;
    quint8 alarmMode1, alarmMode2, alarmMode3, alarmMode4;
    quint16 alarmTime1, alarmTime2, alarmTime3, alarmTime4;
    quint32 alarmLong1, alarmLong2, alarmLong3, alarmLong4;
    quint16 alarmFlag1, alarmFlag2, alarmFlag3, alarmFlag4;
    double highTemp, lowTemp;
    double highHum, lowHum;
};

// One marked point read from the logger.
class LOGLINK_EXPORT MarkRecord
{
public:
    QDateTime time;
    double temperature = 0; // degrees Celsius
    double humidity = 0;    // %RH
};

// The downloaded samples. times, temperatures and humidities are parallel lists of equal length.
// The store owns its marks; a copy owns copies of them.
class LOGLINK_EXPORT DataStore
{
public:
    DataStore() = default;
    DataStore(const DataStore& other);
    DataStore& operator=(const DataStore& other);
    ~DataStore();

    void clear(); // empties all four lists and deletes every mark

    QList<QDateTime> times; // the logger's wall clock as Qt::UTC date-times (see SampleCsv::Columns)
    QList<double> temperatures;
    QList<double> humidities;
    QList<MarkRecord*> marks;
};
