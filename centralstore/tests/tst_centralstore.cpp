#include "pgserver.h"

#include <centralstore.h>

#include <QLocalServer>
#include <QtTest>

Q_DECLARE_METATYPE(CentralError)

#include <cmath>
#include <limits>

// The central store against a real PostgreSQL server: the schema, an upload read back, the rule of
// one copy per recording, a server that goes away in the middle, refused passwords and schemas.
class TestCentralStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void schemaMadeOnceAndReused();
    void olderSchemaIsMigratedAndDeletingADownloadTakesItsSamples();
    void uploadReadsBackEverySampleWithExactInstants();
    void versionTwoStoreKeepsItsRowsWhenMigrated();
    void sameRecordingKeptOnceAndALongerOneReplacesIt();
    void serverGoneMidUploadLeavesNothingAndThePendingOneIsSentLater();
    void refusedConnectionsToldForWhatTheyAre_data();
    void refusedConnectionsToldForWhatTheyAre();
    void serverThatNeverAnswersTimesOut();
    void newerSchemaIsRefused();
    void passwordNeverShown_data();
    void passwordNeverShown();

private:
    PgServer m_server;
    QTemporaryDir m_dir;
};

namespace {

// A recording of n samples every 60 s from a fixed start; values with fractions that text would round.
Download recording(int n, const QString& serial = QStringLiteral("SN-CS-1"))
{
    Download d;
    d.device.serialNumber = serial;
    d.device.model = 1;
    d.device.deviceId = 7;
    d.device.description = QStringLiteral("冷库 dock 3");
    d.device.interval = 60;
    d.device.highTemp = 8;
    d.device.lowTemp = 2;
    d.device.htAlarmMode = 1;
    d.device.ltAlarmMode = 2;
    d.device.htAlarmTime = 300;
    d.data.interval = 60;
    // The recording's own alarm information, which judges it.
    d.data.highTemp = 8;
    d.data.lowTemp = 2;
    d.data.alarmMode1 = 1;
    d.data.alarmMode2 = 2;
    d.data.alarmTime1 = 300;
    d.downloadUnit = 0;
    d.utcOffsetSeconds = 3600;     // the station's
    d.clockOffsetSeconds = 8 * 3600; // the logger's, which its times are shown at
    d.downloadedAt = 1767225600 + 86400;
    d.programVersion = QStringLiteral("2.00");
    d.announcedCount = n;
    for (int i = 0; i < n; ++i) {
        d.times.append(1767225600 + 60 * qint64(i));
        d.temperatures.append(4.1 + 0.1 * (i % 70) + 1e-9 * i);
        d.humidities.append(55.3 + 0.01 * (i % 13));
    }
    return d;
}

CentralResult send(const QString& url, const Download& d)
{
    CentralStore store(url);
    return store.upload(d, Summary::compute(d));
}

} // namespace

void TestCentralStore::initTestCase()
{
    if (!m_server.start())
        QFAIL("the test's PostgreSQL server did not start");
    // A user with a password who may not connect to "locked", and may connect to "bare" but not
    // create anything there.
    m_server.createDatabase(QStringLiteral("locked"));
    m_server.createDatabase(QStringLiteral("bare"));
    QVERIFY(!m_server.sql(QStringLiteral("CREATE ROLE clerk LOGIN PASSWORD 'Clerk-Pw-9'; "
                                         "REVOKE CONNECT ON DATABASE locked FROM PUBLIC"))
                 .isNull());
}

void TestCentralStore::schemaMadeOnceAndReused()
{
    const QString url = m_server.createDatabase(QStringLiteral("schema_once"));
    for (int i = 0; i < 2; ++i) {
        CentralStore store(url);
        const CentralResult r = store.open();
        QVERIFY2(r.ok, qPrintable(r.errorText));
    }
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*), max(version) FROM logdesk_schema"), "schema_once"),
             QByteArray("3|3"));
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename IN "
                                         "('loggers', 'downloads', 'samples', 'alarms')"),
                          "schema_once"),
             QByteArray("4"));
}

