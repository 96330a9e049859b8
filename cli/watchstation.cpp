#include "watchstation.h"

#include "auditcommands.h"
#include "centralcommands.h"
#include "exportoutput.h"
#include "historycommands.h"
#include "jsonwriter.h"
#include "recordoutput.h"

#include <audittrail.h>
#include <centralstore.h>
#include <devicepath.h>
#include <download.h>
#include <downloadpolicy.h>
#include <historystore.h>
#include <loglink.h>
#include <plugport.h>
#include <summary.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QSerialPortInfo>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWatch, "logdesk.cli.watch")

namespace {

// The tty of a logger appears a moment after its USB device: look for it this often, this long.
constexpr int kPortRetryMs = 200;
constexpr int kPortAttempts = 25;

QString systemLocation(const QString& portName)
{
    const QSerialPortInfo info(portName);
    if (!info.systemLocation().isEmpty())
        return info.systemLocation();
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

QByteArray jsonLine(const std::function<void(JsonWriter&)>& body)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        JsonWriter w(&buffer);
        body(w);
        w.flush();
    }
    // One event, one line: the writer's line breaks stand between tokens (a string never holds a
    // raw one), so they can go.
    QByteArray line = buffer.data();
    line.replace('\n', QByteArray());
    return line + '\n';
}

} // namespace

WatchStation::WatchStation(const CliOptions& options, QIODevice* out, QIODevice* err, QObject* parent)
    : QObject(parent), m_options(options), m_out(out), m_err(err)
{
    m_guard = new QTimer(this);
    m_guard->setSingleShot(true);
    connect(m_guard, &QTimer::timeout, this, [this]() {
        if (m_configureStep != ConfigureStep::None)
            endConfigure(QStringLiteral("failed"), QStringLiteral("configuring took too long and was given up"));
        else
            endDownload(QStringLiteral("failed"), QStringLiteral("the download took too long and was given up"));
    });
}

WatchStation::~WatchStation() = default;

void WatchStation::start()
{
    if (!m_options.configureFile.isEmpty()) {
        // Checked once, before any logger is touched.
        const Profile::ParseResult profile = Profile::read(m_options.configureFile);
        if (!profile.ok) {
            m_err->write(QStringLiteral("logdesk-cli: %1\n").arg(profile.error).toUtf8());
            emit finished(2);
            return;
        }
        m_profile = profile.arguments;
    }
    // A port finder that is never opened: it reports every logger of either identity, with its
    // device path, and finds the logger's serial port in the device registry.
    m_watch = new Plugport(Loglink::kVendorId, Loglink::kProductId, this);
    connect(m_watch, &Plugport::arrival, this, &WatchStation::onArrival);
    connect(m_watch, &Plugport::removed, this, &WatchStation::onRemoved);
    // Loggers plugged in before the watch began count as arrivals.
    for (const quint16 vendor : {quint16(Loglink::kVendorId), quint16(Plugport::kAltVendorId)}) {
        const QList<PlugportInfo> entries = m_watch->getUSBInfo(vendor, Loglink::kProductId);
        for (const PlugportInfo& entry : entries)
            onArrival(usbpath::makeDevicePath(vendor, Loglink::kProductId, usbpath::serialOfInstanceId(entry.instanceId)));
    }
    qCDebug(lcWatch).noquote() << "WatchStation::start" << (m_options.watchDownload ? "downloading" : "watching");
}

void WatchStation::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    qCDebug(lcWatch) << "WatchStation::stop";
    // Every line is written whole and a history file is renamed into place only when complete:
    // nothing is left half-written.
    m_guard->stop();
    if (m_link) {
        m_link->disconnect(this);
        m_link->close();
    }
    emit finished(0);
}

