// Requests to the logger: one builder per command, the sequences built from them, and the
// handling of the queue markers that turn finished sequences into completion signals.
#include "loglink.h"
#include "loglink_log.h"
#include "protocol.h"
#include "textcodec.h"

#include <plugport.h>

#include <QPointer>

#include <cmath>
#include <limits>

using namespace LoglinkProtocol;

namespace {

void appendU16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

// Six bytes: year - 2000 (modulo 256), month, day, hour, minute, second, as stored. A null or
// invalid date-time sends the PC's current local time, so the logger's clock never receives
// zeros.
void appendDateTime(QByteArray& out, const QDateTime& value)
{
    const QDateTime dt = value.isValid() ? value : QDateTime::currentDateTime();
    const QDate date = dt.date();
    const QTime time = dt.time();
    out.append(char(quint8((date.year() - 2000) & 0xFF)));
    out.append(char(quint8(date.month())));
    out.append(char(quint8(date.day())));
    out.append(char(quint8(time.hour())));
    out.append(char(quint8(time.minute())));
    out.append(char(quint8(time.second())));
}

// The nearest whole number of steps (value * scale), halves away from zero, clamped to
// [low, high]. The product carries binary noise (0.29 * 100 = 28.999999999999996,
// -4.35 * 100 = -434.99999999999994); a nudge far below one step away from zero rounds such
// values as the decimal the user typed or the logger sent.
qint64 toSteps(double value, double scale, qint64 low, qint64 high)
{
    constexpr double kNoise = 1e-6;
    if (!std::isfinite(value))
        return 0;
    const double scaled = value * scale;
    if (scaled <= double(low))
        return low;
    if (scaled >= double(high))
        return high;
    return qBound(low, qint64(std::llround(scaled + std::copysign(kNoise, scaled))), high);
}

quint16 toI16Hundredths(double value)
{
    return quint16(qint16(toSteps(value, 100.0, std::numeric_limits<qint16>::min(),
                                  std::numeric_limits<qint16>::max())));
}

quint16 toU16Tenths(double value)
{
    return quint16(toSteps(value, 10.0, 0, std::numeric_limits<quint16>::max()));
}

// The description as GBK, at most maxBytes long, cut only between characters: a double-byte
// character that would straddle the limit is left out whole.
QByteArray encodeDescription(const QString& text, int maxBytes)
{
    QByteArray out;
    for (int i = 0; i < text.size();) {
        const int units = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                              ? 2
                              : 1;
        const QByteArray bytes = TextCodec::toGbk(text.mid(i, units));
        if (out.size() + bytes.size() > maxBytes)
            break;
        out.append(bytes);
        i += units;
    }
    return out;
}

// The silence that ends a reply to this request: mark data comes slowly.
int quietGap(quint8 id)
{
    return id == kIdMarkData ? kGapMarkDataMs : kGapDefaultMs;
}

QByteArray languagePayload(quint8 subCode, quint8 language)
{
    QByteArray payload;
    payload.append(char(kIdLanguage));
    payload.append(char(subCode));
    payload.append(char(language));
    payload.append(char(kLanguageTag));
    payload.append(QByteArray(kLanguagePadding, '\0'));
    return payload;
}

} // namespace

void Loglink::queueFrame(const QByteArray& payload)
{
    const QByteArray frame = encodeCmd(payload);
    if (frame.isEmpty())
        return;
    // The time-out runs from the write, but a reply is handed over only once the line has been
    // quiet for the request's gap: the gap is added, so the logger has the same time to answer
    // every request. Without it a mark reply sent after 600 ms was asked for a second time.
    const quint8 id = payload.isEmpty() ? 0 : quint8(payload.at(0));
    const int timeout = kCommandTimeoutMs + quietGap(id);
    auto* command = new Command(frame, true, timeout, QVariant(0));
    if (m_queueingDownload && !isMarker(*command))
        m_downloadRequests.insert(command);
    addOnceCommand(command);
}

void Loglink::cmdReadDeviceParam()
{
    queueFrame(QByteArray::fromRawData("\x01\x00", 2));
}

