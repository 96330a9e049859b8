#include "rig.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

using Ids = QList<quint8>;

// Waits for a completion signal and notes the sequence's verdict as the signal's listeners see it.
struct Completion
{
    bool seen = false;
    bool ok = false;
    int count = 0;
    QObject context; // ends the connection when the Completion goes

    template <typename Signal>
    Completion(Loglink& link, Signal signal)
    {
        QObject::connect(&link, signal, &context, [this, &link] {
            seen = true;
            ok = link.lastSequenceOk();
            ++count;
        });
    }
    bool wait(int ms = 20000) { return QTest::qWaitFor([this] { return seen; }, ms); }
};

bool writeCsv(const QString& dir, const QByteArray& content)
{
    QFile file(dir + QStringLiteral("/LOG0001.CSV"));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

const QByteArray kCsv = "Time,Temperature,Humidity\n"
                        "2024/01/02  03:04:05,23.5,45.6\n"
                        "2024/01/02  03:05:05,23.7,45.1\n";

} // namespace

// Command sequences against a logger played on the other end of a pseudo-terminal: what goes
// out in which order, the markers, the receive gap, and how failures reach the caller.
class TestSequences : public QObject
{
    Q_OBJECT
private slots:
    void readParamSendsSixRequestsThenSignals();
    void readStatusAddsTheStoreInformation();
    void writeParamSendsFourRequestsThenSignals();
    void startAndStopRecording_data();
    void startAndStopRecording();
    void markDataGetsTheLongGap();
    void slowMarkReplyIsTakenOnce();
    void downloadWithoutRecordsLeavesTheVolumeAlone();
    void downloadImportsTheVolumeFile();
    void failedImportIsReported();
    void onlyAFailedStoreReadSkipsTheImport_data();
    void onlyAFailedStoreReadSkipsTheImport();
    void stopDuringTheVolumeWaitEndsTheDownload();
    void stopBeforeTheImportSkipsIt();
    void damagedReplyIsRetried_data();
    void damagedReplyIsRetried();
    void silentLoggerFailsTheSequence();
    void echoingLineFailsEveryRead();
    void lateReplyAnswersOnlyItsOwnRequest_data();
    void lateReplyAnswersOnlyItsOwnRequest();
    void handlerDeletedWhileTheImportWaits();
    void secondDownloadWaitsForTheFirstToEnd();
};

void TestSequences::readParamSendsSixRequestsThenSignals()
{
    Rig rig;
    QVERIFY(rig.open());
    Completion done(rig.link, &Loglink::ReadParamCompleted);
    rig.link.readParam();
    QCOMPARE(rig.link.pendingCount(), 7);
    QVERIFY(done.wait());
    QVERIFY(done.ok);
    QCOMPARE(rig.logger.requestIds(), Ids({0x01, 0x02, 0xA1, 0xA2, 0xB5, 0x03}));
    QCOMPARE(rig.link.getDeviceParam().serialNumber, QStringLiteral("SN01"));
    QCOMPARE(int(rig.link.getDeviceParam().language), 1);
    QCOMPARE(rig.link.getDeviceParam().configTime,
             QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
    QTest::qWait(100);
    QCOMPARE(done.count, 1);
    QCOMPARE(rig.logger.requests.size(), 6); // the marker never reaches the wire
}

void TestSequences::readStatusAddsTheStoreInformation()
{
    Rig rig;
    QVERIFY(rig.open());
    rig.announceRecords(42);
    Completion done(rig.link, &Loglink::ReadParamCompleted);
    rig.link.readStatus();
    QCOMPARE(rig.link.pendingCount(), 8);
    QVERIFY(done.wait());
    QVERIFY(done.ok);
    QCOMPARE(rig.logger.requestIds(), Ids({0x01, 0x02, 0xA1, 0xA2, 0xB5, 0x03, 0xB2}));
    QCOMPARE(int(rig.link.getDataParam().recordCount), 42);
}

void TestSequences::writeParamSendsFourRequestsThenSignals()
{
    Rig rig;
    QVERIFY(rig.open());
    Completion done(rig.link, &Loglink::WriteParamCompleted);
    DeviceParam p;
    p.writeFlag = 1;
    p.language = 1;
    QVERIFY(rig.link.writeParam(p));
    QCOMPARE(rig.link.pendingCount(), 5);
    QVERIFY(done.wait());
    QVERIFY(done.ok);
    QCOMPARE(rig.logger.requestIds(), Ids({0x01, 0x02, 0xA2, 0x03}));
    for (const QByteArray& request : rig.logger.requests)
        QCOMPARE(int(quint8(request[4])), 0x01); // every one a write
}

void TestSequences::startAndStopRecording_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("startModeAfter");
    QTest::addColumn<Ids>("ids");
    QTest::newRow("start") << true << 1 << 1 << Ids({0x01, 0x01});
    QTest::newRow("stop, software start") << false << 1 << 0 << Ids({0x01});
    QTest::newRow("stop, appointment") << false << 2 << 2 << Ids({0x01});
    QTest::newRow("stop, key") << false << 3 << 3 << Ids({0x01});
}