void WatchStation::onArrival(const QString& reportedPath)
{
    // The same device reaches us from events and from the registry, in either case.
    const QString devicePath = reportedPath.toUpper();
    if (m_stopped || m_loggers.contains(devicePath))
        return;
    Logger logger;
    logger.devicePath = devicePath;
    usbpath::parseDevicePath(devicePath, &logger.vendorId, &logger.productId);
    logger.serialNumber = usbpath::serialOfDevicePath(devicePath);
    m_loggers.insert(devicePath, logger);
    findPort(devicePath, 1);
}

void WatchStation::findPort(const QString& devicePath, int attempt)
{
    if (m_stopped || !m_loggers.contains(devicePath))
        return;
    Logger& logger = m_loggers[devicePath];
    const QList<PlugportInfo> entries = m_watch->getUSBInfo(logger.vendorId, logger.productId);
    for (const PlugportInfo& entry : entries) {
        if (usbpath::removalMatchesDevice(devicePath, entry.instanceId)) {
            const QSerialPortInfo info(entry.portName);
            logger.port = systemLocation(entry.portName);
            // The device path carries the serial number upper-cased and made path-safe; the
            // port list has it as the logger gives it.
            if (!info.serialNumber().isEmpty()
                && usbpath::serialToken(info.serialNumber()).toUpper() == logger.serialNumber.toUpper())
                logger.serialNumber = info.serialNumber();
            break;
        }
    }
    if (logger.port.isEmpty() && attempt < kPortAttempts) {
        QTimer::singleShot(kPortRetryMs, this, [this, devicePath, attempt]() { findPort(devicePath, attempt + 1); });
        return;
    }
    qCDebug(lcWatch).noquote() << "WatchStation::arrival" << devicePath << logger.port;
    writeLine(loggerJson("arrival", logger));
    if (logger.port.isEmpty()) {
        m_err->write(QStringLiteral("logdesk-cli: the logger %1 has no serial port the system offers\n")
                         .arg(logger.serialNumber)
                         .toUtf8());
        return;
    }
    if (m_options.watchDownload || !m_options.configureFile.isEmpty()) {
        m_pending.enqueue(devicePath);
        downloadNext();
    }
}

void WatchStation::onRemoved(const QString& reportedPath)
{
    const QString devicePath = reportedPath.toUpper();
    if (m_stopped)
        return;
    Logger logger = m_loggers.take(devicePath);
    if (logger.devicePath.isEmpty()) {
        // Gone before it was ever seen (plugged in before the watch began).
        logger.devicePath = devicePath;
        usbpath::parseDevicePath(devicePath, &logger.vendorId, &logger.productId);
        logger.serialNumber = usbpath::serialOfDevicePath(devicePath);
    }
    m_pending.removeAll(devicePath);
    qCDebug(lcWatch).noquote() << "WatchStation::removed" << devicePath;
    writeLine(loggerJson("removal", logger));
    if (m_link && m_current.devicePath == devicePath)
        m_pulledOut = true; // the download's own port closes with it and ends the download
}

// The volume of a logger under --volume DIR: its own folder DIR/<serial number>, or DIR itself when
// DIR is the one volume (it holds a sample file). Either may appear only after the port, as a volume
// does, DIR itself included: while DIR holds no sample file of its own the logger's folder is
// waited for, and the choice is made again while the download goes on and the import waits.
QString WatchStation::volumeFolder(const QString& dir, const QString& serialNumber)
{
    if (serialNumber.isEmpty())
        return dir;
    const QDir root(dir);
    const QString own = root.filePath(serialNumber);
    if (QFileInfo(own).isDir())
        return own;
    const QStringList samples = root.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files);
    return samples.isEmpty() ? own : dir;
}

void WatchStation::aimAtVolume()
{
    if (m_link && !m_options.volume.isEmpty())
        m_link->setVolumeRoot(volumeFolder(m_options.volume, m_current.serialNumber));
}