void Loglink::cmdWriteDeviceParam(const DeviceParam& param)
{
    QByteArray payload;
    payload.reserve(35);
    payload.append(char(kIdDeviceParam));
    payload.append(char(kSubWrite));
    payload.append(char(param.model));
    payload.append(char(param.unit));
    appendU16(payload, toI16Hundredths(param.highTemp));
    appendU16(payload, toI16Hundredths(param.lowTemp));
    appendU16(payload, toU16Tenths(param.highHum));
    appendU16(payload, toU16Tenths(param.lowHum));
    appendU16(payload, quint16(uint(param.interval) / 5u));
    payload.append(char(param.startDelay & 0xFF));
    payload.append(char(param.recording));
    payload.append(char(param.recordingMode));
    payload.append(char(param.deviceId));
    payload.append(char(param.timeZone));
    payload.append(char(param.writeFlag));
    appendDateTime(payload, param.deviceTime);
    payload.append(char(param.updateTime ? kUpdateTimeYes : kUpdateTimeNo));
    payload.append(char(param.stopMode));
    payload.append(char(param.startMode));
    appendDateTime(payload, param.appointTime);
    queueFrame(payload);
}

void Loglink::cmdReadAlarmParam()
{
    queueFrame(QByteArray::fromRawData("\x02\x00", 2));
}

void Loglink::cmdWriteAlarmParam(const DeviceParam& param)
{
    QByteArray payload;
    payload.reserve(16);
    payload.append(char(kIdAlarmParam));
    payload.append(char(kSubWrite));
    payload.append(char(param.htAlarmMode));
    payload.append(char(param.ltAlarmMode));
    payload.append(char(param.hhAlarmMode));
    payload.append(char(param.lhAlarmMode));
    appendU16(payload, param.htAlarmTime);
    appendU16(payload, param.ltAlarmTime);
    appendU16(payload, param.hhAlarmTime);
    appendU16(payload, param.lhAlarmTime);
    // Whole degrees in the record, tenths on the wire, one byte modulo 256.
    payload.append(char(quint8((int(param.tempAdjust) * 10) & 0xFF)));
    payload.append(char(quint8((int(param.humAdjust) * 10) & 0xFF)));
    const QByteArray frame = encodeCmd(payload);
    qCDebug(lcLoglink).noquote() << "Loglink::cmdWriteAlarmParam" << frame.toHex();
    queueFrame(payload);
}

void Loglink::cmdReadLanguage()
{
    const QByteArray payload = languagePayload(kSubRead, 0);
    const QByteArray frame = encodeCmd(payload);
    qCDebug(lcLoglink).noquote() << "Loglink::cmdReadLanguage" << frame.size() << frame.toHex();
    queueFrame(payload);
}

void Loglink::cmdWriteLanguage(uchar language)
{
    const QByteArray payload = languagePayload(kSubWrite, language);
    const QByteArray frame = encodeCmd(payload);
    qCDebug(lcLoglink).noquote() << "Loglink::cmdWriteLanguage" << frame.toHex();
    queueFrame(payload);
}

void Loglink::cmdReadSN()
{
    queueFrame(QByteArray(1, char(kIdSerialNumber)));
}

void Loglink::cmdReadDesc()
{
    queueFrame(QByteArray(1, char(kIdDescription)));
}

void Loglink::cmdWriteDesc(const DeviceParam& param)
{
    const QByteArray text = encodeDescription(param.description, kMaxDescriptionBytes);
    QByteArray payload;
    payload.append(char(kIdDescription));
    payload.append(char(kSubWrite));
    payload.append(char(quint8(text.size())));
    payload.append(text);
    if (!text.isEmpty())
        qCDebug(lcLoglink).noquote() << "Loglink::cmdWriteDesc" << payload.toHex();
    qCDebug(lcLoglink).noquote() << "Loglink::cmdWriteDesc" << encodeCmd(payload).toHex();
    queueFrame(payload);
}

bool Loglink::canStoreDescription(const QString& text, int* bytes)
{
    if (bytes)
        *bytes = int(TextCodec::toGbk(text).size());
    return TextCodec::canEncodeGbk(text);
}

