#pragma once

// A PostgreSQL server of the tests' own: initdb into a temporary folder, started by pg_ctl on a
// Unix socket in that folder (no TCP), password authentication, stopped and removed at the end.
// The server refuses to run as root: as root the folder is given to the "postgres" user and the
// server programs run as that user.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class PgServer
{
public:
    static constexpr const char* kPassword = "s3cret-Pw";
    static constexpr const char* kPort = "5433";

    ~PgServer() { stop(); }

    // False (with a warning) when the server programs are missing or it does not start.
    bool start()
    {
        const QString bin = binDir();
        if (bin.isEmpty()) {
            qWarning("PgServer: no PostgreSQL server programs (install postgresql)");
            return false;
        }
        m_bin = bin;
        if (!m_dir.isValid())
            return false;
        m_asRoot = ::geteuid() == 0;
        if (m_asRoot && !run(QStringLiteral("chown"), {QStringLiteral("postgres:"), m_dir.path()}, false))
            return false;
        QFile pw(m_dir.filePath(QStringLiteral("pw")));
        if (!pw.open(QIODevice::WriteOnly))
            return false;
        pw.write(kPassword);
        pw.close();
        if (m_asRoot)
            run(QStringLiteral("chown"), {QStringLiteral("postgres:"), pw.fileName()}, false);
        if (!run(m_bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("logdesk"),
                  QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--pwfile"), pw.fileName(),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
                 m_asRoot))
            return false;
        return startServer();
    }

    bool startServer()
    {
        const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off").arg(m_dir.path(), kPort);
        m_running = run(m_bin + QStringLiteral("/pg_ctl"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-o"), options, QStringLiteral("-l"),
                         m_dir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-t"),
                         QStringLiteral("60"), QStringLiteral("start")},
                        m_asRoot);
        return m_running;
    }

    // Stopped at once, as a server that goes away.
    bool stop()
    {
        if (!m_running)
            return true;
        m_running = false;
        return run(m_bin + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
                    QStringLiteral("-w"), QStringLiteral("stop")},
                   m_asRoot);
    }

    // A libpq connection string for a database of this server.
    QString url(const QString& database = QStringLiteral("postgres"), const QString& password = kPassword,
                const QString& user = QStringLiteral("logdesk")) const
    {
        return QStringLiteral("host=%1 port=%2 user=%5 password=%3 dbname=%4")
            .arg(m_dir.path(), kPort, password, database, user);
    }

    // Runs SQL through psql; its output, or a null array on failure.
    QByteArray sql(const QString& statement, const QString& database = QStringLiteral("postgres")) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), kPassword);
        p.setProcessEnvironment(env);
        p.start(m_bin + QStringLiteral("/psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-A"),
                 QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_dir.path(),
                 QStringLiteral("-p"), kPort, QStringLiteral("-U"), QStringLiteral("logdesk"), QStringLiteral("-d"),
                 database, QStringLiteral("-c"), statement});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning() << "PgServer::sql" << statement << p.readAllStandardError();
            return QByteArray();
        }
        QByteArray out = p.readAllStandardOutput().trimmed();
        return out.isNull() ? QByteArray("") : out;
    }

    // A fresh database for one test case.
    QString createDatabase(const QString& name)
    {
        sql(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        sql(QStringLiteral("CREATE DATABASE %1").arg(name));
        return url(name);
    }

private:
    static QString binDir()
    {
        for (const char* v : {"17", "16", "15", "14", "13"}) {
            const QString dir = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(QLatin1String(v));
            if (QFileInfo(dir + QStringLiteral("/initdb")).isExecutable())
                return dir;
        }
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
    }

    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    bool run(const QString& program, const QStringList& args, bool asPostgres) const
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        if (asPostgres)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                           QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning() << "PgServer:" << program << args << p.readAllStandardError() << p.readAllStandardOutput();
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/logdesk-pg-XXXXXX")};
    QString m_bin;
    bool m_asRoot = false;
    bool m_running = false;
};
