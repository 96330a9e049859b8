/*
 * CliRunner carries out one command of the tool. History and audit commands run straight through
 * and finish at once. Every other command first checks what it can without a logger (assignments,
 * profile, export targets, the CSV file, the audit trail), then opens the port and moves through a
 * small state machine. Loglink's completion signals drive that machine, and m_step tells each
 * handler what the signal means. Each step restarts the single-shot guard timer. Every path ends
 * in finish(), which acts only on its first call, stops the guard and emits finished with the exit
 * code.
 */
#include "clirunner.h"

#include "auditcommands.h"
#include "exportoutput.h"
#include "historycommands.h"
#include "jsonwriter.h"
#include "progressline.h"
#include "recordoutput.h"

#include <centralstore.h>
#include <csvexport.h>
#include <download.h>
#include <downloadpolicy.h>
#include <historystore.h>
#include <reportcontent.h>
#include <exportfile.h>
#include <loglink.h>
#include <profile.h>
#include <summary.h>

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QTimer>

#include <cerrno>

Q_LOGGING_CATEGORY(lcCli, "logdesk.cli")

namespace {

// A download may wait about eleven seconds for the volume and then read a large file.
constexpr int kDownloadTimeoutFactor = 3;

// The port is there but this user may not read and write it: the usual state of a logger on a
// system without the package's udev rule, for a user outside the dialout group.
bool accessDenied(const QString& path)
{
    // Gives true only for a path that exists and lacks read or write permission. A path that does
    // not exist gives false, so the permission hint is never added for a port that is simply
    // absent.
    const QFileInfo info(path);
    return info.exists() && !(info.isReadable() && info.isWritable());
}

} // namespace

// The guard is a child of the runner and single-shot, so it fires at most once per enterStep;
// finish stops it so it cannot end a finished command a second time.
CliRunner::CliRunner(const CliOptions& options, QIODevice* out, QIODevice* err, QObject* parent)
    : QObject(parent), m_options(options), m_out(out), m_err(err)
{
    m_guard = new QTimer(this);
    m_guard->setSingleShot(true);
    connect(m_guard, &QTimer::timeout, this, &CliRunner::onGuardTimeout);
}

CliRunner::~CliRunner()
{
    // Closing the port on the way out is no lost connection.
    if (m_link) {
        // Cuts every connection from the link to this runner before the link is deleted, so no
        // signal the link emits while closing reaches a handler of a runner being destroyed.
        disconnect(m_link, nullptr, this, nullptr);
        delete m_link;
    }
}

// Clears any progress line first, so the warning is not written into the middle of it on standard
// error.
void CliRunner::warn(const QString& message)
{
    if (m_progress)
        m_progress->clear();
    m_err->write(QStringLiteral("logdesk-cli: warning: %1\n").arg(message).toUtf8());
}

// Only the first call counts: a guard timeout or a closed signal that arrives after the command
// ended is ignored because m_step is already Done. The progress line is reset before the message
// is written, and an empty message writes nothing to err.
void CliRunner::finish(int code, const QString& message)
{
    if (m_step == Step::Done)
        return;
    qCDebug(lcCli).noquote() << "CliRunner::finish" << code;
    m_step = Step::Done;
    m_guard->stop();
    m_progress.reset();
    if (!message.isEmpty())
        m_err->write(QStringLiteral("logdesk-cli: %1\n").arg(message).toUtf8());
    emit finished(code);
}

