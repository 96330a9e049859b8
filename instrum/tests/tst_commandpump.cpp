#include <instrum.h>
#include <serialdevice.h>

#include <QEventLoop>
#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

constexpr int kShortTimeoutMs = 30;

// Reply results as the scripted device sends them: the driver below reads the first byte of a
// burst as the result to report.
constexpr int kNoReply = 0;
constexpr int kWait = Pump::ResponseWait;
constexpr int kOk = Pump::ResponseSuccess;
constexpr int kFail = Pump::ResponseFailure;

constexpr quint8 kWriteDone = 0xFD;
constexpr quint8 kReadDone = 0xFE;
constexpr quint8 kStoreDone = 0xFF;

QByteArray frameFor(quint8 id)
{
    QByteArray frame("\x5a\xa5\x01", 3);
    frame.append(char(id));
    return frame;
}

quint8 idOf(const QByteArray& frame)
{
    return quint8(frame.at(3));
}

} // namespace

// A transport that records every write and answers by a script: per command id, one list of
// replies for each attempt, each reply sent after its delay. Ids without a script are answered
// at once with success; attempts beyond a script get no answer.
class FakeDevice : public SerialDevice
{
    Q_OBJECT
public:
    struct Reply {
        int delayMs;
        int result;
    };

    explicit FakeDevice(QObject* parent = nullptr) : SerialDevice(parent) { m_opened = true; }

    bool open() override
    {
        if (!m_opened) {
            m_opened = true;
            emit opened();
        }
        return true;
    }
    void close() override
    {
        if (m_opened) {
            m_opened = false;
            emit closed();
        }
    }
    bool write(const QByteArray& data) override
    {
        writes << data;
        const quint8 id = idOf(data);
        if (closingWrites.contains(id))
            close(); // the port vanished under the write
        if (!m_opened || failingWrites.contains(id))
            return false;
        const int attempt = int(std::count_if(writes.cbegin(), writes.cend(),
                                              [id](const QByteArray& w) { return idOf(w) == id; })) -
                            1;
        const QList<Reply> replies = script.contains(id) ? script.value(id).value(attempt) : QList<Reply>{{0, kOk}};
        for (const Reply& reply : replies) {
            if (reply.result == kNoReply)
                continue;
            QTimer::singleShot(reply.delayMs, this, [this, reply] {
                if (m_opened)
                    emit readyRead(QByteArray(1, char(reply.result)));
            });
        }
        return true;
    }
    bool isHaveValidPort() const override { return m_opened; }

    QList<quint8> writtenIds() const
    {
        QList<quint8> ids;
        for (const QByteArray& w : writes)
            ids << idOf(w);
        return ids;
    }

    QHash<quint8, QList<QList<Reply>>> script;
    QSet<quint8> failingWrites;
    QSet<quint8> closingWrites;
    QList<QByteArray> writes;
};

// A driver over the pump in the way the logger's driver uses it: ids 0xFD..0xFF are markers,
// answered inside nextCommand; every burst is one reply whose first byte is the result.
class Driver : public Instrum
{
    Q_OBJECT
public:
    struct Delivery {
        quint8 id;
        bool okBefore; // lastSequenceOk() inside nextCommand, before the marker answers
        bool okAfter;  // and right after it answered
        int writesBefore;
    };

    explicit Driver(FakeDevice* device)
    {
        m_device = device;
        initConnect();
    }
    ~Driver() override
    {
        if (m_device)
            m_device->close();
    }

    void add(quint8 id, int timeout = kShortTimeoutMs, bool needResponse = true)
    {
        addOnceCommand(new Command(frameFor(id), needResponse, timeout, QVariant(0)));
    }

    QList<quint8> deliveredIds() const
    {
        QList<quint8> ids;
        for (const Delivery& d : deliveries)
            ids << d.id;
        return ids;
    }
    const Delivery* lastDeliveryOf(quint8 id) const
    {
        for (int i = deliveries.size() - 1; i >= 0; --i) {
            if (deliveries.at(i).id == id)
                return &deliveries.at(i);
        }
        return nullptr;
    }

