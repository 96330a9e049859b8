/*
 * Holds the simulated logger's settings and clock, and applies the payloads of write requests to
 * them. Each apply method first checks a minimum payload length. A short payload is logged and
 * returns a WriteEffects with accepted false. Otherwise the method copies fields from fixed byte
 * offsets into m_settings and reports the changes the caller must act on. The clock is the PC's
 * naive time plus m_clockOffset, unless freezeClock has pinned it; setClock starts it running
 * again.
 */
#include "loggerstate.h"

#include "logsim_log.h"
#include "simwire.h"
#include "textcodec.h"

#include <QDateTime>
#include <QStringList>

namespace {

// Offsets inside the write payloads (id at 0, sub-code at 1).
constexpr int kDeviceParamSize = 35;
// Id, sub-code, four mode bytes, four 16-bit alarm times and two adjustment bytes: 2 + 4 + 8 + 2 =
// 16.
constexpr int kAlarmParamSize = 16;
// Id, sub-code and the language byte.
constexpr int kLanguageSize = 3;
// Id, sub-code and the announced text length; the text bytes follow.
constexpr int kDescriptionHeader = 3;

// Reinterprets the unsigned 16-bit field as signed, so sub-zero thresholds come through negative:
// 0xFF38 reads as -200, that is -2.00 degrees.
qint16 s16(const QByteArray& p, int o)
{
    return qint16(SimWire::readU16(p, o));
}

// Zero-padded YYYY/MM/DD, two spaces, then hh:mm:ss.
QString timeText(qint64 naive)
{
    const SimWire::CalendarTime t = SimWire::fromNaive(naive);
    return QStringLiteral("%1/%2/%3  %4:%5:%6")
        .arg(t.year, 4, 10, QLatin1Char('0'))
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(t.second, 2, 10, QLatin1Char('0'));
}

} // namespace

LoggerState::LoggerState()
{
    // Whole hours from UTC, truncated toward zero by the integer division, so a +5:30 zone gives
    // 5; then clamped into -11..12.
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 3600;
    m_settings.timeZone = qint8(qBound(-11, offset, 12));
    // The logger's clock starts with zero offset, so now() follows the PC until setClock or
    // freezeClock.
    m_settings.appointTime = SimWire::naiveNow();
    m_settings.configTime = m_settings.appointTime;
}

qint64 LoggerState::now() const
{
    // A frozen clock (m_frozenAt >= 0) returns the pinned value. Otherwise it returns the running
    // PC clock shifted by the offset.
    return m_frozenAt >= 0 ? m_frozenAt : SimWire::naiveNow() + m_clockOffset;
}

void LoggerState::setClock(qint64 naive)
{
    // Stores the difference rather than the time, so the clock keeps running. Set to 1000 while
    // the PC reads 400, the offset is 600, and ten seconds later now() gives 1010.
    m_frozenAt = -1;
    m_clockOffset = naive - SimWire::naiveNow();
}

void LoggerState::freezeClock(qint64 naive)
{
    // The offset is left as it was, and only setClock clears the freeze.
    m_frozenAt = naive;
}

WriteEffects LoggerState::applyDeviceParam(const QByteArray& p)
{
    WriteEffects fx;
    // The appointment time lies at offsets 29..34, so 35 bytes are needed. A shorter payload
    // changes nothing.
    if (p.size() < kDeviceParamSize) {
        qCWarning(lcSim).noquote() << "LoggerState::applyDeviceParam short payload" << p.toHex();
        return fx;
    }
    fx.accepted = true;
    LoggerSettings& s = m_settings;
    // Byte 2 (the model) is the hardware's and stays as it is.
    const quint8 unit = quint8(p.at(3)) ? 1 : 0;
    // Any nonzero unit byte counts as Fahrenheit. The change is judged against the stored value
    // before it is overwritten.
    fx.unitChanged = unit != s.unit;
    s.unit = unit;
    // The new thresholds are compared with the old ones before assignment, so alarmsChanged is set
    // only by a real change.
    const qint16 highTemp = s16(p, 4), lowTemp = s16(p, 6);
    const quint16 highHum = SimWire::readU16(p, 8), lowHum = SimWire::readU16(p, 10);
    fx.alarmsChanged = highTemp != s.highTemp || lowTemp != s.lowTemp || highHum != s.highHum || lowHum != s.lowHum;
    s.highTemp = highTemp;
    s.lowTemp = lowTemp;
    s.highHum = highHum;
    s.lowHum = lowHum;
    // Stored raw in 5 s units; 0 is kept as is and read as 5 s by intervalSeconds.
    s.intervalUnits = SimWire::readU16(p, 12);
    s.startDelay = quint8(p.at(14));
    const quint8 recording = quint8(p.at(15)) ? 1 : 0;
    // Only an off-to-on or on-to-off transition asks the caller to start or stop, so writing the
    // same state again does nothing.
    fx.startRecording = recording && !s.recording;
    fx.stopRecording = !recording && s.recording;
    s.recording = recording;
    s.recordingMode = quint8(p.at(16));
    s.deviceId = quint8(p.at(17));
    s.timeZone = qint8(p.at(18));
    s.writeFlag = quint8(p.at(19));
    qint64 clock = 0;
    // The clock at bytes 20..25 is applied only when byte 26 is not kKeepClock. A time that
    // readTime rejects is logged, and the clock is left running as it was.
    if (quint8(p.at(26)) != SimWire::kKeepClock) {
        if (SimWire::readTime(p, 20, &clock))
            setClock(clock);
        else
            qCWarning(lcSim).noquote() << "LoggerState::applyDeviceParam invalid clock" << p.mid(20, 6).toHex();
    }
    s.stopMode = quint8(p.at(27));
    s.startMode = quint8(p.at(28));
    qint64 appoint = 0;
    // An appointment time that fails to parse keeps the old one, and no warning is logged.
    if (SimWire::readTime(p, 29, &appoint))
        s.appointTime = appoint;
    // Taken after any clock change above, so a write that sets the clock is stamped in the new
    // time.
    s.configTime = now();
    return fx;
}

