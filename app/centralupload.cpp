/*
 * Runs the command-line tool's history sync as a child process and turns its output into progress
 * and finished signals. sync() starts a run only when no child is running and the folder holds
 * unsent downloads. A call made during a run just records the folder and sets m_again, so
 * processEnded starts one more run with the latest folder. m_process is non-null exactly while a
 * child runs, which is what isRunning reports.
 */
#include "centralupload.h"

#include "app_log.h"

#include <uploadmarks.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

CentralUpload::CentralUpload(QObject* parent) : QObject(parent)
{
}

CentralUpload::~CentralUpload()
{
    // An upload cut off here is rolled back by the server; its download stays "not yet sent".
    if (m_process) {
        // Disconnected before the kill so that the child's end does not run processEnded, which
        // would emit finished while this object is being destroyed.
        m_process->disconnect(this);
        m_process->kill();
        // Waits at most one second for the killed child to end.
        m_process->waitForFinished(1000);
    }
}

void CentralUpload::setDatabase(const QString& url, const QString& password)
{
    m_url = url;
    m_password = password;
}

QString CentralUpload::program() const
{
    if (!m_program.isEmpty())
        return m_program;
    // Searches only the program's own folder, not PATH; the result is empty when the tool is not
    // there.
    return QStandardPaths::findExecutable(QStringLiteral("logdesk-cli"), {QCoreApplication::applicationDirPath()});
}

void CentralUpload::queueSaved(const QString& folder, const QString& file, const QStringList& replaced)
{
    if (!isSet())
        return;
    // Marks of replaced files are dropped before the new file is marked, so one download does not
    // count twice as unsent.
    for (const QString& older : replaced)
        PendingUploads::forget(older);
    if (!PendingUploads::mark(file))
        qCWarning(lcApp) << "CentralUpload::queueSaved cannot mark" << file << "as not yet sent";
    sync(folder);
}

void CentralUpload::sync(const QString& folder)
{
    if (!isSet() || folder.isEmpty())
        return;
    if (m_process) {
        // Only the last folder asked for during a run is synced afterwards; any earlier request is
        // overwritten.
        m_again = true;
        m_folder = folder;
        return;
    }
    m_folder = folder;
    // Read from the folder's listing alone: nothing left to send costs no file read.
    if (PendingUploads::unsent(folder).isEmpty())
        return;
    start();
}

void CentralUpload::start()
{
    const QString cli = program();
    if (cli.isEmpty()) {
        // No child can start, so the run reports nothing sent and every unsent download as
        // pending. m_process stays null, so a later sync tries again.
        emit finished(0, PendingUploads::unsent(m_folder).size(),
                      QStringLiteral("the command-line tool logdesk-cli was not found beside the program"));
        return;
    }
    m_process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOGDESK_DB"), m_url);
    // An empty password leaves any PGPASSWORD inherited from the system environment as it was.
    if (!m_password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), m_password);
    m_process->setProcessEnvironment(env);
    m_process->setProgram(cli);
    m_process->setArguments({QStringLiteral("history"), QStringLiteral("sync"), QStringLiteral("--history-dir"),
                             QDir::toNativeSeparators(m_folder)});
    // Per-run results are reset at start, not in processEnded, because processEnded reads them for
    // the finished signal.
    m_sent = 0;
    m_error.clear();
    m_partLine.clear();
    connect(m_process, &QProcess::readyReadStandardOutput, this, &CentralUpload::readLines);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CentralUpload::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A child that never started emits no finished signal, so this ends the run instead; other
        // errors wait for finished.
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    qCDebug(lcApp) << "CentralUpload::start" << cli << m_folder;
    m_process->start();
}

// One JSON object a line: {"file": ..., "index": k, "total": n, "upload": "sent" | "pending",
// "uploadError": ...}, read as the child writes them, so a long sync shows how far it got.
void CentralUpload::readLines()
{
    if (!m_process)
        return;
    // Output may stop mid-line: chunks "{a}\n{b" and then "}\n" give two objects, with the tail
    // kept in m_partLine in between.
    m_partLine += m_process->readAllStandardOutput();
    int end;
    while ((end = m_partLine.indexOf('\n')) >= 0) {
        const QJsonObject o = QJsonDocument::fromJson(m_partLine.left(end)).object();
        m_partLine.remove(0, end + 1);
        // Lines that are not a JSON object are skipped without counting.
        if (o.isEmpty())
            continue;
        if (o.value(QStringLiteral("upload")).toString() == QLatin1String("sent"))
            ++m_sent;
        else if (m_error.isEmpty())
            m_error = o.value(QStringLiteral("uploadError")).toString();
        emit progress(o.value(QStringLiteral("index")).toInt(), o.value(QStringLiteral("total")).toInt());
    }
}

void CentralUpload::processEnded()
{
    QProcess* process = m_process;
    if (!process)
        return;
    // Reads any output the child wrote after the last readyRead, before the counts are final.
    readLines();
    m_process = nullptr;
    process->deleteLater();

    QString error = m_error;
    // The error is taken in this order: a line's own uploadError, then a failed start or crash,
    // then standard error of a nonzero exit.
    if (error.isEmpty() && (process->error() == QProcess::FailedToStart || process->exitStatus() != QProcess::NormalExit))
        error = QStringLiteral("the upload could not run: %1").arg(process->errorString());
    if (error.isEmpty() && process->exitCode() != 0)
        error = QString::fromUtf8(process->readAllStandardError()).trimmed();
    // Pending is counted from the folder again, so downloads marked during the run also count.
    const int pending = PendingUploads::unsent(m_folder).size();
    qCDebug(lcApp) << "CentralUpload::processEnded sent" << m_sent << "pending" << pending << error;
    emit finished(m_sent, pending, error);
    // finished is emitted before the extra run starts, so a listener sees the result of every run.
    if (m_again) {
        m_again = false;
        sync(m_folder);
    }
}