void WatchStation::downloadNext()
{
    if (m_stopped || m_link || m_pending.isEmpty())
        return;
    const QString devicePath = m_pending.dequeue();
    if (!m_loggers.contains(devicePath)) {
        downloadNext();
        return;
    }
    m_current = m_loggers.value(devicePath);
    m_pulledOut = false;
    m_link = new Loglink(this);
    aimAtVolume();
    if (!m_link->openDevice(m_current.port, QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                            QSerialPort::OneStop)) {
        QString reason = m_link->lastOpenError();
        if (reason.isEmpty())
            reason = QStringLiteral("it is in use or no longer there");
        endDownload(QStringLiteral("failed"), QStringLiteral("cannot open %1: %2").arg(m_current.port, reason));
        return;
    }
    connect(m_link, &Loglink::ReadStoreDataCompleted, this, &WatchStation::onDownloadCompleted);
    connect(m_link, &Loglink::ReadParamCompleted, this, &WatchStation::onConfigureRead);
    connect(m_link, &Loglink::WriteParamCompleted, this, &WatchStation::onConfigureWritten);
    connect(m_link, &Instrum::closed, this, &WatchStation::onDownloadClosed);
    // The volume may come after the port, DIR with it: chosen again as the download goes on and
    // while the import waits for the volume.
    connect(m_link, &Loglink::downloadProgress, this, &WatchStation::aimAtVolume);
    connect(m_link, &Loglink::volumeWait, this, &WatchStation::aimAtVolume);
    if (!m_options.watchDownload) {
        beginConfigure();
        return;
    }
    m_guard->start(m_downloadTimeout);
    qCDebug(lcWatch).noquote() << "WatchStation::download" << m_current.port;
    m_link->readAllData();
}

void WatchStation::beginConfigure()
{
    qCDebug(lcWatch).noquote() << "WatchStation::configure" << m_current.port;
    m_configureStep = ConfigureStep::ReadBefore;
    m_guard->start(m_downloadTimeout);
    m_link->readParam();
}

void WatchStation::onConfigureRead()
{
    const bool ok = m_link->lastSequenceOk() && !m_pulledOut;
    switch (m_configureStep) {
    case ConfigureStep::ReadBefore: {
        if (!ok) {
            endConfigure(QStringLiteral("failed"), QStringLiteral("the logger did not answer the settings read"));
            return;
        }
        const AssignmentResult parsed = Profile::assignments(m_profile, {}, QDateTime::currentDateTime());
        DeviceParam param = m_link->getDeviceParam();
        applyAssignments(parsed.assignments, param);
        // A profile with one threshold of a pair may cross the logger's other one.
        const QString conflict = thresholdConflict(param);
        if (!parsed.ok || !conflict.isEmpty()) {
            endConfigure(QStringLiteral("failed"), parsed.ok ? conflict : parsed.error);
            return;
        }
        // A logger is changed only when the audit trail can take the entry, as with write.
        const QString unusable = auditCheck(m_options);
        if (!unusable.isEmpty()) {
            endConfigure(QStringLiteral("failed"), unusable);
            return;
        }
        m_before = m_link->getDeviceParam();
        m_written = parsed.assignments;
        param.writeFlag = 1;
        m_configureStep = ConfigureStep::Writing;
        m_link->writeParam(param);
        return;
    }
    case ConfigureStep::ReadAfter: {
        if (!ok) {
            endConfigure(QStringLiteral("failed"), QStringLiteral("the settings were written, but reading them back failed"));
            return;
        }
        // The logger took settings, whether all of the profile or not: the trail says which.
        const DeviceParam& now = m_link->getDeviceParam();
        const QString unaudited = auditAppend(
            m_options, auditaction::settingsWritten(),
            {{QStringLiteral("serial"), now.serialNumber},
             {QStringLiteral("changes"), AuditTrail::settingsChanges(m_before, now)},
             {QStringLiteral("profile"), QFileInfo(m_options.configureFile).fileName()}});
        if (!unaudited.isEmpty()) {
            endConfigure(QStringLiteral("failed"),
                         QStringLiteral("the logger took the profile, but %1").arg(unaudited.left(1).toLower() + unaudited.mid(1)));
            return;
        }
        const QVector<Profile::Mismatch> mismatch = Profile::compare(m_written, now);
        if (!mismatch.isEmpty()) {
            endConfigure(QStringLiteral("mismatch"), QStringLiteral("the logger does not hold the profile as written"),
                         mismatch);
            return;
        }
        if (m_options.startAfter) {
            m_configureStep = ConfigureStep::Starting;
            m_link->cmdStartRecording();
            return;
        }
        endConfigure(QStringLiteral("ok"), QString());
        return;
    }
    case ConfigureStep::Starting:
        // The start sequence ends with its own read of the settings.
        if (!ok) {
            endConfigure(QStringLiteral("failed"), QStringLiteral("configured, but starting the recording failed"));
            return;
        }
        {
            const QString unaudited = auditAppend(m_options, auditaction::recordingStarted(),
                                                  {{QStringLiteral("serial"), m_link->getDeviceParam().serialNumber}});
            if (!unaudited.isEmpty()) {
                endConfigure(QStringLiteral("failed"), QStringLiteral("the recording started, but %1")
                                                           .arg(unaudited.left(1).toLower() + unaudited.mid(1)));
                return;
            }
        }
        endConfigure(QStringLiteral("ok"), QString());
        return;
    default:
        return;
    }
}