void TestSequences::startAndStopRecording()
{
    QFETCH(bool, start);
    QFETCH(int, startMode);
    QFETCH(int, startModeAfter);
    QFETCH(Ids, ids);
    Rig rig;
    QVERIFY(rig.open());
    DeviceParam& p = rig.link.getDeviceParam();
    p.startMode = quint8(startMode);
    p.recording = start ? 0 : 1;
    p.writeFlag = 0;
    p.deviceTime = p.appointTime = QDateTime::currentDateTime();
    Completion read(rig.link, &Loglink::ReadParamCompleted);
    Completion write(rig.link, &Loglink::WriteParamCompleted);
    if (start)
        rig.link.cmdStartRecording();
    else
        rig.link.cmdStopRecording();
    // The record changes at once, before anything is sent.
    QCOMPARE(int(p.recording), start ? 1 : 0);
    QCOMPARE(int(p.writeFlag), 1);
    QCOMPARE(int(p.startMode), startModeAfter);
    QVERIFY(start ? read.wait() : write.wait());
    QCOMPARE(rig.logger.requestIds(), ids);
    const QByteArray sent = Rig::payloadOf(rig.logger.requests.first());
    QCOMPARE(int(quint8(sent[1])), 0x01);
    QCOMPARE(int(quint8(sent[15])), start ? 1 : 0); // recording
    QCOMPARE(int(quint8(sent[19])), 1);             // writeFlag
    QCOMPARE(int(quint8(sent[28])), startModeAfter);
    if (start)
        QCOMPARE(Rig::payloadOf(rig.logger.requests.at(1)).toHex(), QByteArray("0100"));
}

void TestSequences::markDataGetsTheLongGap()
{
    Rig rig;
    QVERIFY(rig.open());
    QVERIFY(rig.transport());
    QList<int> gaps;
    connect(&rig.logger, &FakeLogger::requestReceived, this,
            [&](const QByteArray&) { gaps.append(rig.transport()->sampleInterval()); });
    Completion done(rig.link, &Loglink::ReadParamCompleted);
    rig.link.cmdReadSN();
    rig.link.cmdReadMarkData();
    rig.link.cmdReadSN();
    rig.link.cmdReadParamCompleted();
    QVERIFY(done.wait());
    QCOMPARE(rig.logger.requestIds(), Ids({0xA1, 0xB3, 0xA1}));
    QCOMPARE(gaps, QList<int>({50, 500, 50}));
    QCOMPARE(rig.link.getDataStore().marks.size(), 1);
    QCOMPARE(rig.transport()->sampleInterval(), 50);
}

// A mark reply is handed over only after 500 ms of quiet line. One that the logger sends 700 ms
// after the request is in time: it must not be asked for again (the retry's own reply would
// arrive after the download and add the mark a second time).
void TestSequences::slowMarkReplyIsTakenOnce()
{
    Rig rig;
    QVERIFY(rig.open());
    rig.logger.responder = [&](const QByteArray& request, int) {
        const QByteArray reply = FakeLogger::frame(rig.logger.replies.value(FakeLogger::idOf(request)));
        if (FakeLogger::idOf(request) != 0xB3)
            return reply;
        QTimer::singleShot(700, &rig.logger, [&rig, reply] { rig.logger.write(reply); });
        return QByteArray();
    };
    Completion done(rig.link, &Loglink::ReadParamCompleted);
    rig.link.cmdReadMarkData();
    rig.link.cmdReadParamCompleted();
    QVERIFY(done.wait());
    QVERIFY(done.ok);
    QCOMPARE(rig.logger.requestIds(), Ids({0xB3}));
    QCOMPARE(rig.link.getDataStore().marks.size(), 1);
}