// A store set up by version 1 (samples with a foreign key) is brought to version 2, and a download
// removed by hand, or replaced, still takes its samples with it.
void TestCentralStore::olderSchemaIsMigratedAndDeletingADownloadTakesItsSamples()
{
    const QString url = m_server.createDatabase(QStringLiteral("migrate"));
    QVERIFY(CentralStore(url).open().ok);
    QVERIFY(!m_server.sql(QStringLiteral("DROP TRIGGER downloads_delete_samples ON downloads; "
                                         "DROP FUNCTION logdesk_delete_samples(); "
                                         "ALTER TABLE samples ADD CONSTRAINT samples_download_id_fkey FOREIGN KEY "
                                         "(download_id) REFERENCES downloads(id) ON DELETE CASCADE; "
                                         "ALTER TABLE downloads DROP COLUMN clock_offset_seconds; "
                                         "DELETE FROM logdesk_schema WHERE version >= 2"),
                          "migrate")
                 .isNull());
    const CentralResult sent = send(url, recording(50));
    QVERIFY2(sent.ok, qPrintable(sent.errorText));
    QCOMPARE(m_server.sql(QStringLiteral("SELECT max(version), (SELECT count(*) FROM pg_constraint WHERE conname = "
                                         "'samples_download_id_fkey') FROM logdesk_schema"),
                          "migrate"),
             QByteArray("3|0"));
    QVERIFY(send(url, recording(80)).ok); // replaces the shorter one
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM samples"), "migrate"), QByteArray("80"));
    QVERIFY(!m_server.sql(QStringLiteral("DELETE FROM downloads"), "migrate").isNull());
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM samples"), "migrate"), QByteArray("0"));
}

void TestCentralStore::uploadReadsBackEverySampleWithExactInstants()
{
    const QString url = m_server.createDatabase(QStringLiteral("readback"));
    Download d = recording(5000);
    // Values the logger's file did not give: the samples' unreadable flags.
    d.temperatures[10] = std::numeric_limits<double>::quiet_NaN();
    d.humidities[20] = std::numeric_limits<double>::quiet_NaN();
    const CentralResult sent = send(url, d);
    QVERIFY2(sent.ok, qPrintable(sent.errorText));
    QVERIFY(!sent.alreadyStored);

    CentralStore store(url);
    Download back;
    const CentralResult fetched = store.fetch(sent.downloadId, &back);
    QVERIFY2(fetched.ok, qPrintable(fetched.errorText));
    QCOMPARE(back.times, d.times);
    QCOMPARE(back.count(), d.count());
    for (int i = 0; i < d.count(); ++i) { // bit for bit, NaN as NaN
        QVERIFY2(std::isnan(d.temperatures[i]) ? std::isnan(back.temperatures[i]) : back.temperatures[i] == d.temperatures[i],
                 qPrintable(QString::number(i)));
        QVERIFY2(std::isnan(d.humidities[i]) ? std::isnan(back.humidities[i]) : back.humidities[i] == d.humidities[i],
                 qPrintable(QString::number(i)));
    }
    QCOMPARE(m_server.sql(QStringLiteral("SELECT string_agg(extract(epoch FROM t)::bigint::text, ',' ORDER BY t) "
                                         "FROM samples WHERE unreadable"),
                          "readback"),
             QByteArray::number(d.times[10]) + ',' + QByteArray::number(d.times[20]));
    QCOMPARE(back.device.serialNumber, d.device.serialNumber);
    QCOMPARE(back.device.description, d.device.description);
    QCOMPARE(back.device.highTemp, d.device.highTemp);
    QCOMPARE(back.utcOffsetSeconds, d.utcOffsetSeconds);
    QCOMPARE(back.clockOffsetSeconds, d.clockOffsetSeconds);
    QCOMPARE(back.downloadedAt, d.downloadedAt);

    // As a dashboard reads it: instants in UTC, one logger's history by serial number and time.
    QCOMPARE(m_server.sql(QStringLiteral("SELECT to_char(min(t) AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'), "
                                         "count(*) FROM samples WHERE serial = 'SN-CS-1'"),
                          "readback"),
             QByteArray("2026-01-01 00:00:00|5000"));
    QCOMPARE(m_server.sql(QStringLiteral("SELECT alarm, threshold, mode, delay_seconds FROM alarms "
                                         "WHERE alarm = 'highTemperature'"),
                          "readback"),
             QByteArray("highTemperature|8|1|300"));
    const QList<CentralEntry> entries = store.list(const_cast<CentralResult*>(&fetched));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().count, 5000);
    QCOMPARE(entries.first().firstTime, d.times.first());
    QCOMPARE(entries.first().recordedOffset(), 8 * 3600);
}