void CliRunner::start()
{
    qCDebug(lcCli).noquote() << "CliRunner::start" << commandName(m_options.command);
    // History and audit need no logger, so they return before a Loglink is created and their exit
    // code goes straight to finish.
    if (m_options.command == CliOptions::Command::History) {
        finish(runHistoryCommand(m_options, m_out, m_err));
        return;
    }
    if (m_options.command == CliOptions::Command::Audit) {
        finish(runAuditCommand(m_options, m_out, m_err));
        return;
    }
    m_link = new Loglink(this);

    // Listing ports needs the link to search, but no port is opened.
    if (m_options.command == CliOptions::Command::Ports) {
        listPorts();
        return;
    }

    // The profile's values and the FIELD=VALUE arguments are merged, or the arguments alone are
    // parsed. Any error ends with ExitUsage before a port is touched, and the result is kept in
    // m_assignments for the write and the later comparison.
    if (m_options.command == CliOptions::Command::Write) {
        // A profile is checked whole before the logger is asked anything.
        AssignmentResult parsed;
        if (!m_options.profileFile.isEmpty()) {
            const Profile::ParseResult profile = Profile::read(m_options.profileFile);
            if (!profile.ok) {
                finish(ExitUsage, profile.error);
                return;
            }
            parsed = Profile::assignments(profile.arguments, m_options.assignments, QDateTime::currentDateTime());
        } else {
            parsed = parseAssignments(m_options.assignments, QDateTime::currentDateTime());
        }
        if (!parsed.ok) {
            finish(ExitUsage, parsed.error);
            return;
        }
        // Warnings are printed but do not stop the write.
        for (const QString& w : parsed.warnings)
            warn(w);
        m_assignments = parsed.assignments;
    }

    if (m_options.command == CliOptions::Command::Download) {
        // Export targets of a download are checked here, so a bad target ends the command before a
        // long download.
        const QString bad = checkExportTargets(m_options, false);
        if (!bad.isEmpty()) {
            finish(ExitUsage, bad);
            return;
        }
    }

    if (!m_options.csvFile.isEmpty()) {
        // Opened before the logger is asked anything, so a bad path costs no download. A target
        // that is no regular file (a device, a FIFO, /dev/stdout) is written in place, never
        // replaced by a file renamed over it.
        m_csv = std::make_unique<ExportFile>(m_options.csvFile);
        if (!m_csv->open()) {
            finish(ExitUsage, QStringLiteral("cannot write %1: %2").arg(m_options.csvFile, m_csv->errorString()));
            return;
        }
    }

    // What changes a logger or writes a record is done only when the audit trail can take its entry.
    const bool exports = !m_options.csvFile.isEmpty() || !m_options.xlsxFile.isEmpty() || !m_options.pdfFile.isEmpty();
    // Read, Profile and a download with no export and no --save skip this check, because they
    // change nothing and write no record. A trail that cannot take an entry ends with ExitHistory
    // before the logger is opened.
    if (m_options.command == CliOptions::Command::Write || m_options.command == CliOptions::Command::Start
        || m_options.command == CliOptions::Command::Stop
        || (m_options.command == CliOptions::Command::Download && (exports || m_options.save))) {
        const QString unusable = auditCheck(m_options);
        if (!unusable.isEmpty()) {
            finish(ExitHistory, unusable);
            return;
        }
    }

    // Without --volume the link keeps its own search for the logger's volume.
    if (!m_options.volume.isEmpty())
        m_link->setVolumeRoot(m_options.volume);

    // openLogger has already called finish when it fails.
    if (!openLogger())
        return;

    // The handlers are connected only once the port is open, so nothing from the link reaches the
    // runner before this point.
    connect(m_link, &Loglink::ReadParamCompleted, this, &CliRunner::onReadParamCompleted);
    connect(m_link, &Loglink::WriteParamCompleted, this, &CliRunner::onWriteParamCompleted);
    connect(m_link, &Loglink::ReadStoreDataCompleted, this, &CliRunner::onReadStoreDataCompleted);
    connect(m_link, &Instrum::closed, this, &CliRunner::onClosed);

    // A download gets three times the step timeout; with the default 60000 ms the guard allows 180
    // s. Every other command begins by reading the settings.
    if (m_options.command == CliOptions::Command::Download) {
        showDownloadProgress();
        enterStep(Step::Downloading, m_stepTimeout * kDownloadTimeoutFactor);
        m_link->readAllData();
    } else {
        enterStep(Step::ReadBefore, m_stepTimeout);
        m_link->readParam();
    }
}