    QList<Delivery> deliveries;
    // Every commandDone, as "id ok" or "id failed".
    QStringList done;
    int bursts = 0;
    QHash<quint8, Pump::ResponseResult> markerResults;
    // The marker whose nextCommand spins the event loop, as a long import does.
    quint8 spinOn = 0;
    int spinMs = 0;
    std::function<void()> duringSpin;
    int writesDuringSpin = -1;
    int depth = 0;
    int maxDepth = 0;

protected:
    bool isMarker(const Command& command) const override { return idOf(command.data()) >= kWriteDone; }
    void commandDone(const Command& command, bool ok) override
    {
        done << QStringLiteral("%1 %2").arg(idOf(command.data()), 2, 16, QLatin1Char('0')).arg(ok ? "ok" : "failed");
    }

    void decodeFrame(const QByteArray& frame) override
    {
        ++bursts;
        if (!frame.isEmpty())
            response(Pump::ResponseResult(frame.at(0)));
    }

protected slots:
    void nextCommand(Command* command, Pump::PoolMode mode) override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        const quint8 id = idOf(command->data());
        auto* device = static_cast<FakeDevice*>(m_device);
        deliveries << Delivery{id, lastSequenceOk(), true, int(device->writes.size())};
        const int index = deliveries.size() - 1;
        if (isMarker(*command)) {
            if (id == spinOn)
                spin(device);
            response(markerResults.value(id, Pump::ResponseSuccess));
            deliveries[index].okAfter = lastSequenceOk();
        } else {
            Instrum::nextCommand(command, mode);
        }
        --depth;
    }

private:
    void spin(FakeDevice* device)
    {
        const int before = device->writes.size();
        QEventLoop loop;
        if (duringSpin)
            QTimer::singleShot(spinMs / 2, this, duringSpin);
        QTimer::singleShot(spinMs, &loop, &QEventLoop::quit);
        loop.exec();
        writesDuringSpin = device->writes.size() - before;
    }
};

class TestCommandPump : public QObject
{
    Q_OBJECT
private slots:
    void commandsGoOutInOrderEachAfterTheReplyBefore();
    void retriesThenSucceedsOrFailsAndSkipsToMarker_data();
    void retriesThenSucceedsOrFailsAndSkipsToMarker();
    void waitReplyKeepsCommandOpen();
    void sequenceVerdictSeenByMarkerAndAfterItsResponse();
    void transportClosingEndsEveryOpenSequence();
    void transportClosingWhileMarkerSpinsFailsItsSequence();
    void transportClosingInsideWriteFailsCommandOnce();
    void closeWithoutOpenTransportOnlyClearsFlag();
    void spinningNextCommandDoesNotStartAnother();
    void longMarkerChainDoesNotRecurse();
    void loopCommandRepeatsWhenNoOnceCommandWaits();
    void destroyingWithQueuedCommandsIsClean();
    void everyCommandEndIsReportedOnce();
};

