#include "clitestutil.h"
#include "pgserver.h"

#include <simulatedlogger.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// The central store from the command line, against the test's own PostgreSQL server: a saved
// download sent, the same one kept once, a server that is down leaving it pending until a sync,
// the store's list and an export from it; a wrong password told without the password.
class TestCliCentral : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void downloadSentKeptOnceAndSyncedAfterAnOutage();
    void wrongPasswordIsToldWithoutThePassword();

private:
    PgServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<SimulatedLogger> m_logger;
};

void TestCliCentral::initTestCase()
{
    if (!m_server.start())
        QFAIL("the test's PostgreSQL server did not start");
    SimulatorConfig config;
    config.pastRecords = 800;
    config.recording = 0;
    config.serialNumber = QStringLiteral("CLI-DB-1");
    m_logger = makeLogger(config);
    QVERIFY(m_logger);
    // The logger's clock keeps another offset than this computer's, so a time shown at the wrong one
    // shows.
    const int pcHours = QDateTime::currentDateTime().offsetFromUtc() / 3600;
    m_logger->state().settings().timeZone = qint8(pcHours == 9 ? 5 : 9);
}

void TestCliCentral::downloadSentKeptOnceAndSyncedAfterAnOutage()
{
    const QString url = m_server.createDatabase(QStringLiteral("cli"));
    const QString history = m_dir.filePath(QStringLiteral("History"));
    const QStringList download{"--port", m_logger->portPath(), "--volume", m_logger->volumePath(), "download",
                               "--save", "--history-dir", history, "--db", url};
    CliRun run = runCli(download);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QCOMPARE(run.json().value("upload").toString(), QString("sent"));
    const int id = run.json().value("uploadId").toInt();
    QVERIFY(id > 0);

    // The same recording again: one copy in the store.
    run = runCli(download);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QCOMPARE(run.json().value("uploadId").toInt(), id);
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM downloads"), "cli"), QByteArray("1"));
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM samples"), "cli"), QByteArray("800"));
    // The History file's record fingerprint goes with it.
    QCOMPARE(m_server.sql(QStringLiteral("SELECT length(fingerprint) FROM downloads"), "cli"), QByteArray("64"));

    // The store is down: saved locally, marked not yet sent, exit 0 with a warning.
    const qint64 now = m_logger->state().now();
    for (int i = 1; i <= 100; ++i) { // the same recording, grown
        m_logger->state().freezeClock(now + 600 * i);
        m_logger->recordSampleNow();
    }
    m_logger->state().setClock(now + 60000);
    QVERIFY(m_server.stop());
    run = runCli(download);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QCOMPARE(run.json().value("upload").toString(), QString("pending"));
    QVERIFY2(run.err.contains("not yet sent"), run.err.constData());
    QVERIFY(m_server.startServer());

    run = runCli({"history", "sync", "--history-dir", history, "--db", url});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QCOMPARE(run.json().value("upload").toString(), QString("sent"));
    QCOMPARE(run.json().value("index").toInt(), 1);
    QCOMPARE(run.json().value("total").toInt(), 1);
    run = runCli({"history", "sync", "--history-dir", history, "--db", url});
    QVERIFY2(run.finished && run.exitCode == 0 && run.out.isEmpty(), run.describe());

    run = runCli({"history", "list", "--db", url});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QJsonArray entries = run.json().value("entries").toArray();
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    QCOMPARE(entry.value("serialNumber").toString(), QString("CLI-DB-1"));
    QCOMPARE(entry.value("count").toInt(), 900); // the longer download replaced the shorter
    // The local list's entry, without the integrity only a local file has, with the sending host.
    QVERIFY(entry.value("readable").toBool() && entry.contains("host") && !entry.contains("state"));
    QVERIFY(!run.out.contains(PgServer::kPassword));
    // Its times in the logger's clock, as the local list gives them.
    const CliRun listed = runCli({"history", "list", "--history-dir", history});
    QVERIFY2(listed.finished && listed.exitCode == 0, listed.describe());
    for (const char* key : {"firstTime", "lastTime"})
        QCOMPARE(entry.value(key).toString(),
                 listed.json().value("entries").toArray().first().toObject().value(key).toString());

    // Shown as the local show shows a file, with what the store keeps of it.
    run = runCli({"history", "show", entry.value("file").toString(), "--db", url});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QJsonObject shown = run.json();
    QCOMPARE(shown.value("file").toString(), entry.value("file").toString());
    QCOMPARE(shown.value("fingerprint").toString().size(), 64);
    QCOMPARE(shown.value("device").toObject().value("serialNumber").toString(), QString("CLI-DB-1"));
    QCOMPARE(shown.value("summary").toObject().value("count").toInt(), 900);
    // The recording's times as the logger recorded them, the same as from the History file.
    const QDir historyDir(history);
    const QStringList local = historyDir.entryList({QStringLiteral("*.d")});
    QCOMPARE(local.size(), 1);
    run = runCli({"history", "show", historyDir.filePath(local.first())});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    for (const char* key : {"firstTime", "lastTime"})
        QCOMPARE(shown.value("summary").toObject().value(key).toString(),
                 run.json().value("summary").toObject().value(key).toString());
    QVERIFY(!run.out.contains(PgServer::kPassword));
    run = runCli({"history", "show", "db:999999", "--db", url});
    QVERIFY2(run.finished && run.exitCode != 0 && run.err.contains("no download 999999"), run.describe());

    const QString csv = m_dir.filePath(QStringLiteral("store.csv"));
    run = runCli({"history", "export", entry.value("file").toString(), "--csv", csv, "--db", url});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), 901);
}

void TestCliCentral::wrongPasswordIsToldWithoutThePassword()
{
    const QString wrong = QStringLiteral("N0t-The-Pw-77");
    const QString uri = QStringLiteral("postgresql://logdesk:%1@/postgres?host=%2&port=%3")
                            .arg(wrong, QFileInfo(m_server.url().section(' ', 0, 0).mid(5)).absoluteFilePath(),
                                 QLatin1String(PgServer::kPort));
    const CliRun run = runCli({"history", "list", "--db", uri, "--verbose"});
    QVERIFY2(run.finished && run.exitCode == 6, run.describe());
    QVERIFY2(run.err.contains("password"), run.err.constData());
    QVERIFY2(!run.err.contains(wrong.toUtf8()) && !run.out.contains(wrong.toUtf8()), run.err.constData());
    QVERIFY2(run.err.contains("logdesk:***@"), run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliCentral)
#include "tst_cli_central.moc"