Loglink::ThresholdConflict Loglink::thresholdConflict(const DeviceParam& param)
{
    if (param.lowTemp > param.highTemp)
        return ThresholdConflict::Temperature;
    if (param.lowHum > param.highHum)
        return ThresholdConflict::Humidity;
    return ThresholdConflict::None;
}

void Loglink::cmdReadStoreInfo()
{
    queueFrame(QByteArray(1, char(kIdStoreInfo)));
}

void Loglink::cmdReadMarkData()
{
    queueFrame(QByteArray(1, char(kIdMarkData)));
}

void Loglink::cmdReadAlarmInfo()
{
    queueFrame(QByteArray(1, char(kIdAlarmInfo)));
}

void Loglink::cmdReadConfigTime()
{
    queueFrame(QByteArray(1, char(kIdConfigTime)));
}

void Loglink::cmdReadAlarmData()
{
    queueFrame(QByteArray(1, char(kIdAlarmData)));
}

void Loglink::cmdWriteParamCompleted()
{
    queueFrame(QByteArray(1, char(kIdWriteParamDone)));
}

void Loglink::cmdReadParamCompleted()
{
    queueFrame(QByteArray(1, char(kIdReadParamDone)));
}

void Loglink::cmdReadStoreDataCompleted()
{
    queueFrame(QByteArray(1, char(kIdReadStoreDataDone)));
}

void Loglink::readParam()
{
    cmdReadDeviceParam();
    cmdReadAlarmParam();
    cmdReadSN();
    cmdReadDesc();
    cmdReadConfigTime();
    cmdReadLanguage();
    cmdReadParamCompleted();
}

void Loglink::readStatus()
{
    cmdReadDeviceParam();
    cmdReadAlarmParam();
    cmdReadSN();
    cmdReadDesc();
    cmdReadConfigTime();
    cmdReadLanguage();
    cmdReadStoreInfo();
    cmdReadParamCompleted();
}

bool Loglink::writeParam(const DeviceParam& param)
{
    cmdWriteDeviceParam(param);
    cmdWriteAlarmParam(param);
    cmdWriteDesc(param);
    cmdWriteLanguage(param.language);
    cmdWriteParamCompleted();
    return true;
}

bool Loglink::readAllData()
{
    if (m_downloading) {
        // Clearing the store now would not stop the earlier download from appending to it.
        qCWarning(lcLoglink) << "Loglink::readAllData" << "refused: the download under way has not ended";
        return false;
    }
    m_dataStore.clear();
    m_deviceParam.downloadUnit = 0xFF;
    m_lastDownload = DownloadOutcome::None;
    m_lastImport = ImportReport();
    m_downloadRequests.clear();
    m_downloadFailed.clear();
    m_downloading = true;
    m_queueingDownload = true;
    const int before = pendingCount();
    readParam();
    cmdReadStoreInfo();
    cmdReadAlarmInfo();
    cmdReadMarkData();
    m_queueingDownload = false;
    cmdReadStoreDataCompleted();
    m_stopDownload = false;
    m_downloadDone = 0;
    m_downloadTotal = pendingCount() - before;
    return true;
}

void Loglink::stopDownload()
{
    if (!m_downloading)
        return;
    qCDebug(lcLoglink) << "Loglink::stopDownload";
    m_stopDownload = true;
}

bool Loglink::isDownloading() const
{
    return m_downloading;
}

void Loglink::cmdStartRecording()
{
    m_deviceParam.recording = 1;
    m_deviceParam.writeFlag = 1;
    cmdWriteDeviceParam(m_deviceParam);
    cmdReadDeviceParam();
    cmdReadParamCompleted();
}

void Loglink::cmdStopRecording()
{
    m_deviceParam.recording = 0;
    m_deviceParam.writeFlag = 1;
    // A software start would restart the recording at once; the other start modes stay armed.
    if (m_deviceParam.startMode == 1)
        m_deviceParam.startMode = 0;
    cmdWriteDeviceParam(m_deviceParam);
    cmdWriteParamCompleted();
}

Loglink::DownloadOutcome Loglink::lastDownloadOutcome() const
{
    return m_lastDownload;
}