// A store of version 2 (before the logger's clock offset was kept) is brought to version 3 in one
// step; its downloads stay and read at the station's offset, as a History file of that time does.
void TestCentralStore::versionTwoStoreKeepsItsRowsWhenMigrated()
{
    const QString url = m_server.createDatabase(QStringLiteral("migrate_v2"));
    const CentralResult before = send(url, recording(40));
    QVERIFY2(before.ok, qPrintable(before.errorText));
    QVERIFY(!m_server.sql(QStringLiteral("ALTER TABLE downloads DROP COLUMN clock_offset_seconds; "
                                         "DELETE FROM logdesk_schema WHERE version = 3"),
                          "migrate_v2")
                 .isNull());

    CentralStore store(url);
    CentralResult listed;
    const QList<CentralEntry> entries = store.list(&listed);
    QVERIFY2(listed.ok, qPrintable(listed.errorText));
    QCOMPARE(m_server.sql(QStringLiteral("SELECT max(version), (SELECT count(*) FROM samples) FROM logdesk_schema"),
                          "migrate_v2"),
             QByteArray("3|40"));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().id, before.downloadId);
    QCOMPARE(entries.first().clockOffsetSeconds, Download::kNoClockOffset);
    QCOMPARE(entries.first().recordedOffset(), 3600);
    Download old;
    QVERIFY(store.fetch(before.downloadId, &old).ok);
    QCOMPARE(old.count(), 40);
    QCOMPARE(old.recordedOffset(), 3600);

    // A new upload keeps its offset beside the old row.
    const CentralResult after = send(url, recording(10, QStringLiteral("SN-NEW")));
    QVERIFY2(after.ok, qPrintable(after.errorText));
    Download back;
    QVERIFY(store.fetch(after.downloadId, &back).ok);
    QCOMPARE(back.clockOffsetSeconds, 8 * 3600);
}

void TestCentralStore::sameRecordingKeptOnceAndALongerOneReplacesIt()
{
    const QString url = m_server.createDatabase(QStringLiteral("idempotent"));
    const CentralResult first = send(url, recording(100));
    QVERIFY2(first.ok, qPrintable(first.errorText));
    const CentralResult again = send(url, recording(100));
    QVERIFY(again.ok && again.alreadyStored);
    QCOMPARE(again.downloadId, first.downloadId);

    const CentralResult longer = send(url, recording(150));
    QVERIFY2(longer.ok && !longer.alreadyStored, qPrintable(longer.errorText));
    QCOMPARE(longer.replacedIds, QList<qint64>{first.downloadId});
    const CentralResult shorter = send(url, recording(120));
    QVERIFY(shorter.ok && shorter.alreadyStored);
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*), max(count) FROM downloads"), "idempotent"),
             QByteArray("1|150"));
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM samples"), "idempotent"), QByteArray("150"));

    // Another logger's recording from the same instant is its own.
    QVERIFY(send(url, recording(10, QStringLiteral("SN-OTHER"))).ok);
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM downloads"), "idempotent"), QByteArray("2"));
}

