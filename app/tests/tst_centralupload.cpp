/*
 * Checks CentralUpload against a live PostgreSQL server. Each case stores recordings in a
 * temporary History folder with HistoryStore, points an upload at the command-line tool and a
 * database, then waits for the finished signal. It then checks each file's pending mark and the
 * rows on the server. The server is started once for all cases, and each case makes its own
 * database.
 */
#include "../../centralstore/tests/pgserver.h"

#include <centralstore.h>
#include <centralupload.h>
#include <historylistmodel.h>
#include <historystore.h>

#include <QSignalSpy>
#include <QtTest>

// The window's uploads against a real PostgreSQL server, through the command-line tool as the
// window runs it: sent after a save, left "not yet sent" when the server is away or refuses the
// password, sent by the next sync, and the window never waits for any of it.
class TestCentralUpload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savedDownloadIsSentWithoutWaiting();
    void refusedOrAwayStaysPendingAndIsSentLater();
    void historySavedBeforeADatabaseWasSetIsSent();

private:
    static Download recording(int n, qint64 start);
    QString save(const Download& d, const QString& folder);
    bool waitFinished(QSignalSpy& spy);

    PgServer m_server;
};

void TestCentralUpload::initTestCase()
{
    // Without a server no case can run, so the whole test stops here.
    if (!m_server.start())
        QFAIL("the test's PostgreSQL server did not start");
}

// n samples one minute apart from start, with the temperature rising 0.01 per sample from 4.25;
// downloadedAt adds one minute per sample, so n = 500 gives start + 30000.
Download TestCentralUpload::recording(int n, qint64 start)
{
    Download d;
    d.device.serialNumber = QStringLiteral("SN-UP-1");
    d.device.model = 1;
    d.device.deviceId = 4;
    d.device.interval = 60;
    d.data.interval = 60;
    d.data.highTemp = 8;
    d.data.lowTemp = 2;
    d.data.alarmMode1 = 1;
    d.data.alarmMode2 = 1;
    d.programVersion = QStringLiteral("2.00");
    d.announcedCount = n;
    d.downloadedAt = start + 60 * n;
    for (int i = 0; i < n; ++i) {
        d.times.append(start + 60 * qint64(i));
        d.temperatures.append(4.25 + 0.01 * i);
        d.humidities.append(50.5);
    }
    return d;
}

QString TestCentralUpload::save(const Download& d, const QString& folder)
{
    const HistorySaveResult saved = HistoryStore::save(d, folder);
    if (!saved.ok)
        qWarning() << saved.errorText;
    return saved.filePath;
}

bool TestCentralUpload::waitFinished(QSignalSpy& spy)
{
    // The signal may arrive before the wait starts, so one already recorded counts at once;
    // otherwise the wait lasts up to 60 seconds.
    return spy.count() > 0 || spy.wait(60000);
}

void TestCentralUpload::savedDownloadIsSentWithoutWaiting()
{
    QString password;
    // Splits the password out of the created database's address, so the upload gets the address
    // and the password separately.
    const QString url = CentralStore::withoutPassword(m_server.createDatabase(QStringLiteral("winup")), &password);
    CentralUpload upload;
    upload.setProgram(QStringLiteral(LOGDESK_CLI_PATH));
    upload.setDatabase(url, password);
    QSignalSpy finished(&upload, &CentralUpload::finished);

    QTemporaryDir history;
    const QString file = save(recording(500, 1767225600), history.path());
    QVERIFY(!file.isEmpty());
    upload.queueSaved(history.path(), file, {});
    // Returned at once, the download waiting for the child.
    QVERIFY(upload.isRunning());
    // Marked pending while the child runs; the mark turns to sent only on success.
    QCOMPARE(PendingUploads::state(file), UploadMark::Pending);
    QVERIFY(waitFinished(finished));
    const QList<QVariant> args = finished.takeFirst();
    QVERIFY2(args.at(2).toString().isEmpty(), qPrintable(args.at(2).toString()));
    // The test reads finished's arguments as files sent, files not sent, then error text: here 1,
    // 0 and empty.
    QCOMPARE(args.at(0).toInt(), 1);
    QCOMPARE(args.at(1).toInt(), 0);
    QCOMPARE(PendingUploads::state(file), UploadMark::Sent);
    // All 500 samples of the one recording reach the samples table.
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM samples"), QStringLiteral("winup")), QByteArray("500"));
}

