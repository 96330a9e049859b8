#pragma once

// The fields of the logger's records as lists, so that comparing, storing and reading them cannot
// forget one. Each X(name) names a member of DeviceParam or DataParam.

#define DATASET_DEVICE_INT_FIELDS(X) \
    X(model) X(downloadUnit) X(unit) X(interval) X(startDelay) X(recording) X(recordingMode) \
    X(deviceId) X(writeFlag) X(updateTime) X(stopMode) X(startMode) X(timeZone) \
    X(htAlarmMode) X(ltAlarmMode) X(hhAlarmMode) X(lhAlarmMode) \
    X(htAlarmTime) X(ltAlarmTime) X(hhAlarmTime) X(lhAlarmTime) \
    X(tempAdjust) X(humAdjust) X(language)
#define DATASET_DEVICE_REAL_FIELDS(X) X(highTemp) X(lowTemp) X(highHum) X(lowHum)
#define DATASET_DEVICE_TIME_FIELDS(X) X(deviceTime) X(appointTime) X(configTime)
#define DATASET_DEVICE_TEXT_FIELDS(X) X(description) X(serialNumber)

#define DATASET_DATA_INT_FIELDS(X) \
    X(storeWord) X(recordCount) X(alarmWord1) X(alarmWord2) X(alarmWord3) X(alarmWord4) \
    X(storeByte1) X(storeByte2) X(storeByte3) X(interval) X(delayValue) \
    X(alarmMode1) X(alarmMode2) X(alarmMode3) X(alarmMode4) \
    X(alarmTime1) X(alarmTime2) X(alarmTime3) X(alarmTime4) \
    X(alarmLong1) X(alarmLong2) X(alarmLong3) X(alarmLong4) \
    X(alarmFlag1) X(alarmFlag2) X(alarmFlag3) X(alarmFlag4)
#define DATASET_DATA_REAL_FIELDS(X) \
    X(tempValue1) X(tempValue2) X(tempValue3) X(humValue1) X(humValue2) X(humValue3) X(tempValue4) \
    X(highTemp) X(lowTemp) X(highHum) X(lowHum)
#define DATASET_DATA_TIME_FIELDS(X) X(startTime) X(endTime)