void TestCentralStore::serverGoneMidUploadLeavesNothingAndThePendingOneIsSentLater()
{
    const QString url = m_server.createDatabase(QStringLiteral("midway"));
    QVERIFY(CentralStore(url).open().ok);
    // The connection dies after the samples went over, before the transaction ends.
    QVERIFY(!m_server.sql(QStringLiteral("CREATE FUNCTION die() RETURNS trigger AS $$ BEGIN "
                                         "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$ "
                                         "LANGUAGE plpgsql; CREATE TRIGGER die BEFORE INSERT ON alarms "
                                         "FOR EACH ROW EXECUTE FUNCTION die()"),
                          "midway")
                 .isNull());
    const QString historyFile = m_dir.filePath(QStringLiteral("ID007_SN-CS-1_20260102-000000.d"));
    QFile local(historyFile);
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.close();

    const Download d = recording(2000);
    const CentralSendOutcome outcome = sendSavedDownload(url, d, Summary::compute(d), historyFile, {});
    QVERIFY(!outcome.sent);
    QVERIFY(outcome.pending);
    QCOMPARE(outcome.result.error, CentralError::Unreachable);
    QCOMPARE(m_server.sql(QStringLiteral("SELECT (SELECT count(*) FROM downloads) + (SELECT count(*) FROM samples)"),
                          "midway"),
             QByteArray("0"));
    QCOMPARE(PendingUploads::pending(m_dir.path()), QStringList{historyFile});

    // The server itself away: still pending, nothing reached.
    QVERIFY(m_server.stop());
    const CentralSendOutcome offline = sendSavedDownload(url, d, Summary::compute(d), historyFile, {});
    QVERIFY(!offline.sent && offline.pending);
    QCOMPARE(offline.result.error, CentralError::Unreachable);
    QVERIFY(m_server.startServer());
    QVERIFY(!m_server.sql(QStringLiteral("DROP TRIGGER die ON alarms"), "midway").isNull());

    // The sync: every pending one sent, marked sent.
    QCOMPARE(PendingUploads::state(historyFile), UploadMark::Pending);
    for (const QString& file : PendingUploads::pending(m_dir.path())) {
        const CentralSendOutcome sent = sendSavedDownload(url, d, Summary::compute(d), file, {});
        QVERIFY2(sent.sent, qPrintable(sent.result.errorText));
    }
    QVERIFY(PendingUploads::pending(m_dir.path()).isEmpty());
    QCOMPARE(PendingUploads::state(historyFile), UploadMark::Sent);
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM samples"), "midway"), QByteArray("2000"));
}

void TestCentralStore::refusedConnectionsToldForWhatTheyAre_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<CentralError>("error");
    QTest::addColumn<QString>("told");

    const QString wrong = QStringLiteral("Wr0ng-Secret-42");
    QTest::newRow("wrong password") << m_server.url(QStringLiteral("postgres"), wrong) << CentralError::AuthFailed
                                    << "password";
    // Before the server could tell them apart, a missing database read as a refused password.
    QTest::newRow("missing database") << m_server.url(QStringLiteral("no_such_store")) << CentralError::NoDatabase
                                      << "no database \"no_such_store\"";
    QTest::newRow("no right to connect") << m_server.url(QStringLiteral("locked"), QStringLiteral("Clerk-Pw-9"),
                                                         QStringLiteral("clerk"))
                                         << CentralError::NoRights << "may not connect";
    // Version 15 gives no one but the owner the right to create tables in a new database.
    QTest::newRow("no right to make the tables") << m_server.url(QStringLiteral("bare"), QStringLiteral("Clerk-Pw-9"),
                                                                 QStringLiteral("clerk"))
                                                 << CentralError::NoRights << "lacks a right";
    QTest::newRow("no server") << QStringLiteral("host=%1 port=5433 user=logdesk password=%2 dbname=postgres")
                                      .arg(m_dir.path(), wrong)
                               << CentralError::Unreachable << "cannot reach";
}