void CliRunner::listPorts()
{
    // One line per logger, with the port name and description separated by a tab. No logger means
    // ExitNoLogger, and nothing is written to out.
    const QList<SerialPortDescription> ports = m_link->loggerPorts();
    if (ports.isEmpty()) {
        finish(ExitNoLogger, QStringLiteral("no logger found"));
        return;
    }
    QByteArray text;
    for (const SerialPortDescription& port : ports)
        text += QStringLiteral("%1\t%2\n").arg(port.portName, port.description).toUtf8();
    m_out->write(text);
    finish(ExitOk);
}

// A named port is opened by its name. Otherwise the first logger found is used, with a warning
// when there are several. Both use 115200 baud, 8 data bits, no parity and one stop bit. On
// failure it finishes with ExitNoLogger and returns false, so the caller only returns.
bool CliRunner::openLogger()
{
    QString name = m_options.port;
    bool ok = false;
    if (!name.isEmpty()) {
        ok = m_link->openDevice(name, QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                                QSerialPort::OneStop);
    } else {
        const QList<SerialPortDescription> ports = m_link->loggerPorts();
        if (ports.isEmpty()) {
            finish(ExitNoLogger, QStringLiteral("no logger found: plug one in, or name its port with --port"));
            return false;
        }
        // name takes the system location of the port, so the messages and accessDenied use a path
        // rather than a bare port name.
        name = ports.first().systemLocation;
        if (ports.size() > 1)
            warn(QStringLiteral("%1 loggers found, using %2; choose one with --port").arg(ports.size()).arg(name));
        ok = m_link->open(ports.first(), QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                          QSerialPort::OneStop);
    }
    if (!ok) {
        QString reason = m_link->lastOpenError();
        // When the link gives no reason, a generic one stands in, and the permission hint is
        // appended after it.
        if (reason.isEmpty())
            reason = QStringLiteral("it is not a logger's port or is already in use");
        if (accessDenied(name))
            reason += QStringLiteral("\nYour user may not use this port. Install the Logdesk package, whose udev rule "
                                     "gives the user at the desktop access to the logger, and plug the logger in "
                                     "again; or add your user to the dialout group (sudo adduser $USER dialout) "
                                     "and log in again.");
        finish(ExitNoLogger, QStringLiteral("cannot open %1: %2").arg(name, reason));
        return false;
    }
    qCDebug(lcCli).noquote() << "CliRunner::openLogger" << name;
    return true;
}

// Restarting the guard gives every step the full timeout; time spent in earlier steps is not
// counted.
void CliRunner::enterStep(Step step, int timeout)
{
    qCDebug(lcCli).noquote() << "CliRunner::enterStep" << int(step);
    m_step = step;
    m_guard->start(timeout);
}