void TestSequences::downloadWithoutRecordsLeavesTheVolumeAlone()
{
    QTemporaryDir volume;
    QVERIFY(volume.isValid());
    QVERIFY(writeCsv(volume.path(), kCsv));
    Rig rig;
    QVERIFY(rig.open());
    rig.link.setVolumeRoot(volume.path());
    rig.announceRecords(0);
    DataStore& store = rig.link.getDataStore();
    store.temperatures.append(1);
    store.times.append(QDateTime());
    store.humidities.append(2);
    store.marks.append(new MarkRecord);
    rig.link.getDeviceParam().downloadUnit = 0;
    rig.logger.replies[0x01][3] = char(1); // unit at frame offset 6

    Completion done(rig.link, &Loglink::ReadStoreDataCompleted);
    rig.link.readAllData();
    // Cleared before anything is sent.
    QVERIFY(store.temperatures.isEmpty());
    QVERIFY(store.marks.isEmpty());
    QCOMPARE(int(rig.link.getDeviceParam().downloadUnit), 0xFF);
    QCOMPARE(rig.link.pendingCount(), 11);
    QVERIFY(done.wait());
    QVERIFY(done.ok);
    QCOMPARE(rig.logger.requestIds(), Ids({0x01, 0x02, 0xA1, 0xA2, 0xB5, 0x03, 0xB2, 0xB4, 0xB3}));
    QCOMPARE(int(rig.link.getDeviceParam().downloadUnit), 1);
    QVERIFY(store.temperatures.isEmpty()); // the file was not read
    QCOMPARE(store.marks.size(), 1);
    QCOMPARE(store.marks.first()->temperature, double(12.34f));
}

void TestSequences::downloadImportsTheVolumeFile()
{
    QTemporaryDir volume;
    QVERIFY(writeCsv(volume.path(), kCsv));
    Rig rig;
    QVERIFY(rig.open());
    rig.link.setVolumeRoot(volume.path());
    rig.announceRecords(2);
    Completion done(rig.link, &Loglink::ReadStoreDataCompleted);
    rig.link.readAllData();
    QVERIFY(done.wait());
    QVERIFY(done.ok);
    QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::Ok);
    const DataStore& store = rig.link.getDataStore();
    QCOMPARE(store.temperatures, QList<double>({23.5, 23.7}));
    QCOMPARE(store.humidities.size(), 2);
    QCOMPARE(store.times.size(), 2);
    QCOMPARE(store.marks.size(), 1);
    QVERIFY(rig.link.lastDownloadFailedRequests().isEmpty());
}

void TestSequences::failedImportIsReported()
{
    QTemporaryDir volume; // present, but holds no sample file
    Rig rig;
    QVERIFY(rig.open());
    rig.link.setVolumeRoot(volume.path());
    rig.announceRecords(2);
    Completion done(rig.link, &Loglink::ReadStoreDataCompleted);
    rig.link.readAllData();
    QVERIFY(done.wait(30000));
    QVERIFY(!done.ok);
    QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::ImportFailed);
    QVERIFY(rig.link.getDataStore().temperatures.isEmpty());
}

// Stopping while the import waits for a volume that never comes ends the download within a
// fraction of a second instead of after eleven, and leaves nothing imported.
void TestSequences::stopDuringTheVolumeWaitEndsTheDownload()
{
    QTemporaryDir parent;
    Rig rig;
    QVERIFY(rig.open());
    rig.link.setVolumeRoot(parent.filePath(QStringLiteral("NEVER")));
    rig.announceRecords(2);
    QList<int> waits;
    QList<QPair<int, int>> progress;
    QElapsedTimer sinceStop;
    connect(&rig.link, &Loglink::downloadProgress, this, [&progress](int done, int total) {
        progress.append({done, total});
    });
    connect(&rig.link, &Loglink::volumeWait, this, [&](int attempt, int attempts) {
        QCOMPARE(attempts, 11);
        waits.append(attempt);
        if (attempt == 2) {
            sinceStop.start();
            rig.link.stopDownload();
        }
    });
    Completion done(rig.link, &Loglink::ReadStoreDataCompleted);
    rig.link.readAllData();
    QVERIFY(rig.link.isDownloading());
    QVERIFY(done.wait(30000));
    QVERIFY(sinceStop.elapsed() < 500);
    QCOMPARE(waits, QList<int>({1, 2}));
    QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::Cancelled);
    QVERIFY(!done.ok);
    QVERIFY(!rig.link.isDownloading());
    QVERIFY(rig.link.getDataStore().temperatures.isEmpty());
    QCOMPARE(progress.size(), 11);
    QCOMPARE(progress.first(), qMakePair(1, 11));
    QCOMPARE(progress.last(), qMakePair(11, 11));
}

