/*
 * Plays one logger on a pseudo-terminal: bytes from the port go through the frame scanner into
 * handleRequest, answer builds each reply from LoggerState and the cached StoreSummary, and
 * sendReply passes it through the fault script before it reaches the port. Recording runs on a
 * single-shot timer that is re-armed after every sample or settings write, and each sample goes
 * both into the in-memory store and onto the volume's file. Plugging in and unplugging bump
 * m_plugCount, which late fault bursts check before sending. Every change to the store or settings
 * clears m_summaryValid, so summary() recomputes lazily.
 */
#include "simulatedlogger.h"

#include "framescanner.h"
#include "logsim_log.h"
#include "ptyendpoint.h"
#include "replyencoder.h"
#include "samplegenerator.h"
#include "simwire.h"
#include "textcodec.h"
#include "virtualdevice.h"
#include "volumewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

using namespace SimWire;

namespace {

constexpr quint16 kVendorId = 0x2E88;
constexpr quint16 kProductId = 0x4608;
// A request left half-sent this long is given up, so it cannot swallow the next one.
constexpr int kPartialTimeoutMs = 1000;
// Timers wake at least once a day, whatever the wait, and look at the clock again.
constexpr qint64 kMaxWaitMs = 24LL * 3600 * 1000;

const char* const kModelNames[4] = {"ZEN 70", "KR-55B", "KR-55C", "KR-55A"};

QString defaultSerial()
{
    static int counter = 0;
    // The process id fills seven digits and the counter two, so loggers made in one process get
    // distinct serials until the counter wraps at 100.
    return QStringLiteral("SIM%1%2")
        .arg(QCoreApplication::applicationPid() % 10000000, 7, 10, QLatin1Char('0'))
        .arg(++counter % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

SimulatedLogger::SimulatedLogger(const SimulatorConfig& config, QObject* parent)
    : QObject(parent), m_config(config), m_generator(new SampleGenerator(config.seed)), m_scanner(new FrameScanner)
{
    LoggerSettings& s = m_state.settings();
    s.model = config.model <= 3 ? config.model : 1;
    s.unit = config.unit ? 1 : 0;
    // Kept as five-second units, clamped to fit 16 bits: 60 s gives 12, and anything below 10 s
    // gives 1.
    s.intervalUnits = quint16(qBound(1, config.intervalSeconds / 5, 0xFFFF));
    const QString serial = config.serialNumber.isEmpty() ? defaultSerial() : config.serialNumber;
    // The serial and description are stored as byte strings, cut to 32 Latin-1 bytes and 50 GBK
    // bytes.
    s.serialNumber = serial.toLatin1().left(32);
    s.description = TextCodec::toGbk(config.description).left(50);
    m_generator->setExcursionChance(config.excursionChance);
    for (const FaultRule& r : config.faults)
        m_faults.add(r);

    QString dir = config.volumeDir;
    if (dir.isEmpty()) {
        m_tempDir.reset(new QTemporaryDir);
        if (!m_tempDir->isValid())
            m_error = QStringLiteral("cannot create a temporary directory: %1").arg(m_tempDir->errorString());
        dir = QDir(m_tempDir->path()).filePath(QStringLiteral("VOLUME"));
    }
    const QString csv = config.csvName.isEmpty() ? serial + QStringLiteral(".csv") : config.csvName;
    m_volume.reset(new VolumeWriter(QDir::cleanPath(QDir(dir).absolutePath()), csv));

    m_pty = new PtyEndpoint(this);
    connect(m_pty, &PtyEndpoint::received, this, &SimulatedLogger::onBytes);
    m_volumeTimer = new QTimer(this);
    m_volumeTimer->setSingleShot(true);
    connect(m_volumeTimer, &QTimer::timeout, this, &SimulatedLogger::mountVolume);
    m_sampleTimer = new QTimer(this);
    m_sampleTimer->setSingleShot(true);
    m_sampleTimer->setTimerType(Qt::PreciseTimer);
    connect(m_sampleTimer, &QTimer::timeout, this, &SimulatedLogger::onSampleDue);
    m_partialTimer = new QTimer(this);
    m_partialTimer->setSingleShot(true);
    m_partialTimer->setInterval(kPartialTimeoutMs);
    // Dropping the scanner's partial bytes lets the next request start on a fresh frame instead of
    // being appended to the stale one.
    connect(m_partialTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcSim).noquote() << "SimulatedLogger::onBytes gave up a partial request";
        m_scanner->reset();
    });

    generatePast(qMax(0, config.pastRecords));
    // recording -1 means on exactly when past records were made; 0 and 1 force it off or on.
    const bool recording = config.recording < 0 ? config.pastRecords > 0 : config.recording > 0;
    if (recording) {
        // Carry on after the past samples, or begin with a sample now.
        s.recording = 1;
        // generatePast puts its last sample at now, so the next one falls one interval later; with
        // no past samples the first is due at once.
        m_nextDue = m_store.size() ? m_store.at(m_store.size() - 1).time + s.intervalSeconds() : m_state.now();
        scheduleSample();
    }
}

SimulatedLogger::~SimulatedLogger()
{
    unplug();
}

void SimulatedLogger::generatePast(int count)
{
    if (count == 0)
        return;
    const LoggerSettings& s = m_state.settings();
    const qint64 step = s.intervalSeconds();
    const qint64 last = m_state.now();
    // Samples are spaced one interval apart ending at now: three samples at 60 s give now-120,
    // now-60 and now.
    const qint64 first = last - (count - 1) * step;
    m_store.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_store.append(m_generator->next(first + i * step, s.tempAdjust, s.humAdjust, s.measuresHumidity()));
    // The settings were made just before the recording began.
    m_state.settings().configTime = first - 60;
    m_summaryValid = false;
}

bool SimulatedLogger::plugIn()
{
    if (m_plugged)
        return true;
    if (!m_pty->open()) {
        m_error = m_pty->errorString();
        return false;
    }
    m_announced = true;
    return finishPlugIn();
}

bool SimulatedLogger::plugInOn(int masterFd, const QString& ttyPath)
{
    if (m_plugged)
        return true;
    if (!m_pty->adopt(masterFd, ttyPath)) {
        m_error = m_pty->errorString();
        return false;
    }
    m_announced = false;
    return finishPlugIn();
}

bool SimulatedLogger::finishPlugIn()
{
    m_plugged = true;
    ++m_plugCount;
    // Bytes left in the scanner from an earlier plug-in must not prefix the first request of this
    // one.
    m_scanner->reset();
    ExtraDevice d;
    d.serialNumber = QString::fromLatin1(m_state.settings().serialNumber);
    d.vendorId = kVendorId;
    d.productId = kProductId;
    // Masking with 3 keeps the index inside the four model names.
    d.product = QLatin1String(kModelNames[m_state.settings().model & 3]);
    d.manufacturer = QStringLiteral("Logdesk simulator");
    d.ttyPath = m_pty->slavePath();
    // As with a real logger, the serial port arrives first and the volume follows.
    if (m_announced)
        VirtualDeviceSource::instance()->plug(d);
    qCDebug(lcSim).noquote() << "SimulatedLogger::plugIn" << d.ttyPath;
    emit pluggedIn();
    // A zero or negative delay mounts at once, before plugIn returns; otherwise the volume timer
    // mounts it later, and unplug stops that timer.
    if (m_config.volume) {
        if (m_config.volumeDelayMs <= 0)
            mountVolume();
        else
            m_volumeTimer->start(m_config.volumeDelayMs);
    }
    return true;
}

void SimulatedLogger::unplug()
{
    if (!m_plugged)
        return;
    m_plugged = false;
    // Incrementing here as well as on plug-in makes any delayed reply scheduled before this unplug
    // see a different count and drop itself.
    ++m_plugCount;
    m_volumeTimer->stop();
    m_partialTimer->stop();
    // Read before unmounting so volumeChanged(false) is emitted only when a volume had actually
    // been present.
    const bool hadVolume = m_volume->isMounted();
    const QString serial = QString::fromLatin1(m_state.settings().serialNumber);
    // The volume goes first, then the device.
    m_volume->unmount();
    if (m_announced) {
        VirtualDeviceSource::instance()->setVolume(serial, QString());
        VirtualDeviceSource::instance()->unplug(serial);
    }
    m_pty->close();
    qCDebug(lcSim).noquote() << "SimulatedLogger::unplug";
    if (hadVolume)
        emit volumeChanged(false);
    emit unplugged();
}

bool SimulatedLogger::isPluggedIn() const
{
    return m_plugged;
}

QString SimulatedLogger::portPath() const
{
    return m_plugged ? m_pty->slavePath() : QString();
}

QString SimulatedLogger::volumePath() const
{
    return m_volume->dir();
}

bool SimulatedLogger::isVolumePresent() const
{
    return m_volume->isMounted();
}

QString SimulatedLogger::csvPath() const
{
    return m_volume->filePath();
}

void SimulatedLogger::mountVolume()
{
    // The volume timer may fire after an unplug that raced it; nothing is mounted then.
    if (!m_plugged)
        return;
    const LoggerSettings& s = m_state.settings();
    // Mounting writes the whole store in the current unit, so samples taken while unplugged appear
    // in the file.
    if (!m_volume->mount(m_store, s.unit, s.measuresHumidity())) {
        m_error = m_volume->errorString();
        return;
    }
    if (m_announced)
        VirtualDeviceSource::instance()->setVolume(QString::fromLatin1(s.serialNumber), m_volume->dir());
    emit volumeChanged(true);
}

StoreSummary SimulatedLogger::summary() const
{
    // The cache is cleared by generatePast, applyEffects, start and stop of recording and every
    // stored sample.
    if (!m_summaryValid) {
        m_summary = m_store.summarize(m_state.settings());
        m_summaryValid = true;
    }
    return m_summary;
}

void SimulatedLogger::onBytes(const QByteArray& bytes)
{
    m_scanner->feed(bytes);
    QByteArray frame;
    // Several requests may arrive in one burst; each complete frame is answered in turn.
    while (m_scanner->next(&frame))
        handleRequest(frame);
    // The timer restarts with every burst that still leaves a partial frame, so the one second
    // counts from the latest bytes.
    if (m_scanner->hasPartial())
        m_partialTimer->start();
    else
        m_partialTimer->stop();
}

void SimulatedLogger::handleRequest(const QByteArray& frame)
{
    qCDebug(lcSim).noquote() << "SimulatedLogger::handleRequest" << frame.toHex();
    // Every frame is logged and emitted before the checksum test, so tests see rejected frames
    // too.
    m_received.append(frame);
    emit requestReceived(frame);
    if (!checksumMatches(frame)) {
        qCWarning(lcSim).noquote() << "SimulatedLogger::handleRequest bad checksum, ignored" << frame.toHex();
        return;
    }
    // The payload is what lies between the three header bytes and the two checksum bytes.
    const QByteArray payload = frame.mid(kHeaderSize, frame.size() - kHeaderSize - kChecksumSize);
    if (payload.isEmpty())
        return;
    const quint8 id = quint8(payload.at(0));
    // The attempt is counted before answering, so requests that get no reply still advance the
    // per-id count that fault rules match on.
    const int attempt = m_faults.countRequest(id);
    const QByteArray reply = answer(id, payload);
    if (reply.isEmpty()) {
        qCDebug(lcSim).noquote() << "SimulatedLogger::handleRequest no reply to" << QByteArray(1, char(id)).toHex();
        return;
    }
    sendReply(reply, id, attempt);
}

QByteArray SimulatedLogger::answer(quint8 id, const QByteArray& payload)
{
    // A payload of only the id is treated as a read.
    const quint8 sub = payload.size() > 1 ? quint8(payload.at(1)) : kSubRead;
    const bool write = sub == kSubWrite;
    WriteEffects fx;
    switch (id) {
    case kIdDeviceParam:
        // A rejected write gets no reply at all; an accepted one returns the settings as now
        // stored, tagged with the write sub-code.
        if (write && !(fx = m_state.applyDeviceParam(payload)).accepted)
            return {};
        applyEffects(fx);
        return ReplyEncoder::deviceParam(m_state.settings(), m_state.now(), write ? kSubWrite : kSubRead);
    case kIdAlarmParam:
        if (write && !(fx = m_state.applyAlarmParam(payload)).accepted)
            return {};
        applyEffects(fx);
        return ReplyEncoder::alarmParam(m_state.settings(), write ? kSubWrite : kSubRead);
    case kIdLanguage:
        // Language and description writes do not pass through applyEffects, so they neither clear
        // the summary nor reschedule sampling.
        if (write && !m_state.applyLanguage(payload).accepted)
            return {};
        return ReplyEncoder::language(m_state.settings(), write ? kSubWrite : kSubRead);
    case kIdSerialNumber:
        return ReplyEncoder::serialNumber(m_state.settings());
    case kIdDescription:
        if (write && !m_state.applyDescription(payload).accepted)
            return {};
        return ReplyEncoder::description(m_state.settings(), write ? kSubWrite : kSubRead);
    case kIdStoreInfo:
        return ReplyEncoder::storeInfo(m_state.settings(), summary());
    case kIdMarkData: {
        const StoreSummary sum = summary();
        Sample now;
        // With no samples there is no peak, so a reading generated for the logger's current clock
        // supplies the temperature and humidity.
        if (sum.peakIndex < 0) {
            const LoggerSettings& s = m_state.settings();
            now = m_generator->next(m_state.now(), s.tempAdjust, s.humAdjust, s.measuresHumidity());
        }
        return ReplyEncoder::markData(m_store, sum, m_state.now(), now.temp, now.hum);
    }
    case kIdAlarmInfo:
        return ReplyEncoder::alarmInfo(m_state.settings(), summary());
    case kIdConfigTime:
        return ReplyEncoder::configTime(m_state.settings());
    default:
        // The alarm-data request (0xC1) and anything unknown go unanswered.
        return {};
    }
}

void SimulatedLogger::applyEffects(const WriteEffects& fx)
{
    if (!fx.accepted)
        return;
    LoggerSettings& s = m_state.settings();
    // Cleared before the branches below, so the next summary reflects the new settings even if
    // nothing else changes.
    m_summaryValid = false; // thresholds, interval or alarm settings may have changed
    // A unit change rewrites the whole file in the new unit; a failure is only kept in m_error and
    // the reply still goes out.
    if (fx.unitChanged && !m_volume->rewrite(m_store, s.unit, s.measuresHumidity()))
        m_error = m_volume->errorString();
    if (fx.startRecording) {
        // The write has set the flag already; beginRecording works out the first sample.
        beginRecording();
    } else if (fx.stopRecording) {
        m_sampleTimer->stop();
        qCDebug(lcSim).noquote() << "SimulatedLogger::applyEffects recording stopped";
    } else if (s.recording) {
        // The interval or the clock may have changed: the next sample one interval from now.
        m_nextDue = m_state.now() + s.intervalSeconds();
        scheduleSample();
    }
}

void SimulatedLogger::sendReply(const QByteArray& reply, quint8 id, int attempt)
{
    FaultRule rule;
    if (!m_faults.match(id, attempt, &rule)) {
        sendNow(reply);
        return;
    }
    qCDebug(lcSim).noquote() << "SimulatedLogger::sendReply fault" << rule.toString() << "attempt" << attempt;
    QByteArray bytes = reply;
    const quint64 plug = m_plugCount;
    // Late bursts belong to this plug-in only.
    auto later = [this, plug](int ms, const QByteArray& part) {
        QTimer::singleShot(qMax(0, ms), Qt::PreciseTimer, this, [this, plug, part] {
            if (plug == m_plugCount)
                sendNow(part);
        });
    };
    switch (rule.kind) {
    case FaultRule::NoReply:
        return;
    case FaultRule::Garbage:
        // Swapping the two header bytes makes the frame start with the wrong marker while the rest
        // is intact.
        bytes[0] = char(kHeader1);
        bytes[1] = char(kHeader0);
        break;
    case FaultRule::Truncated:
        // At least one byte is cut and at least one is kept.
        bytes.chop(qBound(1, rule.value, bytes.size() - 1));
        break;
    case FaultRule::BadChecksum:
        // Flipping bits in both checksum bytes leaves the body correct but the checksum wrong.
        bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x5A);
        bytes[bytes.size() - 2] = char(bytes.at(bytes.size() - 2) ^ 0xA5);
        break;
    case FaultRule::Short:
        // A well-formed frame that carries only the id, with none of the reply's fields.
        bytes = SimWire::frame(QByteArray(1, char(id)));
        break;
    case FaultRule::Split: {
        const int half = bytes.size() / 2;
        sendNow(bytes.left(half));
        later(rule.value, bytes.mid(half));
        return;
    }
    case FaultRule::Delayed:
        later(rule.value, bytes);
        return;
    }
    sendNow(bytes);
}

