#pragma once

#include "cliargs.h"
#include "recordfields.h"

#include <QObject>
#include <QString>

#include <memory>

class Download;
class JsonWriter;
class ProgressLine;
class Loglink;
class QIODevice;
class Summary;
struct HistorySaveResult;
struct CentralSendOutcome;
struct FinishedDownload;
class ExportFile;
class QTimer;

// The tool's exit codes.
enum CliExit {
    ExitOk = 0,
    ExitLogger = 1,   // the logger did not answer, or a command of the sequence failed
    ExitUsage = 2,    // unknown command, field or value; output that cannot be written
    ExitNoLogger = 3, // no logger found, or its port cannot be opened
    ExitImport = 4,   // the sample import failed (no volume, no CSV file, file unreadable)
    ExitHistory = 5,  // a history file is missing or unreadable, or the history could not be saved or changed
    ExitDatabase = 6, // the central store could not be reached, refused the login, or holds a newer schema
    ExitIntegrity = 7, // a stored download was changed after it was saved, or the audit trail is broken
};

// Runs one command of the tool against a logger through Loglink, driven by its completion
// signals, and reports the exit code through finished(). JSON goes to out, messages to err.
class CliRunner : public QObject
{
    Q_OBJECT
public:
    CliRunner(const CliOptions& options, QIODevice* out, QIODevice* err, QObject* parent = nullptr);
    ~CliRunner() override;

    // Starts the command; call it once the event loop runs.
    void start();
    // How long one step (a sequence up to its completion signal) may take before the tool
    // gives up. The command pump already bounds a silent logger; this is the last resort.
    void setStepTimeout(int msecs) { m_stepTimeout = msecs; }

    // Why the volume folder named with --volume was not found when the wait for it ended: it is
    // a file, it does not exist, or it came only after the wait.
    static QString namedVolumeProblem(const QString& folder);

signals:
    void finished(int exitCode);

private:
    enum class Step { Idle, ReadBefore, Writing, Starting, Stopping, ReadAfter, Downloading, Done };

    void listPorts();
    bool openLogger();
    void enterStep(Step step, int timeout);
    void onReadParamCompleted();
    void onWriteParamCompleted();
    void onReadStoreDataCompleted();
    void onClosed();
    void onGuardTimeout();
    // False when the standard output could not take the JSON.
    bool printDevice();
    bool printDownload();
    // The download as a value, saved to the history with --save (historycommands.cpp).
    void prepareDownload();
    void writeDownloadExtras(JsonWriter& w) const;
    // Progress of the download on standard error when it is a terminal.
    void showDownloadProgress();
    void finishWithDevice();
    // profile save: the settings read into the profile file.
    void finishWithProfile();
    // write --profile: the settings read back, compared with those written.
    void finishWithComparison();
    // The audit entry of a write, start or stop that succeeded, then the device printed.
    void finishAudited(const QString& action);
    QString importFailureReason() const;
    void warn(const QString& message);
    void finish(int code, const QString& message = QString());

    CliOptions m_options;
    QIODevice* m_out;
    QIODevice* m_err;
    Loglink* m_link = nullptr;
    QTimer* m_guard = nullptr;
    std::unique_ptr<ExportFile> m_csv;
    std::unique_ptr<FinishedDownload> m_finished;
    std::unique_ptr<CentralSendOutcome> m_upload;
    std::unique_ptr<ProgressLine> m_progress;
    QVector<FieldAssignment> m_assignments;
    DeviceParam m_before; // the settings as read before a write, for the audit trail
    Step m_step = Step::Idle;
    int m_stepTimeout = 60000;
};

// The text of --help.
QString cliHelpText();