WriteEffects LoggerState::applyAlarmParam(const QByteArray& p)
{
    WriteEffects fx;
    if (p.size() < kAlarmParamSize) {
        qCWarning(lcSim).noquote() << "LoggerState::applyAlarmParam short payload" << p.toHex();
        return fx;
    }
    fx.accepted = true;
    // Set on every accepted write, even when the values equal the stored ones.
    fx.alarmsChanged = true;
    // Modes are at bytes 2..5 and the 16-bit times at 6..13, in the order alarmMode and alarmTime
    // use.
    for (int i = 0; i < 4; ++i) {
        m_settings.alarmMode[i] = quint8(p.at(2 + i));
        m_settings.alarmTime[i] = SimWire::readU16(p, 6 + 2 * i);
    }
    // Signed tenths, one byte each.
    m_settings.tempAdjust = qint8(p.at(14));
    m_settings.humAdjust = qint8(p.at(15));
    m_settings.configTime = now();
    return fx;
}

WriteEffects LoggerState::applyLanguage(const QByteArray& p)
{
    WriteEffects fx;
    if (p.size() < kLanguageSize) {
        qCWarning(lcSim).noquote() << "LoggerState::applyLanguage short payload" << p.toHex();
        return fx;
    }
    fx.accepted = true;
    // Unlike the two parameter writes, language and description writes leave configTime untouched.
    m_settings.language = quint8(p.at(2));
    return fx;
}

WriteEffects LoggerState::applyDescription(const QByteArray& p)
{
    WriteEffects fx;
    if (p.size() < kDescriptionHeader) {
        qCWarning(lcSim).noquote() << "LoggerState::applyDescription short payload" << p.toHex();
        return fx;
    }
    fx.accepted = true;
    // Never more than announced, than sent, or than the logger has room for.
    const int n = qMin(qMin(int(quint8(p.at(2))), p.size() - kDescriptionHeader), SimWire::kMaxDescription);
    // Example: announced 40 but only 30 text bytes sent gives n = 30; announced 10 with 30 sent
    // gives 10.
    m_settings.description = p.mid(kDescriptionHeader, n);
    return fx;
}

QString LoggerState::describe() const
{
    const LoggerSettings& s = m_settings;
    // Indexed in the same order as alarmMode and alarmTime.
    static const char* const kAlarm[4] = {"high temperature", "low temperature", "high humidity", "low humidity"};
    QStringList lines;
    // Wire units are converted for display: highTemp 3000 shows as 30 and highHum 750 as 75. The
    // clock line uses now(), so a frozen clock shows its pinned time.
    lines << QStringLiteral("model: %1").arg(s.model)
          << QStringLiteral("serial number: %1").arg(QString::fromLatin1(s.serialNumber))
          << QStringLiteral("description: %1")
                 .arg(TextCodec::fromGbk(s.description))
          << QStringLiteral("device id: %1").arg(s.deviceId)
          << QStringLiteral("clock: %1").arg(timeText(now()))
          << QStringLiteral("time zone: %1").arg(int(s.timeZone))
          << QStringLiteral("unit: %1").arg(s.unit ? QStringLiteral("Fahrenheit") : QStringLiteral("Celsius"))
          << QStringLiteral("recording: %1").arg(s.recording ? QStringLiteral("on") : QStringLiteral("off"))
          << QStringLiteral("recording mode: %1").arg(s.recordingMode)
          << QStringLiteral("interval: %1 s").arg(s.intervalSeconds())
          << QStringLiteral("start delay: %1 min").arg(s.startDelay)
          << QStringLiteral("start mode: %1").arg(s.startMode)
          << QStringLiteral("stop mode: %1").arg(s.stopMode)
          << QStringLiteral("appointed start: %1").arg(timeText(s.appointTime))
          << QStringLiteral("temperature thresholds: %1 .. %2 C").arg(s.lowTemp / 100.0).arg(s.highTemp / 100.0)
          << QStringLiteral("humidity thresholds: %1 .. %2 %RH").arg(s.lowHum / 10.0).arg(s.highHum / 10.0);
    for (int i = 0; i < 4; ++i)
        lines << QStringLiteral("%1 alarm: mode %2, %3 s").arg(QLatin1String(kAlarm[i])).arg(s.alarmMode[i]).arg(s.alarmTime[i]);
    // Adjustments are tenths, so a tempAdjust of -5 shows as -0.5 C.
    lines << QStringLiteral("adjustments: %1 C, %2 %RH").arg(s.tempAdjust / 10.0).arg(s.humAdjust / 10.0)
          << QStringLiteral("language: %1").arg(s.language)
          << QStringLiteral("configured: %1").arg(timeText(s.configTime));
    return lines.join(QLatin1Char('\n'));
}
