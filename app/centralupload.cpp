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
        m_process->disconnect(this);
        m_process->kill();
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
    return QStandardPaths::findExecutable(QStringLiteral("logdesk-cli"), {QCoreApplication::applicationDirPath()});
}

void CentralUpload::queueSaved(const QString& folder, const QString& file, const QStringList& replaced)
{
    if (!isSet())
        return;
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
        m_again = true;
        m_folder = folder;
        return;
    }
    m_folder = folder;
    if (PendingUploads::pending(folder).isEmpty())
        return;
    start();
}

void CentralUpload::start()
{
    const QString cli = program();
    if (cli.isEmpty()) {
        emit finished(0, PendingUploads::pending(m_folder).size(),
                      QStringLiteral("the command-line tool logdesk-cli was not found beside the program"));
        return;
    }
    m_process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOGDESK_DB"), m_url);
    if (!m_password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), m_password);
    m_process->setProcessEnvironment(env);
    m_process->setProgram(cli);
    m_process->setArguments({QStringLiteral("history"), QStringLiteral("sync"), QStringLiteral("--history-dir"),
                             QDir::toNativeSeparators(m_folder)});
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CentralUpload::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    qCDebug(lcApp) << "CentralUpload::start" << cli << m_folder;
    m_process->start();
}

void CentralUpload::processEnded()
{
    QProcess* process = m_process;
    if (!process)
        return;
    m_process = nullptr;
    process->deleteLater();

    int sent = 0;
    QString error;
    // One JSON object a line: {"file": ..., "upload": "sent" | "pending", "uploadError": ...}.
    const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("upload")).toString() == QLatin1String("sent"))
            ++sent;
        else if (error.isEmpty())
            error = o.value(QStringLiteral("uploadError")).toString();
    }
    if (error.isEmpty() && (process->error() == QProcess::FailedToStart || process->exitStatus() != QProcess::NormalExit))
        error = QStringLiteral("the upload could not run: %1").arg(process->errorString());
    if (error.isEmpty() && process->exitCode() != 0)
        error = QString::fromUtf8(process->readAllStandardError()).trimmed();
    const int pending = PendingUploads::pending(m_folder).size();
    qCDebug(lcApp) << "CentralUpload::processEnded sent" << sent << "pending" << pending << error;
    emit finished(sent, pending, error);
    if (m_again) {
        m_again = false;
        sync(m_folder);
    }
}