void WatchStation::onConfigureWritten()
{
    if (m_configureStep != ConfigureStep::Writing)
        return;
    if (!m_link->lastSequenceOk() || m_pulledOut) {
        endConfigure(QStringLiteral("failed"), QStringLiteral("writing the settings failed: the logger did not "
                                                              "confirm every part, so some settings may have changed"));
        return;
    }
    m_configureStep = ConfigureStep::ReadAfter;
    m_link->readParam();
}

void WatchStation::endConfigure(const QString& outcome, const QString& error, const QVector<Profile::Mismatch>& mismatch)
{
    if (!m_link)
        return;
    m_guard->stop();
    m_configureStep = ConfigureStep::None;
    const Logger logger = m_current;
    const QString told = m_pulledOut && outcome == QLatin1String("failed") ? QStringLiteral("removed") : outcome;
    writeLine(jsonLine([&](JsonWriter& w) {
        w.beginObject();
        w.key("event");
        w.value(QStringLiteral("configured"));
        w.key("port");
        w.value(logger.port);
        w.key("serialNumber");
        w.value(logger.serialNumber);
        w.key("outcome");
        w.value(told);
        w.key("started");
        w.value(m_options.startAfter && outcome == QLatin1String("ok"));
        w.key("mismatch");
        writeMismatches(w, mismatch);
        if (!error.isEmpty()) {
            w.key("error");
            w.value(error);
        }
        w.endObject();
    }));
    if (!error.isEmpty())
        m_err->write(QStringLiteral("logdesk-cli: %1: %2\n").arg(logger.serialNumber, error).toUtf8());
    endLink();
}

void WatchStation::endLink()
{
    Loglink* link = m_link;
    m_link = nullptr;
    if (!link)
        return;
    link->disconnect(this);
    link->close();
    link->deleteLater();
    QTimer::singleShot(0, this, &WatchStation::downloadNext);
}

void WatchStation::onDownloadClosed()
{
    // Pulled out: the pump fails what is left of the sequence and the completion follows.
    m_pulledOut = true;
}

void WatchStation::onDownloadCompleted()
{
    if (m_pulledOut) {
        endDownload(QStringLiteral("removed"), QStringLiteral("the logger was pulled out during the download"));
        return;
    }
    switch (m_link->lastDownloadOutcome()) {
    case Loglink::DownloadOutcome::Ok:
        endDownload(QStringLiteral("ok"), QString());
        return;
    case Loglink::DownloadOutcome::ImportFailed:
        endDownload(QStringLiteral("failed"), QStringLiteral("the sample import failed: %1")
                                                  .arg(DownloadPolicy::importFailureText(m_link->lastImport())));
        return;
    default:
        endDownload(QStringLiteral("failed"), QStringLiteral("the logger did not answer"));
        return;
    }
}