void SimulatedLogger::sendNow(const QByteArray& bytes)
{
    // Drops anything sent while unplugged, including late fault bursts.
    if (!m_plugged)
        return;
    qCDebug(lcSim).noquote() << "SimulatedLogger::sendNow" << bytes.toHex();
    m_pty->write(bytes);
    emit replySent(bytes);
}

void SimulatedLogger::startRecording()
{
    // Already recording: the schedule is left as it is, unlike a device-parameter write that
    // starts recording.
    if (m_state.settings().recording)
        return;
    m_state.settings().recording = 1;
    m_summaryValid = false;
    beginRecording();
}

void SimulatedLogger::stopRecording()
{
    if (!m_state.settings().recording)
        return;
    m_state.settings().recording = 0;
    m_summaryValid = false;
    m_sampleTimer->stop();
}

void SimulatedLogger::beginRecording()
{
    const LoggerSettings& s = m_state.settings();
    // The start delay is in minutes: a delay of 5 puts the first sample 300 s from now.
    m_nextDue = m_state.now() + qint64(s.startDelay) * 60;
    constexpr quint8 kAppointment = 2;
    // In appointment mode the appointed time wins only when it lies later than the delayed start.
    if (s.startMode == kAppointment && s.appointTime > m_nextDue)
        m_nextDue = s.appointTime;
    qCDebug(lcSim).noquote() << "SimulatedLogger::beginRecording first sample in" << m_nextDue - m_state.now() << "s";
    scheduleSample();
}

