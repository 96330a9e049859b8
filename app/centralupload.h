#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// The window's uploads to the central store. They run in the command-line tool's "history sync",
// started as a child process: the same code that sends the command line's and the station's
// downloads, and the window never waits for a server (a database that does not answer holds up a
// connection for its whole time-out; a large download takes seconds to send). The address goes
// to the child in its environment, never on its command line, where other users could read it.
class CentralUpload : public QObject
{
    Q_OBJECT
public:
    explicit CentralUpload(QObject* parent = nullptr);
    ~CentralUpload() override;

    // url without its password; password for this run only (empty: libpq's .pgpass or PGPASSWORD).
    // An empty url: none set, nothing is sent.
    void setDatabase(const QString& url, const QString& password);
    bool isSet() const { return !m_url.isEmpty(); }
    // The command-line tool to run; by default the one beside the program.
    void setProgram(const QString& path) { m_program = path; }
    QString program() const;

    // A download the window saved in folder: marked "not yet sent" (the files it replaced lose
    // their marks), then everything of the folder not yet sent is sent.
    void queueSaved(const QString& folder, const QString& file, const QStringList& replaced);
    // Sends every download of folder not yet sent: those left pending and those saved while no
    // central store was set (PendingUploads::unsent). A call while a sync runs makes one more run
    // after it.
    void sync(const QString& folder);
    bool isRunning() const { return m_process != nullptr; }

signals:
    // One sync ended: sent downloads, those still waiting, and why the first one failed (English,
    // from the command-line tool; empty when none did).
    void finished(int sent, int pending, const QString& error);
    // A sync sent or tried download `done` of `total` (it runs on after a download that failed on
    // its own, stops at a server that cannot be reached).
    void progress(int done, int total);

private:
    void start();
    void readLines();
    void processEnded();

    QString m_url;
    QString m_password;
    QString m_program;
    QString m_folder;
    bool m_again = false;
    int m_sent = 0;
    QString m_error;
    QByteArray m_partLine;
    QProcess* m_process = nullptr;
};
