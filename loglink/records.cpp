/*
 * Resets the settings and data-set records to their defaults and gives the sample store value
 * semantics over the marks it owns: copying or assigning allocates a new MarkRecord for each
 * source mark, and clear and the destructor delete the store's own.
 */
#include "records.h"

DeviceParam::DeviceParam()
{
    clear();
}

void DeviceParam::clear()
{
    // A cleared record reports model 1; every other number and flag goes to zero or false.
    model = 1;
    downloadUnit = 0;
    unit = 0;
    highTemp = 0;
    lowTemp = 0;
    highHum = 0;
    lowHum = 0;
    interval = 0;
    startDelay = 0;
    recording = 0;
    recordingMode = 0;
    deviceId = 0;
    writeFlag = 0;
    // A default QDateTime is null and invalid, so times not yet read can be told apart from real
    // ones.
    deviceTime = QDateTime();
    updateTime = false;
    stopMode = 0;
    startMode = 0;
    appointTime = QDateTime();
    timeZone = 0;
    description.clear();
    serialNumber.clear();
    htAlarmMode = 0;
    ltAlarmMode = 0;
    hhAlarmMode = 0;
    lhAlarmMode = 0;
    htAlarmTime = 0;
    ltAlarmTime = 0;
    hhAlarmTime = 0;
    lhAlarmTime = 0;
    tempAdjust = 0;
    humAdjust = 0;
    configTime = QDateTime();
    language = 0;
}

DataParam::DataParam()
{
    clear();
}

void DataParam::clear()
{
    storeWord = 0;
    recordCount = 0;
    alarmWord1 = alarmWord2 = alarmWord3 = alarmWord4 = 0;
    startTime = QDateTime();
    endTime = QDateTime();
    tempValue1 = tempValue2 = tempValue3 = 0;
    humValue1 = humValue2 = 0;
    humValue3 = 0;
    tempValue4 = 0;
    storeByte1 = storeByte2 = storeByte3 = 0;
    interval = 0;
    delayValue = 0;
    alarmMode1 = alarmMode2 = alarmMode3 = alarmMode4 = 0;
    alarmTime1 = alarmTime2 = alarmTime3 = alarmTime4 = 0;
    alarmLong1 = alarmLong2 = alarmLong3 = alarmLong4 = 0;
    alarmFlag1 = alarmFlag2 = alarmFlag3 = alarmFlag4 = 0;
    highTemp = lowTemp = 0;
    highHum = lowHum = 0;
}

DataStore::DataStore(const DataStore& other)
    : times(other.times), temperatures(other.temperatures), humidities(other.humidities)
{
    // Separate MarkRecord copies keep the two stores from deleting the same pointer.
    marks.reserve(other.marks.size());
    for (const MarkRecord* mark : other.marks)
        marks.append(new MarkRecord(*mark));
}

DataStore& DataStore::operator=(const DataStore& other)
{
    // Without this check, clear() would empty the three sample lists before they were copied from
    // themselves.
    if (this == &other)
        return *this;
    // Copy the marks before freeing ours.
    QList<MarkRecord*> copies;
    copies.reserve(other.marks.size());
    for (const MarkRecord* mark : other.marks)
        copies.append(new MarkRecord(*mark));
    clear();
    times = other.times;
    temperatures = other.temperatures;
    humidities = other.humidities;
    marks = copies;
    return *this;
}

DataStore::~DataStore()
{
    qDeleteAll(marks);
}

void DataStore::clear()
{
    times.clear();
    temperatures.clear();
    humidities.clear();
    qDeleteAll(marks);
    // qDeleteAll leaves the freed pointers in the list; emptying it keeps the destructor from
    // deleting them a second time.
    marks.clear();
}