void WatchStation::endDownload(const QString& outcome, const QString& error)
{
    if (!m_link)
        return;
    m_guard->stop();
    Loglink* link = m_link;

    std::unique_ptr<CentralSendOutcome> upload;
    std::unique_ptr<FinishedDownload> finished;
    QString problem = error;
    if (outcome == QLatin1String("ok")) {
        finished = std::make_unique<FinishedDownload>(
            DownloadPolicy::finish(*link, m_options.save ? historyDirOf(m_options) : QString()));
        // An empty logger is no failure of the station's.
        if (finished->store != DownloadStore::NotAsked && finished->store != DownloadStore::Stored
            && finished->store != DownloadStore::NoSamples)
            problem = finished->errorText;
        if (finished->store == DownloadStore::Stored && !databaseOf(m_options).isEmpty())
            upload = std::make_unique<CentralSendOutcome>(
                sendToDatabase(m_options, finished->download, finished->summary, finished->saved, m_err));
    }
    const Download* download = finished ? &finished->download : nullptr;
    const Logger logger = m_current;
    const QByteArray line = jsonLine([&](JsonWriter& w) {
        w.beginObject();
        w.key("event");
        w.value(QStringLiteral("download"));
        w.key("port");
        w.value(logger.port);
        w.key("serialNumber");
        w.value(logger.serialNumber);
        w.key("outcome");
        w.value(problem.isEmpty() || outcome != QLatin1String("ok") ? outcome : QStringLiteral("failed"));
        if (download) {
            w.key("deviceId");
            w.value(qint64(download->device.deviceId));
            w.key("description");
            w.value(download->device.description);
            w.key("count");
            w.value(qint64(download->count()));
            w.key("announced");
            w.value(qint64(download->announcedCount));
            w.key("summary");
            writeSummaryJson(w, *download, finished->summary);
            if (finished->store == DownloadStore::Stored)
                writeHistorySavedJson(w, finished->saved);
            if (upload)
                writeUploadJson(w, *upload);
        }
        if (!problem.isEmpty()) {
            w.key("error");
            w.value(problem);
        }
        w.endObject();
    });
    writeLine(line);
    if (finished) {
        for (const QString& warning : finished->warnings)
            m_err->write(QStringLiteral("logdesk-cli: %1: %2\n").arg(logger.serialNumber, warning).toUtf8());
    }
    if (!problem.isEmpty())
        m_err->write(QStringLiteral("logdesk-cli: %1: %2\n").arg(logger.serialNumber, problem).toUtf8());
    if (!m_options.configureFile.isEmpty() && !m_stopped) {
        // Configuring clears the logger's recording: only a download that is safely kept allows it.
        if (outcome == QLatin1String("ok") && problem.isEmpty()) {
            beginConfigure();
            return;
        }
        endConfigure(QStringLiteral("skipped"), QStringLiteral("not configured: the download did not succeed, and "
                                                               "configuring would lose the logger's data"));
        return;
    }
    endLink();
}

QByteArray WatchStation::loggerJson(const char* event, const Logger& logger) const
{
    return jsonLine([&](JsonWriter& w) {
        w.beginObject();
        w.key("event");
        w.value(QString::fromLatin1(event));
        w.key("port");
        if (logger.port.isEmpty())
            w.null();
        else
            w.value(logger.port);
        w.key("serialNumber");
        w.value(logger.serialNumber);
        w.key("vendorId");
        w.value(qint64(logger.vendorId));
        w.key("productId");
        w.value(qint64(logger.productId));
        w.endObject();
    });
}

bool WatchStation::writeLine(const QByteArray& json)
{
    // One write per line, so a reader never sees half an event.
    if (m_out->write(json) == json.size())
        return true;
    m_err->write("logdesk-cli: cannot write the standard output\n");
    stop();
    return false;
}