void TestSequences::stopBeforeTheImportSkipsIt()
{
    QTemporaryDir volume;
    QVERIFY(writeCsv(volume.path(), kCsv));
    Rig rig;
    QVERIFY(rig.open());
    rig.link.setVolumeRoot(volume.path());
    rig.announceRecords(2);
    rig.link.stopDownload(); // no download yet: no effect
    Completion first(rig.link, &Loglink::ReadStoreDataCompleted);
    rig.link.readAllData();
    rig.link.stopDownload();
    QVERIFY(first.wait());
    QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::Cancelled);
    QVERIFY(rig.link.getDataStore().temperatures.isEmpty());
    // The next download is not stopped by the earlier request.
    Completion second(rig.link, &Loglink::ReadStoreDataCompleted);
    rig.link.readAllData();
    QVERIFY(second.wait());
    QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::Ok);
    QCOMPARE(rig.link.getDataStore().temperatures.size(), 2);
}

void TestSequences::onlyAFailedStoreReadSkipsTheImport_data()
{
    QTest::addColumn<int>("silentId");
    QTest::addColumn<Ids>("ids");
    QTest::addColumn<Ids>("failed"); // the requests of the download that got no answer
    QTest::addColumn<bool>("imported");
    QTest::newRow("mark data unanswered")
        << 0xB3 << Ids({0x01, 0x02, 0xA1, 0xA2, 0xB5, 0x03, 0xB2, 0xB4, 0xB3, 0xB3, 0xB3}) << Ids({0xB3}) << true;
    QTest::newRow("alarm information unanswered, mark skipped")
        << 0xB4 << Ids({0x01, 0x02, 0xA1, 0xA2, 0xB5, 0x03, 0xB2, 0xB4, 0xB4, 0xB4}) << Ids({0xB4, 0xB3}) << true;
    QTest::newRow("settings unanswered")
        << 0x01 << Ids({0x01, 0x01, 0x01, 0xB2, 0xB4, 0xB3}) << Ids({0x01, 0x02, 0xA1, 0xA2, 0xB5, 0x03}) << true;
    // The record count may be stale: then the volume's file cannot be judged, and nothing is taken.
    QTest::newRow("store information unanswered")
        << 0xB2 << Ids({0x01, 0x02, 0xA1, 0xA2, 0xB5, 0x03, 0xB2, 0xB2, 0xB2}) << Ids({0xB2, 0xB4, 0xB3}) << false;
}

void TestSequences::onlyAFailedStoreReadSkipsTheImport()
{
    QFETCH(int, silentId);
    QFETCH(Ids, ids);
    QFETCH(Ids, failed);
    QFETCH(bool, imported);
    QTemporaryDir volume;
    QVERIFY(writeCsv(volume.path(), kCsv));
    Rig rig;
    QVERIFY(rig.open());
    rig.link.setVolumeRoot(volume.path());
    rig.announceRecords(2);
    rig.logger.replies.remove(quint8(silentId));
    Completion done(rig.link, &Loglink::ReadStoreDataCompleted);
    rig.link.readAllData();
    QVERIFY(done.wait());
    QCOMPARE(rig.logger.requestIds(), ids);
    QCOMPARE(rig.link.lastDownloadFailedRequests(), failed);
    if (imported) {
        QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::Ok);
        QCOMPARE(rig.link.getDataStore().temperatures.size(), 2);
    } else {
        QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::RequestsFailed);
        QVERIFY(rig.link.getDataStore().temperatures.isEmpty());
        QVERIFY(rig.link.getDataStore().marks.isEmpty());
    }
}

void TestSequences::damagedReplyIsRetried_data()
{
    QTest::addColumn<QByteArray>("damaged");
    const QByteArray good = FakeLogger::frame(QByteArray::fromHex("0200") + QByteArray(14, '\0'));
    QTest::newRow("truncated") << good.left(10);
    QTest::newRow("two frames in one chunk") << good + good;
    QTest::newRow("wrong header") << QByteArray::fromHex("a55a") + good.mid(2);
    QTest::newRow("reply of another id") << FakeLogger::frame(QByteArray::fromHex("c100"));
    QTest::newRow("only its id") << FakeLogger::frame(QByteArray::fromHex("02"));
    QTest::newRow("sound frame short of its fields") << FakeLogger::frame(QByteArray::fromHex("0200") + QByteArray(8, '\x05'));
    QTest::newRow("the request echoed") << FakeLogger::frame(QByteArray::fromHex("0200"));
}

