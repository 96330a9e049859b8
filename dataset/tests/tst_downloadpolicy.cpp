// The one rule for a finished download: what it is, whether it is judged and whether it is stored.

#include "downloadpolicy.h"

#include <QtTest>

namespace {

// A finished download of n samples a minute apart, every request answered, the alarm on.
DownloadFacts facts(int n)
{
    DownloadFacts f;
    f.outcome = Loglink::DownloadOutcome::Ok;
    f.device.serialNumber = QStringLiteral("PL-1");
    f.device.model = 1;
    f.device.interval = 60;
    f.data.interval = 60;
    // The announced count matches the samples built below, so no record is missing or extra; an n
    // above 65535 would wrap in the cast.
    f.data.recordCount = quint16(n);
    // Alarm 1 is on with limits 2 to 8, and every sample here is 5, so the alarm stays Ok until a
    // test pushes one out of range.
    f.data.alarmMode1 = 1;
    f.data.highTemp = 8;
    f.data.lowTemp = 2;
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0));
    for (int i = 0; i < n; ++i) {
        f.store.times.append(start.addSecs(60 * i));
        f.store.temperatures.append(5);
        f.store.humidities.append(50);
    }
    // The import reports as many rows as the store holds.
    f.import.rows = n;
    return f;
}

} // namespace

class TestDownloadPolicy : public QObject
{
    Q_OBJECT

private slots:
    void unansweredPartsDecideVerdictAndStoring_data();
    void unansweredPartsDecideVerdictAndStoring();
    void failedDownloadsAreNeverStored_data();
    void failedDownloadsAreNeverStored();
};

void TestDownloadPolicy::unansweredPartsDecideVerdictAndStoring_data()
{
    QTest::addColumn<QList<quint8>>("unanswered");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<bool>("stored");
    // One sample above the limit, no delay: an alarm wherever the limits are known.
    QTest::newRow("all answered") << QList<quint8>{} << "ALARM" << true;
    // An unanswered request refuses storage even when the verdict still stands, as here and in the
    // description row.
    QTest::newRow("mark only") << QList<quint8>{0xB3} << "ALARM" << false;
    // Without the alarm information the limits are unknown, so the sample at 9 cannot be judged
    // and the verdict becomes UNKNOWN.
    QTest::newRow("alarm information") << QList<quint8>{0xB4, 0xB3} << "UNKNOWN" << false;
    QTest::newRow("settings") << QList<quint8>{0x01, 0x02, 0xA1, 0xA2, 0xB5, 0x03} << "UNKNOWN" << false;
    QTest::newRow("description") << QList<quint8>{0xA2} << "ALARM" << false;
}

void TestDownloadPolicy::unansweredPartsDecideVerdictAndStoring()
{
    QFETCH(QList<quint8>, unanswered);
    QFETCH(QString, verdict);
    QFETCH(bool, stored);
    QTemporaryDir dir;
    DownloadFacts f = facts(5);
    f.unanswered = unanswered;
    // 9 is above the high limit of 8, with no delay, so wherever the limits are known the verdict
    // is ALARM.
    f.store.temperatures[2] = 9; // above the high limit
    const FinishedDownload r = DownloadPolicy::finish(f, dir.path());
    QCOMPARE(r.end, DownloadEnd::Read);
    QCOMPARE(r.download.count(), 5);
    QCOMPARE(verdictText(r.summary.verdict), verdict);
    if (verdict == QLatin1String("UNKNOWN")) {
        // In an UNKNOWN summary, alarms that apply are Unknown and those that don't apply stay Ok.
        for (const AlarmStats& a : r.summary.alarms)
            QCOMPARE(a.verdict, a.applies ? Verdict::Unknown : Verdict::Ok);
    }
    // Storing and an empty error text go together, and a stored download leaves exactly one .d
    // file.
    QCOMPARE(r.store, stored ? DownloadStore::Stored : DownloadStore::Refused);
    QCOMPARE(r.errorText.isEmpty(), stored);
    QCOMPARE(QDir(dir.path()).entryList({"*.d"}, QDir::Files).size(), stored ? 1 : 0);
    // Warnings appear exactly when some request went unanswered.
    QCOMPARE(!r.warnings.isEmpty(), !unanswered.isEmpty());
}

void TestDownloadPolicy::failedDownloadsAreNeverStored_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("end");
    QTest::newRow("cancelled") << int(Loglink::DownloadOutcome::Cancelled) << int(DownloadEnd::Cancelled);
    QTest::newRow("store information unanswered") << int(Loglink::DownloadOutcome::RequestsFailed)
                                                   << int(DownloadEnd::NotAnswered);
    QTest::newRow("import failed") << int(Loglink::DownloadOutcome::ImportFailed) << int(DownloadEnd::ImportFailed);
    QTest::newRow("empty logger") << int(Loglink::DownloadOutcome::Ok) << int(DownloadEnd::Empty);
}

void TestDownloadPolicy::failedDownloadsAreNeverStored()
{
    QFETCH(int, outcome);
    QFETCH(int, end);
    QTemporaryDir dir;
    // An Ok outcome with no samples is the empty-logger case; the failing outcomes keep three
    // samples, so the outcome picks the end, not emptiness.
    DownloadFacts f = facts(outcome == int(Loglink::DownloadOutcome::Ok) ? 0 : 3);
    f.outcome = Loglink::DownloadOutcome(outcome);
    // The import error is set in every row, yet each row expects its own end, so the outcome
    // decides which end is reported.
    f.import.error = Loglink::ImportError::NoSampleFile;
    const FinishedDownload r = DownloadPolicy::finish(f, dir.path());
    QCOMPARE(int(r.end), end);
    // Even with three samples in the store, a failed end counts as having no samples and stores
    // nothing.
    QVERIFY(!r.hasSamples());
    QCOMPARE(r.store, DownloadStore::NoSamples);
    QVERIFY(!r.errorText.isEmpty());
    QVERIFY(QDir(dir.path()).entryList({"*.d"}, QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestDownloadPolicy)
#include "tst_downloadpolicy.moc"