// One signal serves several steps. A write goes ReadBefore, Writing, ReadAfter; a stop goes
// ReadBefore, Stopping, ReadAfter; a start goes ReadBefore, Starting. Read and Profile end at
// ReadBefore. A completion in any other step is ignored.
void CliRunner::onReadParamCompleted()
{
    const bool ok = m_link->lastSequenceOk();
    switch (m_step) {
    case Step::ReadBefore:
        if (!ok) {
            finish(ExitLogger, QStringLiteral("the logger did not answer the settings read"));
            return;
        }
        switch (m_options.command) {
        case CliOptions::Command::Write: {
            // The assignments change a copy; m_before keeps the settings as read, so the audit
            // entry can list what changed.
            DeviceParam param = m_link->getDeviceParam();
            m_before = param;
            applyAssignments(m_assignments, param);
            // A threshold given alone may cross the logger's other one: nothing is written then.
            const QString conflict = thresholdConflict(param);
            if (!conflict.isEmpty()) {
                finish(ExitUsage, conflict);
                return;
            }
            param.writeFlag = 1;
            enterStep(Step::Writing, m_stepTimeout);
            m_link->writeParam(param);
            return;
        }
        case CliOptions::Command::Start:
            enterStep(Step::Starting, m_stepTimeout);
            m_link->cmdStartRecording();
            return;
        case CliOptions::Command::Stop:
            enterStep(Step::Stopping, m_stepTimeout);
            m_link->cmdStopRecording();
            return;
        case CliOptions::Command::Profile:
            finishWithProfile();
            return;
        default:
            finishWithDevice();
            return;
        }
    case Step::Starting:
        // The start sequence ends with its own read of the device settings.
        if (!ok) {
            finish(ExitLogger, QStringLiteral("starting the recording failed: the logger did not confirm it"));
            return;
        }
        finishAudited(auditaction::recordingStarted());
        return;
    case Step::ReadAfter:
        if (!ok) {
            finish(ExitLogger, QStringLiteral("the settings were written, but reading them back failed"));
            return;
        }
        // A stop also reaches ReadAfter, through onWriteParamCompleted, so the command decides
        // which action is audited.
        finishAudited(m_options.command == CliOptions::Command::Stop ? auditaction::recordingStopped()
                                                                      : auditaction::settingsWritten());
        return;
    case Step::Downloading:
        // The settings part of a download: its failures are listed at the end.
        return;
    default:
        return;
    }
}

// The completion of both the settings write and the stop command arrives here. Success in either
// step leads to a read-back; in every other step the signal is ignored.
void CliRunner::onWriteParamCompleted()
{
    const bool ok = m_link->lastSequenceOk();
    if (m_step == Step::Writing && !ok) {
        finish(ExitLogger, QStringLiteral("writing the settings failed: the logger did not confirm every part, "
                                          "so some settings may have changed; read them to check"));
        return;
    }
    if (m_step == Step::Stopping && !ok) {
        finish(ExitLogger, QStringLiteral("stopping the recording failed: the logger did not confirm it"));
        return;
    }
    if (m_step == Step::Writing || m_step == Step::Stopping) {
        enterStep(Step::ReadAfter, m_stepTimeout);
        m_link->readParam();
    }
}

// prepareDownload turns the finished transfer into m_finished, which everything below reads.
void CliRunner::onReadStoreDataCompleted()
{
    if (m_step != Step::Downloading)
        return;
    prepareDownload();
    const FinishedDownload& f = *m_finished;
    switch (f.end) {
    case DownloadEnd::NotAnswered:
    case DownloadEnd::Cancelled: // the tool never stops a download itself
        finish(ExitLogger, f.errorText);
        return;
    case DownloadEnd::ImportFailed:
        finish(ExitImport, QStringLiteral("the sample import failed: %1").arg(importFailureReason()));
        return;
    case DownloadEnd::Read:
    case DownloadEnd::Empty:
        break;
    }
    for (const QString& warning : f.warnings)
        warn(warning);
    // Every output that can be written is written: one that fails costs only itself, and each
    // failure is told. An output that failed decides the exit code before a save that failed.
    QStringList failures;
    // The first failure sets the code, and a later ExitUsage overrides it. For example, a CSV
    // audit failure (5) followed by an XLSX failure (2) exits with 2, while a failed save (5)
    // after an export failure (2) leaves 2.
    int code = ExitOk;
    const auto failed = [&](int exitCode, const QString& text) {
        failures << text;
        if (code == ExitOk || exitCode == ExitUsage)
            code = exitCode;
    };
    if (!printDownload())
        failed(ExitUsage, QStringLiteral("cannot write the standard output"));
    if (m_csv) {
        // errno is cleared so that the value passed to setWriteError comes from this write, not
        // from an earlier call.
        errno = 0;
        if (!CsvExport::writeTo(m_csv->device(), f.download, CsvFormat::Plain))
            m_csv->setWriteError(errno);
        // Only a CSV file that was committed gets its audit entry.
        if (!m_csv->commit()) {
            failed(ExitUsage, QStringLiteral("cannot write %1: %2").arg(m_options.csvFile, m_csv->errorString()));
        } else {
            const QString unaudited = auditExport(m_options, m_options.csvFile, QStringLiteral("csv"), f.download);
            if (!unaudited.isEmpty())
                failed(ExitHistory, unaudited);
        }
    }
    // When the download was stored, the report record carries the stored state, its fingerprint
    // and the time it was saved, marked intact.
    ReportRecord record;
    const bool stored = f.store == DownloadStore::Stored;
    if (stored) {
        record.stored = true;
        record.integrity.state = IntegrityState::Intact;
        record.integrity.fingerprint = f.saved.fingerprint;
        record.integrity.savedAt = f.saved.savedAt;
    }
    const QStringList exportsFailed = writeExports(f.download, f.summary, m_options, false, m_err,
                                                   stored ? f.saved.filePath : QString(), &record);
    for (const QString& text : exportsFailed)
        failed(ExitUsage, text);
    // NotAsked means no --save was given; any other state except Stored is a save that failed.
    if (f.store != DownloadStore::NotAsked && f.store != DownloadStore::Stored)
        failed(ExitHistory, f.errorText);
    // Every failure but the last is written here; the last one becomes finish's message. Three
    // failures give two lines here and the third from finish.
    for (int i = 0; i + 1 < failures.size(); ++i)
        m_err->write(QStringLiteral("logdesk-cli: %1\n").arg(failures.at(i)).toUtf8());
    finish(code, failures.isEmpty() ? QString() : failures.last());
}