void TestSequences::damagedReplyIsRetried()
{
    QFETCH(QByteArray, damaged);
    Rig rig;
    QVERIFY(rig.open());
    rig.logger.responder = [&](const QByteArray& request, int index) {
        if (index == 0)
            return damaged;
        return FakeLogger::frame(rig.logger.replies.value(FakeLogger::idOf(request)));
    };
    rig.link.getDeviceParam().htAlarmMode = 9;
    Completion done(rig.link, &Loglink::ReadParamCompleted);
    rig.link.cmdReadAlarmParam();
    rig.link.cmdReadParamCompleted();
    QVERIFY(done.wait());
    QVERIFY(done.ok);
    QCOMPARE(rig.logger.requestIds(), Ids({0x02, 0x02}));
    QCOMPARE(int(rig.link.getDeviceParam().htAlarmMode), 0);
}

void TestSequences::silentLoggerFailsTheSequence()
{
    Rig rig;
    QVERIFY(rig.open());
    rig.logger.replies.remove(0x02);
    rig.link.getDeviceParam().serialNumber = QStringLiteral("kept");
    Completion read(rig.link, &Loglink::ReadParamCompleted);
    Completion write(rig.link, &Loglink::WriteParamCompleted);
    rig.link.readParam();
    rig.link.writeParam(rig.link.getDeviceParam());
    QVERIFY(read.wait());
    QVERIFY(!read.ok);
    QVERIFY(write.wait());
    QVERIFY(!write.ok);
    // Three attempts, then the rest of the read is skipped; the write fails on its second step.
    QCOMPARE(rig.logger.requestIds(), Ids({0x01, 0x02, 0x02, 0x02, 0x01, 0x02, 0x02, 0x02}));
    QCOMPARE(rig.link.getDeviceParam().serialNumber, QStringLiteral("kept"));
}

// A line that loops every byte back answers each read request with a frame of its own id, short
// of the reply's layout: neither a settings read nor a download may pass on it. (An echoed write
// request has the size of a reply; the read before any write is what stops a write there.)
void TestSequences::echoingLineFailsEveryRead()
{
    QTemporaryDir volume;
    QVERIFY(writeCsv(volume.path(), kCsv));
    Rig rig;
    QVERIFY(rig.open());
    rig.link.setVolumeRoot(volume.path());
    rig.logger.responder = [](const QByteArray& request, int) { return request; };
    DeviceParam& p = rig.link.getDeviceParam();
    p.interval = 60;
    Completion read(rig.link, &Loglink::ReadParamCompleted);
    Completion download(rig.link, &Loglink::ReadStoreDataCompleted);
    rig.link.readParam();
    QVERIFY(read.wait());
    QVERIFY(!read.ok);
    rig.link.readAllData();
    QVERIFY(download.wait(60000));
    QVERIFY(!download.ok);
    QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::RequestsFailed);
    QCOMPARE(p.interval, 60);
    QCOMPARE(int(p.model), 1);
}

void TestSequences::lateReplyAnswersOnlyItsOwnRequest_data()
{
    // Milliseconds each request waits for its reply, by its place among the requests (-1: none);
    // requests past the list wait `rest`.
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<int>("rest");
    // The settings reply comes after the retry was answered, while the alarm request waits.
    QTest::newRow("late reply while another request waits") << QList<int>({1500, 0, -1}) << 0;
    QTest::newRow("every reply later than the time-out") << QList<int>() << 1100;
}