void TestCommandPump::commandsGoOutInOrderEachAfterTheReplyBefore()
{
    FakeDevice device;
    Driver driver(&device);
    QSignalSpy opened(&driver, &Instrum::opened);
    QVERIFY(driver.open());
    QVERIFY(driver.actived());
    QCOMPARE(opened.count(), 1);
    QVERIFY(driver.isHaveValidPort());

    // A burst with nothing in flight reaches decodeFrame and is otherwise ignored.
    emit device.readyRead(QByteArray(1, char(kOk)));
    QCOMPARE(driver.bursts, 1);

    // Answers come late, so a command started before the reply before it would show up.
    for (quint8 id : {0x01, 0x02, 0xA1})
        device.script[id] = {{{40, kOk}}};
    driver.add(0x01, 1000);
    driver.add(0x02, 1000);
    driver.add(kReadDone);
    driver.add(0xA1, 1000);
    driver.add(0xB2, 1000, false); // closed once written, no reply needed
    device.script[0xB2] = {{}};
    driver.add(0xB4, 1000);
    driver.add(kStoreDone);
    QCOMPARE(driver.pendingCount(), 7);
    QVERIFY(device.writes.isEmpty()); // nothing is sent from inside addOnceCommand

    QTRY_COMPARE_WITH_TIMEOUT(driver.deliveries.size(), 7, 10000);
    QCOMPARE(driver.deliveredIds(), (QList<quint8>{0x01, 0x02, kReadDone, 0xA1, 0xB2, 0xB4, kStoreDone}));
    QCOMPARE(device.writtenIds(), (QList<quint8>{0x01, 0x02, 0xA1, 0xB2, 0xB4}));
    // Each command went out only after the one before had been closed.
    for (int i = 0; i < driver.deliveries.size(); ++i) {
        const int earlierWrites = int(std::count_if(driver.deliveries.cbegin(), driver.deliveries.cbegin() + i,
                                                    [](const Driver::Delivery& d) { return d.id < kWriteDone; }));
        QCOMPARE(driver.deliveries.at(i).writesBefore, earlierWrites);
    }
    QCOMPARE(driver.pendingCount(), 0);
    QVERIFY(driver.lastSequenceOk());
}

void TestCommandPump::retriesThenSucceedsOrFailsAndSkipsToMarker_data()
{
    QTest::addColumn<QList<int>>("answers"); // the one reply to each attempt of command 0x10
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("sequenceOk");

    QTest::newRow("answered at once") << QList<int>{kOk} << false << 1 << true;
    QTest::newRow("time-out, then success") << QList<int>{kNoReply, kOk} << false << 2 << true;
    QTest::newRow("two failures, then success") << QList<int>{kFail, kFail, kOk} << false << 3 << true;
    QTest::newRow("three time-outs") << QList<int>{kNoReply, kNoReply, kNoReply} << false << 3 << false;
    QTest::newRow("failure, time-out, failure") << QList<int>{kFail, kNoReply, kFail} << false << 3 << false;
    QTest::newRow("failure after the last attempt is not retried")
        << QList<int>{kFail, kFail, kFail, kOk} << false << 3 << false;
    QTest::newRow("write fails every time") << QList<int>{} << true << 3 << false;
}

void TestCommandPump::retriesThenSucceedsOrFailsAndSkipsToMarker()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, writeFails);
    QFETCH(int, attempts);
    QFETCH(bool, sequenceOk);

    FakeDevice device;
    Driver driver(&device);
    driver.open();
    for (int result : answers)
        device.script[0x10].append(QList<FakeDevice::Reply>{{0, result}});
    if (writeFails)
        device.failingWrites.insert(0x10);

    driver.add(0x10);
    driver.add(0x11);
    driver.add(0x12);
    driver.add(kReadDone);
    driver.add(0x13); // next sequence: sent whatever happened before
    driver.add(kStoreDone);

    QTRY_VERIFY_WITH_TIMEOUT(driver.lastDeliveryOf(kStoreDone), 10000);
    QCOMPARE(device.writtenIds().count(0x10), attempts);
    const QList<quint8> rest = sequenceOk ? QList<quint8>{0x11, 0x12, 0x13} : QList<quint8>{0x13};
    QCOMPARE(device.writtenIds().mid(attempts), rest);
    QCOMPARE(driver.lastDeliveryOf(kReadDone)->okBefore, sequenceOk);
    QCOMPARE(driver.lastDeliveryOf(kReadDone)->okAfter, sequenceOk);
    QVERIFY(driver.lastDeliveryOf(kStoreDone)->okAfter);
    QCOMPARE(driver.pendingCount(), 0);
}

