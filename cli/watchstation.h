#pragma once

#include "cliargs.h"
#include <profile.h>

#include <QHash>
#include <QObject>
#include <QQueue>
#include <QString>

class Loglink;
class Plugport;
class QIODevice;
class QTimer;

// logdesk-cli watch: reports every logger that is plugged in or pulled out, one JSON line each,
// and with --download downloads each logger as it arrives (one after the other), one JSON line
// per download; with --configure it gives each logger a profile (after its download, when both are
// asked for), one JSON line per logger. Runs until stop() (SIGINT, SIGTERM), which ends it with
// exit code 0.
class WatchStation : public QObject
{
    Q_OBJECT
public:
    WatchStation(const CliOptions& options, QIODevice* out, QIODevice* err, QObject* parent = nullptr);
    ~WatchStation() override;

    void start();
    void stop();
    // How long a download may take before it is given up (the pump already bounds a silent
    // logger, the import its volume wait: this is the last resort).
    void setDownloadTimeout(int msecs) { m_downloadTimeout = msecs; }

signals:
    void finished(int exitCode);

private:
    struct Logger
    {
        QString devicePath; // as the watcher reports it
        QString serialNumber;
        quint16 vendorId = 0;
        quint16 productId = 0;
        QString port;       // the serial device, once found
    };

    void onArrival(const QString& devicePath);
    void onRemoved(const QString& devicePath);
    void findPort(const QString& devicePath, int attempt);
    void downloadNext();
    static QString volumeFolder(const QString& dir, const QString& serialNumber);
    // Points the download in progress at its logger's volume under --volume.
    void aimAtVolume();
    void onDownloadCompleted();
    void onDownloadClosed();
    void endDownload(const QString& outcome, const QString& error);
    // The profile on the open link: read, write, read back and compare, then start with --start.
    void beginConfigure();
    void onConfigureRead();
    void onConfigureWritten();
    void endConfigure(const QString& outcome, const QString& error,
                      const QVector<Profile::Mismatch>& mismatch = {});
    void endLink();
    bool writeLine(const QByteArray& json);
    QByteArray loggerJson(const char* event, const Logger& logger) const;

    CliOptions m_options;
    QIODevice* m_out;
    QIODevice* m_err;
    Plugport* m_watch = nullptr;
    QHash<QString, Logger> m_loggers; // present loggers by device path
    QQueue<QString> m_pending;        // device paths waiting for their download
    Loglink* m_link = nullptr;        // the download in progress
    Logger m_current;
    bool m_pulledOut = false;
    QTimer* m_guard = nullptr;
    int m_downloadTimeout = 180000;
    bool m_stopped = false;
    enum class ConfigureStep { None, ReadBefore, Writing, ReadAfter, Starting };
    ConfigureStep m_configureStep = ConfigureStep::None;
    QStringList m_profile;                 // the --configure profile as FIELD=VALUE, checked at the start
    QVector<FieldAssignment> m_written;    // what the logger was given
    DeviceParam m_before;                  // its settings before, for the audit trail's changes
};

// Calls station->stop() on SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows), on the GUI
// thread. Per platform.
void installStopHandler(WatchStation* station);