void CliRunner::onClosed()
{
    // In every other step a close ends the command with ExitLogger as a lost connection.
    if (m_step == Step::Downloading) {
        // The volume of a logger pulled out never appears: no waiting for it.
        m_link->stopDownload();
        finish(ExitLogger, QStringLiteral("the logger was disconnected during the download"));
        return;
    }
    finish(ExitLogger, QStringLiteral("the connection to the logger was lost"));
}

void CliRunner::onGuardTimeout()
{
    // The interval is in milliseconds and divided as an integer: 180000 gives 180 seconds.
    finish(ExitLogger, QStringLiteral("the logger did not finish within %1 seconds").arg(m_guard->interval() / 1000));
}

QString CliRunner::importFailureReason() const
{
    // Only a missing volume that the user named gets the folder diagnosis; every other import
    // error takes the policy's text.
    const Loglink::ImportReport report = m_link->lastImport();
    // The volume the user named with --volume: say what is wrong with it.
    if (report.error == Loglink::ImportError::NoVolume && !m_options.volume.isEmpty())
        return namedVolumeProblem(m_options.volume);
    return DownloadPolicy::importFailureText(report);
}

// The folder is checked at the time of the call: one that is a directory now must have appeared
// after the wait ended.
QString CliRunner::namedVolumeProblem(const QString& folder)
{
    const QFileInfo info(folder);
    const QString path = QDir::toNativeSeparators(folder);
    if (info.isDir())
        return QStringLiteral("the volume folder %1 appeared only after the wait for it ended; run the command again")
            .arg(path);
    if (info.exists())
        return QStringLiteral("%1 is a file, not a folder").arg(path);
    return QStringLiteral("the volume folder %1 does not exist").arg(path);
}

// The entry always carries the serial number, and a settings write also records the changes
// between m_before and the settings read back. If the entry cannot be appended, the device is
// still printed because the logger already changed. The command then exits with ExitHistory, and
// the first letter of the failure text is lowered to fit the sentence.
void CliRunner::finishAudited(const QString& action)
{
    const DeviceParam& now = m_link->getDeviceParam();
    AuditFields fields{{QStringLiteral("serial"), now.serialNumber}};
    if (action == auditaction::settingsWritten())
        fields.append({QStringLiteral("changes"), AuditTrail::settingsChanges(m_before, now)});
    const QString failed = auditAppend(m_options, action, fields);
    if (!failed.isEmpty()) {
        printDevice();
        finish(ExitHistory, QStringLiteral("the logger did it, but %1").arg(failed.left(1).toLower() + failed.mid(1)));
        return;
    }
    // A write from a profile checks the read-back against what was written; every other audited
    // command prints the device.
    if (!m_options.profileFile.isEmpty() && m_options.command == CliOptions::Command::Write)
        finishWithComparison();
    else
        finishWithDevice();
}