void TestCommandPump::waitReplyKeepsCommandOpen()
{
    FakeDevice device;
    Driver driver(&device);
    driver.open();
    // Replies saying "more to come" every 150 ms keep a command with a 400 ms time-out open well
    // past that time-out.
    device.script[0x20] = {{{150, kWait}, {300, kWait}, {450, kWait}, {600, kWait}, {750, kOk}}};
    driver.add(0x20, 400);
    driver.add(kReadDone);

    QTRY_VERIFY_WITH_TIMEOUT(driver.lastDeliveryOf(kReadDone), 10000);
    QCOMPARE(device.writtenIds(), QList<quint8>{0x20});
    QVERIFY(driver.lastDeliveryOf(kReadDone)->okAfter);
}

void TestCommandPump::sequenceVerdictSeenByMarkerAndAfterItsResponse()
{
    FakeDevice device;
    Driver driver(&device);
    driver.open();
    QVERIFY(driver.lastSequenceOk());
    device.script[0x31] = {{{0, kFail}}, {{0, kFail}}, {{0, kFail}}};
    driver.markerResults[kStoreDone] = Pump::ResponseFailure;

    driver.add(0x30);
    driver.add(kReadDone); // good
    driver.add(0x31);
    driver.add(0x32);
    driver.add(kWriteDone); // a command failed
    driver.add(0x33);
    driver.add(kStoreDone); // every command good, the marker itself fails (a failed import)
    driver.add(kReadDone);  // nothing before it: good again

    QTRY_COMPARE_WITH_TIMEOUT(driver.deliveries.size(), 9, 10000);
    QCOMPARE(driver.deliveredIds(),
             (QList<quint8>{0x30, kReadDone, 0x31, 0x31, 0x31, kWriteDone, 0x33, kStoreDone, kReadDone}));
    struct Verdict {
        bool before;
        bool after;
    };
    const QList<Verdict> expected{{true, true}, {false, false}, {true, false}, {true, true}};
    QList<Verdict> got;
    for (const Driver::Delivery& d : driver.deliveries) {
        if (d.id >= kWriteDone)
            got.append({d.okBefore, d.okAfter});
    }
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).before, expected.at(i).before);
        QCOMPARE(got.at(i).after, expected.at(i).after);
    }
    QVERIFY(driver.lastSequenceOk());
}

void TestCommandPump::transportClosingEndsEveryOpenSequence()
{
    FakeDevice device;
    Driver driver(&device);
    driver.open();
    QSignalSpy closed(&driver, &Instrum::closed);
    device.script[0x40] = {{}}; // never answered: in flight when the logger goes away

    driver.add(0x40, 5000);
    driver.add(0x41);
    driver.add(kReadDone);
    driver.add(0x42);
    driver.add(0x43);
    driver.add(kStoreDone);
    driver.add(kWriteDone); // a sequence with nothing but its marker
    driver.add(0x44);       // trailing, no marker after it
    QTRY_COMPARE_WITH_TIMEOUT(device.writes.size(), 1, 10000);

    device.close(); // pulled out
    QCOMPARE(closed.count(), 1);
    QVERIFY(!driver.actived());
    QCOMPARE(driver.pendingCount(), 3); // only the markers are left, and they go out next

    QTRY_COMPARE_WITH_TIMEOUT(driver.pendingCount(), 0, 10000);
    QCOMPARE(driver.deliveredIds(), (QList<quint8>{0x40, kReadDone, kStoreDone, kWriteDone}));
    QCOMPARE(device.writtenIds(), QList<quint8>{0x40});
    QVERIFY(!driver.lastDeliveryOf(kReadDone)->okBefore);
    QVERIFY(!driver.lastDeliveryOf(kStoreDone)->okBefore);
    QVERIFY(driver.lastDeliveryOf(kWriteDone)->okBefore);

    // After a reconnect the queue starts clean: the dropped trailing command spoils nothing.
    device.open();
    driver.open();
    driver.add(0x45);
    driver.add(kReadDone);
    QTRY_COMPARE_WITH_TIMEOUT(driver.deliveries.size(), 6, 10000);
    QCOMPARE(device.writtenIds(), (QList<quint8>{0x40, 0x45}));
    QVERIFY(driver.lastDeliveryOf(kReadDone)->okAfter);

    // close() goes through the transport and ends the same way.
    driver.add(0x46, 5000);
    device.script[0x46] = {{}};
    driver.add(kReadDone);
    QTRY_COMPARE_WITH_TIMEOUT(device.writes.size(), 3, 10000);
    driver.close();
    QCOMPARE(closed.count(), 2);
    QVERIFY(!driver.actived());
    QTRY_COMPARE_WITH_TIMEOUT(driver.deliveries.size(), 8, 10000);
    QVERIFY(!driver.lastDeliveryOf(kReadDone)->okAfter);
    QCOMPARE(driver.pendingCount(), 0);
}

