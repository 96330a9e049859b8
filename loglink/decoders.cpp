// Reply decoders: pure functions of one frame into the device records. Offsets count from the
// frame's first byte. A reply shorter than its layout changes nothing: its fields would be
// zeros or stale, and a write that follows the read would send them to the logger. Mark data
// keeps its own rule, the same in effect: a frame under 17 bytes is ignored.
#include "loglink.h"
#include "loglink_log.h"
#include "protocol.h"
#include "replyfields.h"
#include "textcodec.h"


using namespace LoglinkProtocol;

namespace {

// Text of a length-prefixed field: the length byte at offset 5, the text after it, the length
// capped at maxBytes. Returns false when the frame does not hold all of it, leaving the field as
// it was.
bool lengthPrefixedText(const QByteArray& frame, int maxBytes, QByteArray& out)
{
    if (!ReplyFields::holdsLayout(frame, kTextFrameMin, maxBytes))
        return false;
    const ReplyFields r(frame);
    int length = 0;
    r.u8(kTextLengthOffset, length);
    const int n = qMin(qMin(length, maxBytes), r.available(kTextLengthOffset + 1));
    out = QByteArray(r.at(kTextLengthOffset + 1), n);
    return true;
}

} // namespace

void Loglink::decodeDeviceParam(const QByteArray& frame)
{
    qCDebug(lcLoglink).noquote() << "Loglink::decodeDeviceParam" << frame.toHex() << " -"
                                 << (frame.size() > 18 ? int(quint8(frame[18])) : -1);
    if (!ReplyFields::holdsLayout(frame, kDeviceParamFrame))
        return;
    const ReplyFields r(frame);
    DeviceParam& p = m_deviceParam;
    r.u8(5, p.model);
    // The first reply after a download started records the unit the samples were taken in.
    if (r.u8(6, p.unit) && p.downloadUnit == 0xFF)
        p.downloadUnit = p.unit;
    r.scaledI16(7, 100.0, p.highTemp);
    r.scaledI16(9, 100.0, p.lowTemp);
    r.scaledU16(11, 10.0, p.highHum);
    r.scaledU16(13, 10.0, p.lowHum);
    r.interval(15, p.interval);
    r.u8(17, p.startDelay);
    r.u8(18, p.recording);
    r.u8(19, p.recordingMode);
    r.u8(20, p.deviceId);
    r.i8(21, p.timeZone);
    r.u8(22, p.writeFlag);
    r.dateTime(23, p.deviceTime);
    quint8 update = 0;
    if (r.u8(29, update))
        p.updateTime = update != kUpdateTimeNo;
    r.u8(30, p.stopMode);
    r.u8(31, p.startMode);
    r.dateTime(32, p.appointTime);
}

void Loglink::decodeAlarmParam(const QByteArray& frame)
{
    qCDebug(lcLoglink).noquote() << "Loglink::decodeAlarmParam" << frame.toHex();
    if (!ReplyFields::holdsLayout(frame, kAlarmParamFrame))
        return;
    const ReplyFields r(frame);
    DeviceParam& p = m_deviceParam;
    r.u8(5, p.htAlarmMode);
    r.u8(6, p.ltAlarmMode);
    r.u8(7, p.hhAlarmMode);
    r.u8(8, p.lhAlarmMode);
    r.u16(9, p.htAlarmTime);
    r.u16(11, p.ltAlarmTime);
    r.u16(13, p.hhAlarmTime);
    r.u16(15, p.lhAlarmTime);
    // Tenths on the wire, whole units in the record: integer division truncates toward zero.
    qint8 tenths = 0;
    if (r.i8(17, tenths))
        p.tempAdjust = qint8(tenths / 10);
    if (r.i8(18, tenths))
        p.humAdjust = qint8(tenths / 10);
}

void Loglink::decodeLanguage(const QByteArray& frame)
{
    if (ReplyFields::holdsLayout(frame, kLanguageFrame))
        ReplyFields(frame).u8(5, m_deviceParam.language);
}

void Loglink::decodeDeviceSN(const QByteArray& frame)
{
    QByteArray text;
    if (lengthPrefixedText(frame, kMaxSerialNumberBytes, text))
        m_deviceParam.serialNumber = QString::fromLatin1(text);
}