void TestCentralUpload::refusedOrAwayStaysPendingAndIsSentLater()
{
    QString password;
    const QString url = CentralStore::withoutPassword(m_server.createDatabase(QStringLiteral("later")), &password);
    CentralUpload upload;
    upload.setProgram(QStringLiteral(LOGDESK_CLI_PATH));
    QSignalSpy finished(&upload, &CentralUpload::finished);

    // A wrong password: told, never repeated.
    const QString wrong = QStringLiteral("Not-The-Pw-31");
    upload.setDatabase(url, wrong);
    QTemporaryDir history;
    const QString file = save(recording(300, 1767312000), history.path());
    upload.queueSaved(history.path(), file, {});
    QVERIFY(waitFinished(finished));
    QList<QVariant> args = finished.takeFirst();
    QCOMPARE(args.at(0).toInt(), 0);
    // At least one file is left unsent.
    QVERIFY(args.at(1).toInt() >= 1);
    const QString error = args.at(2).toString();
    QVERIFY2(error.contains(QStringLiteral("password")), qPrintable(error));
    // The error must name the password problem without echoing the password itself.
    QVERIFY2(!error.contains(wrong), qPrintable(error));
    QCOMPARE(PendingUploads::state(file), UploadMark::Pending);

    // The server away: still waiting.
    upload.setDatabase(url, password);
    // The password is now right, but the server is stopped before the sync, so the error is not
    // empty and the mark stays pending.
    QVERIFY(m_server.stop());
    upload.sync(history.path());
    QVERIFY(waitFinished(finished));
    args = finished.takeFirst();
    QCOMPARE(args.at(0).toInt(), 0);
    QVERIFY(!args.at(2).toString().isEmpty());
    QCOMPARE(PendingUploads::state(file), UploadMark::Pending);

    // Back: the next sync sends it.
    QVERIFY(m_server.startServer());
    // Once restarted, the same database takes the recording on the next sync.
    upload.sync(history.path());
    QVERIFY(waitFinished(finished));
    args = finished.takeFirst();
    QVERIFY2(args.at(2).toString().isEmpty(), qPrintable(args.at(2).toString()));
    QCOMPARE(PendingUploads::state(file), UploadMark::Sent);
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*) FROM samples"), QStringLiteral("later")), QByteArray("300"));
}

// Downloads saved while no central store was set carry no mark; once one is set they are sent
// with the pending ones (those first), the sync telling how far it got, and a History with nothing
// left to send starts no sync at all.
void TestCentralUpload::historySavedBeforeADatabaseWasSetIsSent()
{
    QString password;
    const QString url = CentralStore::withoutPassword(m_server.createDatabase(QStringLiteral("before")), &password);
    QTemporaryDir history;
    const QString older = save(recording(200, 1767398400), history.path());
    const QString old = save(recording(100, 1767484800), history.path());
    const QString waiting = save(recording(50, 1767571200), history.path());
    QVERIFY(!older.isEmpty() && !old.isEmpty() && !waiting.isEmpty());
    // Only this file gets a pending mark; the other two carry none.
    QVERIFY(PendingUploads::mark(waiting));
    // unsent lists the marked file first, then the unmarked ones: three in all.
    QCOMPARE(PendingUploads::unsent(history.path()).first(), waiting);
    QCOMPARE(PendingUploads::unsent(history.path()).size(), 3);
    HistoryListModel model;
    model.setEntries(HistoryStore::catalog(history.path()));
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, HistoryListModel::ColCentral).data().toString();
    shown.sort();
    // Sorted before comparing, since row order is not what is tested: two unmarked rows and one
    // pending row.
    QCOMPARE(shown, (QStringList{"Not sent", "Not sent", "Not yet sent"}));

    CentralUpload upload;
    upload.setProgram(QStringLiteral(LOGDESK_CLI_PATH));
    upload.setDatabase(url, password);
    QSignalSpy finished(&upload, &CentralUpload::finished);
    QSignalSpy progress(&upload, &CentralUpload::progress);
    upload.sync(history.path());
    // sync returns while the child is still running.
    QVERIFY(upload.isRunning());
    QVERIFY(waitFinished(finished));
    const QList<QVariant> args = finished.takeFirst();
    QVERIFY2(args.at(2).toString().isEmpty(), qPrintable(args.at(2).toString()));
    QCOMPARE(args.at(0).toInt(), 3);
    QCOMPARE(args.at(1).toInt(), 0);
    // One progress signal per file, the last one carrying 3 of 3.
    QCOMPARE(progress.size(), 3);
    QCOMPARE(progress.last(), (QList<QVariant>{3, 3}));
    for (const QString& file : {older, old, waiting})
        QCOMPARE(PendingUploads::state(file), UploadMark::Sent);
    // Three downloads whose sample counts add up: 200 + 100 + 50 = 350.
    QCOMPARE(m_server.sql(QStringLiteral("SELECT count(*), sum(count) FROM downloads"), QStringLiteral("before")),
             QByteArray("3|350"));

    upload.sync(history.path());
    // Nothing is left unsent, so no child is started and isRunning is false straight after.
    QVERIFY(!upload.isRunning());
}

// A test without widgets, run on a core application.
QTEST_GUILESS_MAIN(TestCentralUpload)
#include "tst_centralupload.moc"