void TestCentralStore::refusedConnectionsToldForWhatTheyAre()
{
    QFETCH(QString, url);
    QFETCH(CentralError, error);
    QFETCH(QString, told);
    CentralStore store(url);
    const CentralResult r = store.open();
    QVERIFY(!r.ok);
    QVERIFY2(r.error == error, qPrintable(r.errorText));
    QVERIFY2(r.errorText.contains(told), qPrintable(r.errorText));
    const QString password = url.section(QStringLiteral("password="), 1).section(QLatin1Char(' '), 0, 0);
    QVERIFY2(!r.errorText.contains(password), qPrintable(r.errorText));
}

// A socket that takes the connection and never answers: the wait ends at the address's time-out.
void TestCentralStore::serverThatNeverAnswersTimesOut()
{
    QTemporaryDir socketDir;
    QLocalServer silent;
    QVERIFY(silent.listen(socketDir.filePath(QStringLiteral(".s.PGSQL.5999"))));
    CentralStore store(QStringLiteral("host=%1 port=5999 dbname=logs user=qa connect_timeout=2").arg(socketDir.path()));
    QElapsedTimer clock;
    clock.start();
    const CentralResult r = store.open();
    QCOMPARE(r.error, CentralError::Unreachable);
    QVERIFY2(r.errorText.contains(QStringLiteral("no answer within 2 s")), qPrintable(r.errorText));
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
}

void TestCentralStore::newerSchemaIsRefused()
{
    const QString url = m_server.createDatabase(QStringLiteral("newer"));
    QVERIFY(CentralStore(url).open().ok);
    QVERIFY(!m_server.sql(QStringLiteral("INSERT INTO logdesk_schema VALUES (4)"), "newer").isNull());
    const CentralResult r = send(url, recording(10));
    QVERIFY(!r.ok);
    QCOMPARE(r.error, CentralError::NewerSchema);
    QVERIFY2(r.errorText.contains(QStringLiteral("newer")), qPrintable(r.errorText));
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM downloads"), "newer"), QByteArray("0"));
}

void TestCentralStore::passwordNeverShown_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("uri") << "postgresql://qa:pa:ss@db.example:5432/logs"
                         << "postgresql://qa:***@db.example:5432/logs" << "postgresql://qa@db.example:5432/logs"
                         << "pa:ss";
    QTest::newRow("uri percent-encoded") << "postgresql://qa:p%40ss@db/logs" << "postgresql://qa:***@db/logs"
                                         << "postgresql://qa@db/logs" << "p@ss";
    QTest::newRow("uri without password") << "postgres://qa@db/logs" << "postgres://qa@db/logs"
                                          << "postgres://qa@db/logs" << "";
    QTest::newRow("uri query") << "postgresql://db/logs?user=qa&password=pw1&sslmode=require"
                               << "postgresql://db/logs?user=qa&password=***&sslmode=require"
                               << "postgresql://db/logs?user=qa&sslmode=require" << "pw1";
    QTest::newRow("uri query first") << "postgresql://db/logs?password=pw1&sslmode=require"
                                     << "postgresql://db/logs?password=***&sslmode=require"
                                     << "postgresql://db/logs?sslmode=require" << "pw1";
    QTest::newRow("key value") << "host=db password=pw2 dbname=logs" << "host=db password=*** dbname=logs"
                               << "host=db  dbname=logs" << "pw2";
    QTest::newRow("quoted") << "password='p w\\'3' host=db" << "password=*** host=db" << "host=db" << "p w'3";
}

// What is shown has the password starred; what a front end stores has none, and the password comes
// out whole for the session.
void TestCentralStore::passwordNeverShown()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QCOMPARE(CentralStore::redacted(url), shown);
    QString found;
    QCOMPARE(CentralStore::withoutPassword(url, &found), stored);
    QCOMPARE(found, password);
}

QTEST_GUILESS_MAIN(TestCentralStore)
#include "tst_centralstore.moc"