void Loglink::decodeDeviceDesc(const QByteArray& frame)
{
    QByteArray text;
    if (!lengthPrefixedText(frame, kMaxDescriptionBytes, text))
        return;
    if (text.isEmpty())
        m_deviceParam.description.clear();
    else
        m_deviceParam.description = TextCodec::fromGbk(text);
}

void Loglink::decodeStoreInfo(const QByteArray& frame)
{
    if (!ReplyFields::holdsLayout(frame, kStoreInfoFrame))
        return;
    const ReplyFields r(frame);
    DataParam& d = m_dataParam;
    r.u32(4, d.storeWord);
    r.u16(8, d.recordCount);
    r.dateTime(10, d.startTime);
    r.dateTime(16, d.endTime);
    r.scaledI16(22, 100.0, d.tempValue1);
    r.scaledI16(24, 100.0, d.tempValue2);
    r.scaledI16(26, 100.0, d.tempValue3);
    r.scaledU16(28, 10.0, d.humValue1);
    r.scaledU16(30, 10.0, d.humValue2);
    r.scaledI16(32, 10.0, d.humValue3); // signed, unlike the two before it
    r.scaledI16(34, 100.0, d.tempValue4);
    r.u8(36, d.storeByte2);
    r.u8(37, d.storeByte3);
    r.interval(38, d.interval);
    r.u8(40, d.delayValue);
    r.u8(41, d.storeByte1);
}

void Loglink::decodeMarkData(const QByteArray& frame)
{
    if (frame.size() < kMinMarkFrame)
        return;
    const ReplyFields r(frame);
    QDateTime time;
    r.dateTime(5, time);
    qCDebug(lcLoglink).noquote() << "Loglink::decodeMarkData"
                                 << (time.isValid() ? time.toString(Qt::ISODate) : QStringLiteral("invalid"));
    qint16 rawTemp = 0;
    quint16 rawHum = 0;
    r.i16(11, rawTemp);
    r.u16(13, rawHum);
    auto* mark = new MarkRecord;
    mark->time = time;
    // Marks are scaled in single precision, unlike every other value.
    mark->temperature = double(float(rawTemp) / 100.0f);
    mark->humidity = double(float(rawHum) / 10.0f);
    m_dataStore.marks.append(mark);
}

void Loglink::decodeAlarmInfo(const QByteArray& frame)
{
    if (!ReplyFields::holdsLayout(frame, kAlarmInfoFrame))
        return;
    const ReplyFields r(frame);
    DataParam& d = m_dataParam;
    r.u8(4, d.alarmMode1);
    r.u8(5, d.alarmMode2);
    r.u8(6, d.alarmMode3);
    r.u8(7, d.alarmMode4);
    r.u16(8, d.alarmTime1);
    r.u16(10, d.alarmTime2);
    r.u16(12, d.alarmTime3);
    r.u16(14, d.alarmTime4);
    r.u16(16, d.alarmWord1);
    r.u16(18, d.alarmWord2);
    r.u16(20, d.alarmWord3);
    r.u16(22, d.alarmWord4);
    // The logger sends the long values and the flags pairwise swapped: 2, 1, 4, 3.
    r.u32(24, d.alarmLong2);
    r.u32(28, d.alarmLong1);
    r.u32(32, d.alarmLong4);
    r.u32(36, d.alarmLong3);
    r.u8(40, d.alarmFlag2);
    r.u8(41, d.alarmFlag1);
    r.u8(42, d.alarmFlag4);
    r.u8(43, d.alarmFlag3);
    r.scaledI16(44, 100.0, d.highTemp);
    r.scaledI16(46, 100.0, d.lowTemp);
    r.scaledU16(48, 10.0, d.highHum);
    r.scaledU16(50, 10.0, d.lowHum);
}

void Loglink::decodeConfigTime(const QByteArray& frame)
{
    qCDebug(lcLoglink).noquote() << "Loglink::decodeConfigTime" << frame.toHex();
    if (ReplyFields::holdsLayout(frame, kConfigTimeFrame))
        ReplyFields(frame).dateTime(4, m_deviceParam.configTime);
}

void Loglink::decodeAlarmData(const QByteArray& frame)
{
    // The alarm-data reply carries nothing the records hold.
    Q_UNUSED(frame);
}