void CliRunner::finishWithDevice()
{
    if (printDevice())
        finish(ExitOk);
    else
        finish(ExitUsage, QStringLiteral("cannot write the standard output"));
}

// Saves the settings just read, with the device ID only under --with-id. It then prints a small
// object naming the file and the serial number. A failed save ends with ExitUsage and prints
// nothing.
void CliRunner::finishWithProfile()
{
    const DeviceParam param = m_link->getDeviceParam();
    QString error;
    if (!Profile::save(m_options.profileFile, param, m_options.withId, &error)) {
        finish(ExitUsage, error);
        return;
    }
    JsonWriter w(m_out);
    w.beginObject();
    w.key("profile");
    w.value(m_options.profileFile);
    w.key("serialNumber");
    w.value(param.serialNumber);
    w.endObject();
    w.finishLine();
    if (!w.flush()) {
        finish(ExitUsage, QStringLiteral("cannot write the standard output"));
        return;
    }
    finish(ExitOk);
}

// The device and the mismatch list are printed even when they differ. Mismatches then end with
// ExitLogger and a message naming the fields joined by commas.
void CliRunner::finishWithComparison()
{
    const QVector<Profile::Mismatch> mismatches = Profile::compare(m_assignments, m_link->getDeviceParam());
    JsonWriter w(m_out);
    w.beginObject();
    w.key("device");
    writeDeviceParam(w, m_link->getDeviceParam());
    w.newline();
    w.key("mismatch");
    writeMismatches(w, mismatches);
    w.endObject();
    w.finishLine();
    if (!w.flush()) {
        finish(ExitUsage, QStringLiteral("cannot write the standard output"));
        return;
    }
    if (!mismatches.isEmpty()) {
        QStringList names;
        for (const Profile::Mismatch& m : mismatches)
            names << m.field;
        finish(ExitLogger, QStringLiteral("mismatch: the logger does not hold %1 as written")
                               .arg(names.join(QStringLiteral(", "))));
        return;
    }
    finish(ExitOk);
}

// Returns the flush result: false when the standard output could not take the JSON.
bool CliRunner::printDevice()
{
    JsonWriter w(m_out);
    w.beginObject();
    w.key("device");
    writeDeviceParam(w, m_link->getDeviceParam());
    w.endObject();
    w.finishLine();
    return w.flush();
}

// One JSON object holding the settings, the data parameters, the records, the marks, the requests
// that failed, and the row counts of the import next to the count the logger announced.
// writeDownloadExtras adds its keys before the object closes.
bool CliRunner::printDownload()
{
    JsonWriter w(m_out);
    w.beginObject();
    w.key("device");
    writeDeviceParam(w, m_link->getDeviceParam());
    w.newline();
    w.key("data");
    writeDataParam(w, m_link->getDataParam());
    w.newline();
    w.key("records");
    writeSamples(w, m_link->getDataStore());
    w.newline();
    w.key("marks");
    writeMarks(w, m_link->getDataStore());
    w.newline();
    w.key("incomplete");
    writeRequestNames(w, m_link->lastDownloadFailedRequests());
    w.newline();
    w.key("importedRows");
    w.value(qint64(m_link->lastImport().rows));
    w.key("unreadableRows");
    w.value(qint64(m_link->lastImport().unreadableRows));
    w.key("announcedCount");
    w.value(qint64(m_link->getDataParam().recordCount));
    writeDownloadExtras(w);
    w.endObject();
    w.finishLine();
    return w.flush();
}