void SimulatedLogger::scheduleSample()
{
    // A due time already past gives 0 and fires at once; a wait beyond a day is cut to a day,
    // after which onSampleDue finds nothing due and simply re-arms.
    const qint64 waitMs = qBound<qint64>(0, (m_nextDue - m_state.now()) * 1000, kMaxWaitMs);
    m_sampleTimer->start(int(waitMs));
}

void SimulatedLogger::onSampleDue()
{
    if (!m_state.settings().recording)
        return;
    const qint64 now = m_state.now();
    const qint64 step = m_state.settings().intervalSeconds();
    // After a long sleep of the PC, catch up with at most one day of samples.
    if (now - m_nextDue > 86400)
        m_nextDue = now - (86400 / step) * step;
    // Samples are stamped with their due times, not with the time the timer fired.
    while (m_nextDue <= now) {
        recordSample(m_nextDue);
        m_nextDue += step;
    }
    scheduleSample();
}

void SimulatedLogger::recordSampleNow()
{
    // The sampling schedule is untouched; m_nextDue keeps its value.
    recordSample(m_state.now());
}

void SimulatedLogger::recordSample(qint64 time)
{
    const LoggerSettings& s = m_state.settings();
    storeSample(m_generator->next(time, s.tempAdjust, s.humAdjust, s.measuresHumidity()));
}

void SimulatedLogger::storeSample(const Sample& sample)
{
    const LoggerSettings& s = m_state.settings();
    m_store.append(sample);
    m_summaryValid = false;
    // The sample stays in the store even when writing it to the volume fails; the failure is only
    // kept in m_error.
    if (!m_volume->append(sample, s.unit, s.measuresHumidity()))
        m_error = m_volume->errorString();
    emit sampleRecorded();
}

QString SimulatedLogger::describe() const
{
    const StoreSummary sum = summary();
    QStringList lines;
    lines << QStringLiteral("port: %1").arg(m_plugged ? m_pty->slavePath() : QStringLiteral("(unplugged)"))
          << QStringLiteral("volume: %1%2").arg(volumePath(), isVolumePresent() ? QString() : QStringLiteral(" (absent)"))
          << m_state.describe() << QStringLiteral("samples: %1").arg(sum.count);
    if (!m_error.isEmpty())
        lines << QStringLiteral("last error: %1").arg(m_error);
    return lines.join(QLatin1Char('\n'));
}