void TestCommandPump::transportClosingWhileMarkerSpinsFailsItsSequence()
{
    FakeDevice device;
    Driver driver(&device);
    driver.open();
    driver.spinOn = kStoreDone;
    driver.spinMs = 200;
    driver.duringSpin = [&device] { device.close(); };

    driver.add(0x50);
    driver.add(kStoreDone);
    driver.add(0x51);
    driver.add(kReadDone);

    QTRY_COMPARE_WITH_TIMEOUT(driver.deliveries.size(), 3, 10000);
    QCOMPARE(driver.deliveredIds(), (QList<quint8>{0x50, kStoreDone, kReadDone}));
    QCOMPARE(device.writtenIds(), QList<quint8>{0x50});
    const Driver::Delivery* store = driver.lastDeliveryOf(kStoreDone);
    QVERIFY(store->okBefore);
    QVERIFY(!store->okAfter); // answered with success, but the transport went away meanwhile
    QVERIFY(!driver.lastDeliveryOf(kReadDone)->okAfter);
    QCOMPARE(driver.pendingCount(), 0);
}

void TestCommandPump::transportClosingInsideWriteFailsCommandOnce()
{
    FakeDevice device;
    Driver driver(&device);
    driver.open();
    QSignalSpy closed(&driver, &Instrum::closed);
    device.closingWrites.insert(0x58);

    driver.add(0x58);
    driver.add(0x59);
    driver.add(kReadDone);
    QTRY_VERIFY_WITH_TIMEOUT(driver.lastDeliveryOf(kReadDone), 10000);
    QCOMPARE(device.writtenIds(), QList<quint8>{0x58}); // no retry on a transport that is gone
    QCOMPARE(closed.count(), 1);
    QVERIFY(!driver.lastDeliveryOf(kReadDone)->okAfter);
    QCOMPARE(driver.pendingCount(), 0);
}

void TestCommandPump::closeWithoutOpenTransportOnlyClearsFlag()
{
    FakeDevice device;
    Driver driver(&device);
    device.close();
    QSignalSpy closed(&driver, &Instrum::closed);
    driver.open();
    driver.close();
    QVERIFY(!driver.actived());
    QCOMPARE(closed.count(), 0);
    QVERIFY(!driver.isHaveValidPort());
}

void TestCommandPump::spinningNextCommandDoesNotStartAnother()
{
    FakeDevice device;
    Driver driver(&device);
    driver.open();
    driver.spinOn = kStoreDone;
    driver.spinMs = 150;
    driver.markerResults[kStoreDone] = Pump::ResponseFailure;
    // A command queued while the marker's import runs waits for it as well, and a stray reply
    // meanwhile (late, to an earlier command) does not answer for the marker.
    driver.duringSpin = [&driver, &device] {
        driver.add(0x61);
        emit device.readyRead(QByteArray(1, char(kOk)));
    };

    driver.add(kStoreDone);
    driver.add(0x60);
    QTRY_COMPARE_WITH_TIMEOUT(driver.deliveries.size(), 3, 10000);
    QCOMPARE(driver.writesDuringSpin, 0);
    QCOMPARE(driver.maxDepth, 1);
    QCOMPARE(driver.deliveredIds(), (QList<quint8>{kStoreDone, 0x60, 0x61}));
    QCOMPARE(device.writtenIds(), (QList<quint8>{0x60, 0x61}));
    QVERIFY(!driver.deliveries.first().okAfter);
}