// A reply to an earlier request must not close the one in flight: that would drop the data of
// the one in flight and still report the read as a success.
void TestSequences::lateReplyAnswersOnlyItsOwnRequest()
{
    QFETCH(QList<int>, delays);
    QFETCH(int, rest);
    Rig rig;
    QVERIFY(rig.open());
    rig.logger.responder = [&](const QByteArray& request, int index) {
        const int delay = index < delays.size() ? delays.at(index) : rest;
        const QByteArray reply = FakeLogger::frame(rig.logger.replies.value(FakeLogger::idOf(request)));
        if (delay == 0)
            return reply;
        if (delay > 0)
            QTimer::singleShot(delay, &rig.logger, [&rig, reply] { rig.logger.write(reply); });
        return QByteArray();
    };
    DeviceParam& p = rig.link.getDeviceParam();
    p.model = 9;
    p.htAlarmMode = 9;
    p.serialNumber = QStringLiteral("none");
    p.description = QStringLiteral("none");
    p.language = 7;
    Completion done(rig.link, &Loglink::ReadParamCompleted);
    rig.link.readParam();
    QVERIFY(done.wait(60000));
    if (!done.ok)
        return; // a failed read is an honest outcome; a success must carry every reply
    QCOMPARE(int(p.model), 0);
    QCOMPARE(int(p.htAlarmMode), 0);
    QCOMPARE(p.serialNumber, QStringLiteral("SN01"));
    QCOMPARE(p.description, QString());
    QCOMPARE(p.configTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
    QCOMPARE(int(p.language), 1);
}

// The import waits for the volume while handling events; a slot may destroy the handler then.
// Nothing may touch it afterwards (the sanitizer builds catch a use after free).
void TestSequences::handlerDeletedWhileTheImportWaits()
{
    QTemporaryDir parent;
    Rig rig; // its logger plays the far end; its own handler stays closed
    rig.announceRecords(2);
    QVERIFY(rig.logger.start());
    QPointer<Loglink> link = new Loglink;
    QVERIFY(link->openDevice(rig.logger.slavePath(), QSerialPort::Baud115200, QSerialPort::Data8,
                             QSerialPort::NoParity, QSerialPort::OneStop));
    link->setVolumeRoot(parent.filePath(QStringLiteral("NEVER")));
    int completed = 0;
    connect(link, &Loglink::ReadStoreDataCompleted, this, [&completed] { ++completed; });
    connect(&rig.logger, &FakeLogger::requestReceived, this, [&link](const QByteArray& request) {
        if (FakeLogger::idOf(request) == 0xB3)
            QTimer::singleShot(1500, link, [&link] { delete link.data(); });
    });
    link->readAllData();
    QTRY_VERIFY_WITH_TIMEOUT(link.isNull(), 30000);
    QTest::qWait(1500); // the import's wait unwinds; the queue's timers would fire now
    QCOMPARE(completed, 0);
    QCOMPARE(rig.logger.requestIds().last(), quint8(0xB3));
}

// The import handles events while it waits for the volume. A download started then (or while the
// first is still queued) used to clear the store and queue a second import: both appended, and
// the samples came twice. It is refused, and the running download goes on untouched.
void TestSequences::secondDownloadWaitsForTheFirstToEnd()
{
    QTemporaryDir parent;
    const QString root = parent.filePath(QStringLiteral("VOLUME"));
    Rig rig;
    QVERIFY(rig.open());
    rig.link.setVolumeRoot(root);
    rig.announceRecords(2);
    int completed = 0;
    connect(&rig.link, &Loglink::ReadStoreDataCompleted, this, [&completed] { ++completed; });
    bool refusedWhileImporting = false;
    connect(&rig.logger, &FakeLogger::requestReceived, this, [&](const QByteArray& request) {
        if (FakeLogger::idOf(request) != 0xB3)
            return;
        // Inside the import's wait for the volume: refused; then the volume appears.
        QTimer::singleShot(1500, &rig.logger, [&] {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Loglink::readAllData.*refused"));
            refusedWhileImporting = !rig.link.readAllData() && rig.link.isDownloading();
            QVERIFY(QDir().mkpath(root));
            QVERIFY(writeCsv(root, kCsv));
        });
    });

    QVERIFY(rig.link.readAllData());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Loglink::readAllData.*refused"));
    QVERIFY(!rig.link.readAllData()); // queued, not started yet
    QTRY_COMPARE_WITH_TIMEOUT(completed, 1, 30000);
    QVERIFY(refusedWhileImporting);
    QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::Ok);
    QCOMPARE(rig.link.getDataStore().temperatures, QList<double>({23.5, 23.7}));
    QCOMPARE(rig.link.getDataStore().marks.size(), 1);
    QCOMPARE(rig.link.pendingCount(), 0);
    QVERIFY(!rig.link.isDownloading());
    QVERIFY(rig.link.readAllData()); // once ended, the next one is taken
}

QTEST_MAIN(TestSequences)
#include "tst_sequences.moc"
