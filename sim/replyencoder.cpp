#include "replyencoder.h"

#include "loggerstate.h"
#include "samplestore.h"
#include "simwire.h"

using namespace SimWire;

namespace {

constexpr int kMaxSerial = 32;

// Stop reasons as the logger reports them in the store information.
constexpr quint8 kStillRecording = 3;
constexpr quint8 kStopSoftware = 4;

QByteArray text(quint8 id, quint8 subCode, const QByteArray& bytes, int max)
{
    const QByteArray t = bytes.left(max);
    QByteArray p;
    appendU8(p, id);
    appendU8(p, subCode);
    appendU8(p, quint8(t.size()));
    p.append(t);
    return frame(p);
}

} // namespace

namespace ReplyEncoder {

QByteArray deviceParam(const LoggerSettings& s, qint64 clock, quint8 subCode)
{
    QByteArray p;
    appendU8(p, kIdDeviceParam);
    appendU8(p, subCode);
    appendU8(p, s.model);
    appendU8(p, s.unit);
    appendU16(p, quint16(s.highTemp));
    appendU16(p, quint16(s.lowTemp));
    appendU16(p, s.highHum);
    appendU16(p, s.lowHum);
    appendU16(p, s.intervalUnits);
    appendU8(p, s.startDelay);
    appendU8(p, s.recording);
    appendU8(p, s.recordingMode);
    appendU8(p, s.deviceId);
    appendU8(p, quint8(s.timeZone));
    appendU8(p, s.writeFlag);
    appendTime(p, clock);
    // No clock update is pending once the logger has answered.
    appendU8(p, kKeepClock);
    appendU8(p, s.stopMode);
    appendU8(p, s.startMode);
    appendTime(p, s.appointTime);
    return frame(p);
}

QByteArray alarmParam(const LoggerSettings& s, quint8 subCode)
{
    QByteArray p;
    appendU8(p, kIdAlarmParam);
    appendU8(p, subCode);
    for (quint8 mode : s.alarmMode)
        appendU8(p, mode);
    for (quint16 time : s.alarmTime)
        appendU16(p, time);
    appendU8(p, quint8(s.tempAdjust));
    appendU8(p, quint8(s.humAdjust));
    return frame(p);
}

QByteArray language(const LoggerSettings& s, quint8 subCode)
{
    QByteArray p;
    appendU8(p, kIdLanguage);
    appendU8(p, subCode);
    appendU8(p, s.language);
    return frame(p);
}

QByteArray serialNumber(const LoggerSettings& s)
{
    return text(kIdSerialNumber, kSubRead, s.serialNumber, kMaxSerial);
}

QByteArray description(const LoggerSettings& s, quint8 subCode)
{
    return text(kIdDescription, subCode, s.description, kMaxDescription);
}

// Store information. The logger names few of these fields; the simulator gives them this sense:
//   storeWord    the number of stored samples, in full (it keeps counting past 65535)
//   recordCount  the same number, held at 65535 once it no longer fits; the sample file always
//                has every row, so a reader of the file gets them all
//   startTime, endTime  the first and last sample; six zero bytes with nothing stored
//   tempValue1..3  highest, lowest and mean temperature; tempValue4 the mean kinetic temperature
//   humValue1..3   highest, lowest and mean humidity (0 for a model without humidity)
//   storeByte2   the start mode, storeByte3 the display unit of the sample file
//   interval     the sample interval (units of 5 s), delayValue the start delay in minutes
//   storeByte1   why recording stopped: 3 still recording, 4 stopped by software (the store
//                never fills up, so the simulator never reports 2, full records)
QByteArray storeInfo(const LoggerSettings& s, const StoreSummary& sum)
{
    QByteArray p;
    appendU8(p, kIdStoreInfo);
    appendU32(p, sum.count);
    appendU16(p, quint16(qMin<quint32>(sum.count, 0xFFFF)));
    appendTime(p, sum.first);
    appendTime(p, sum.last);
    appendU16(p, quint16(sum.maxTemp));
    appendU16(p, quint16(sum.minTemp));
    appendU16(p, quint16(sum.avgTemp));
    appendU16(p, quint16(sum.maxHum));
    appendU16(p, quint16(sum.minHum));
    appendU16(p, quint16(sum.avgHum));
    appendU16(p, quint16(sum.kineticTemp));
    appendU8(p, s.startMode);
    appendU8(p, s.unit);
    appendU16(p, s.intervalUnits);
    appendU8(p, s.startDelay);
    appendU8(p, s.recording ? kStillRecording : kStopSoftware);
    return frame(p);
}

QByteArray markData(const SampleStore& store, const StoreSummary& sum, qint64 now, qint16 nowTemp, qint16 nowHum)
{
    Sample mark;
    if (sum.peakIndex >= 0 && sum.peakIndex < store.size())
        mark = store.at(sum.peakIndex);
    else
        mark = {now, nowTemp, nowHum};
    QByteArray p;
    appendU8(p, kIdMarkData);
    appendU8(p, kSubRead);
    appendTime(p, mark.time);
    appendU16(p, quint16(qint16(mark.temp * 10)));
    appendU16(p, quint16(mark.hum));
    return frame(p);
}

// Alarm information, per alarm (high temperature, low temperature, high humidity, low humidity):
// the mode and alarm time as set, the number of excursions beyond the threshold (the four
// 16-bit words), the seconds spent beyond it (the four 32-bit values) and whether the alarm went
// off (the four flags). The 32-bit values and the flags travel in the pair-swapped order
// low, high, low-humidity, high-humidity.
QByteArray alarmInfo(const LoggerSettings& s, const StoreSummary& sum)
{
    static const int kSwapped[4] = {1, 0, 3, 2};
    QByteArray p;
    appendU8(p, kIdAlarmInfo);
    for (quint8 mode : s.alarmMode)
        appendU8(p, mode);
    for (quint16 time : s.alarmTime)
        appendU16(p, time);
    for (quint16 events : sum.events)
        appendU16(p, events);
    for (int i : kSwapped)
        appendU32(p, sum.seconds[i]);
    for (int i : kSwapped)
        appendU8(p, sum.raised[i] ? 1 : 0);
    appendU16(p, quint16(s.highTemp));
    appendU16(p, quint16(s.lowTemp));
    appendU16(p, s.highHum);
    appendU16(p, s.lowHum);
    return frame(p);
}

QByteArray configTime(const LoggerSettings& s)
{
    QByteArray p;
    appendU8(p, kIdConfigTime);
    appendTime(p, s.configTime);
    return frame(p);
}

} // namespace ReplyEncoder