void TestCommandPump::longMarkerChainDoesNotRecurse()
{
    FakeDevice device;
    Driver driver(&device);
    driver.open();
    constexpr int kMarkers = 10000;
    for (int i = 0; i < kMarkers; ++i)
        driver.add(kReadDone);
    driver.add(0x70);

    QTRY_COMPARE_WITH_TIMEOUT(driver.deliveries.size(), kMarkers + 1, 30000);
    QCOMPARE(driver.maxDepth, 1);
    QCOMPARE(driver.deliveries.last().id, quint8(0x70));
    QCOMPARE(driver.pendingCount(), 0);
}

void TestCommandPump::loopCommandRepeatsWhenNoOnceCommandWaits()
{
    FakeDevice device;
    Driver driver(&device);
    driver.open();
    driver.addLoopCommand(new Command(frameFor(0x80), true, kShortTimeoutMs));
    driver.add(0x81);
    QTRY_VERIFY_WITH_TIMEOUT(device.writtenIds().count(0x80) >= 3, 10000);
    // Once-commands go first; the loop command comes back after them.
    QCOMPARE(device.writtenIds().first(), quint8(0x81));
    const int before = device.writes.size();
    driver.add(0x82);
    QTRY_VERIFY_WITH_TIMEOUT(device.writtenIds().mid(before).contains(0x82), 10000);
    QCOMPARE(device.writtenIds().count(0x82), 1);

    device.close(); // a closed transport ends the loop as well
    QCOMPARE(driver.pendingCount(), 0);
}

void TestCommandPump::destroyingWithQueuedCommandsIsClean()
{
    FakeDevice device;
    device.script[0x90] = {{}};
    int closedSeen = 0;
    {
        Driver driver(&device);
        driver.open();
        QObject::connect(&driver, &Instrum::closed, [&closedSeen] { ++closedSeen; });
        driver.add(0x90, 5000);
        driver.add(0x91);
        driver.add(kReadDone);
        QTRY_COMPARE_WITH_TIMEOUT(device.writes.size(), 1, 10000);
    }
    QCOMPARE(closedSeen, 1); // from the driver's own close, while it was still whole
    // The transport outlives the driver and stays quiet towards it.
    device.open();
    device.close();
    emit device.readyRead(QByteArray(1, char(kOk)));
    QCOMPARE(closedSeen, 1);
}

// A driver learns how each command of a sequence ended: answered, failed after its attempts,
// skipped after a failure, dropped when the transport closed. Markers are not reported.
void TestCommandPump::everyCommandEndIsReportedOnce()
{
    FakeDevice device;
    Driver driver(&device);
    device.script.insert(0x02, {{}, {}, {}});
    device.closingWrites.insert(0x05);
    for (quint8 id : {quint8(0x01), quint8(0x02), quint8(0x03), kReadDone, quint8(0x04), quint8(0x05),
                      quint8(0x06), kStoreDone})
        driver.add(id);
    QTRY_COMPARE_WITH_TIMEOUT(driver.deliveredIds().value(driver.deliveredIds().size() - 1), kStoreDone, 5000);
    QCOMPARE(driver.done, (QStringList{"01 ok", "02 failed", "03 failed", "04 ok", "05 failed", "06 failed"}));
}

QTEST_GUILESS_MAIN(TestCommandPump)
#include "tst_commandpump.moc"