QList<quint8> Loglink::lastDownloadFailedRequests() const
{
    return m_downloadFailed;
}

void Loglink::commandDone(const Command& command, bool ok)
{
    if (!m_downloadRequests.remove(&command) || ok)
        return;
    const QByteArray frame = command.data();
    if (frame.size() > kIdOffset)
        m_downloadFailed.append(quint8(frame[kIdOffset]));
}

bool Loglink::isMarker(const Command& command) const
{
    const QByteArray frame = command.data();
    if (frame.size() <= kIdOffset)
        return false;
    const quint8 id = quint8(frame[kIdOffset]);
    return id == kIdWriteParamDone || id == kIdReadParamDone || id == kIdReadStoreDataDone;
}

void Loglink::nextCommand(Command* command, Pump::PoolMode mode)
{
    if (!command)
        return;
    const QByteArray frame = command->data();
    const quint8 id = frame.size() > kIdOffset ? quint8(frame[kIdOffset]) : 0;
    qCDebug(lcLoglink).noquote() << "Loglink::nextCommand" << frame.toHex();

    // The gap that ends a received chunk stays until the next command sets it again.
    m_plugport->setSampleInterval(quietGap(id));
    // No reply answers a marker.
    m_idInFlight = -1;
    if (m_downloading) {
        m_downloadDone = qMin(m_downloadDone + 1, m_downloadTotal);
        emit downloadProgress(id == kIdReadStoreDataDone ? m_downloadTotal : m_downloadDone, m_downloadTotal);
    }

    switch (id) {
    case kIdWriteParamDone:
        // Signal first, so that listeners see the sequence's verdict while its marker is open.
        emit WriteParamCompleted();
        response(Pump::ResponseSuccess);
        return;
    case kIdReadParamDone:
        emit ReadParamCompleted();
        response(Pump::ResponseSuccess);
        return;
    case kIdReadStoreDataDone: {
        // Only a store information read that failed skips the import: the record count may
        // be stale then. Any other request that failed costs only its own part (the settings,
        // the alarms, the mark) and is listed in lastDownloadFailedRequests().
        const bool storeInfoRead = !m_downloadFailed.contains(kIdStoreInfo);
        if (!m_downloadFailed.isEmpty()) {
            QByteArray ids;
            for (quint8 failed : qAsConst(m_downloadFailed))
                ids.append(char(failed));
            qCDebug(lcLoglink).noquote() << "Loglink::nextCommand" << "unanswered requests of the download"
                                         << ids.toHex(' ');
        }
        if (m_stopDownload) {
            qCDebug(lcLoglink) << "Loglink::nextCommand" << "download stopped, import skipped";
            m_dataStore.clear();
            m_lastDownload = DownloadOutcome::Cancelled;
            m_downloading = false;
            response(Pump::ResponseFailure);
        } else if (!storeInfoRead) {
            qCDebug(lcLoglink) << "Loglink::nextCommand" << "store information not read, import skipped";
            m_dataStore.clear();
            m_lastDownload = DownloadOutcome::RequestsFailed;
            m_downloading = false;
            response(Pump::ResponseFailure);
        } else if (m_dataParam.recordCount == 0) {
            m_lastDownload = DownloadOutcome::Ok;
            m_downloading = false;
            response(Pump::ResponseSuccess);
        } else {
            // The import handles events while it waits for the volume, and a slot may destroy
            // the handler then: nothing of it may be touched afterwards.
            const QPointer<Loglink> alive(this);
            const bool imported = readStoreDataFromCSV();
            if (!alive)
                return;
            if (m_stopDownload)
                m_dataStore.clear();
            m_lastDownload = m_stopDownload ? DownloadOutcome::Cancelled
                : imported                 ? DownloadOutcome::Ok
                                           : DownloadOutcome::ImportFailed;
            m_downloading = false;
            response(imported ? Pump::ResponseSuccess : Pump::ResponseFailure);
        }
        m_stopDownload = false;
        emit ReadStoreDataCompleted();
        return;
    }
    default:
        m_idInFlight = id;
        Instrum::nextCommand(command, mode);
        return;
    }
}
