/*
 * Tests Comport's burst gathering, writing, opening and closing against a pseudo-terminal pair.
 * Most tests open the port on the pair's slave path through openOn, play the far end through send
 * and received, and watch readyRead, opened and closed with signal spies or lambdas. init builds a
 * fresh pair and a fresh ProbeComport before each test, so no test sees another's bytes, timer or
 * error. The timing tests pick sample intervals well apart from their waits, so a slow machine
 * only stretches a test and does not change the bursts it sees.
 */
#include "comport.h"
#include "ptypair.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Opens the gathering state to the tests.
class ProbeComport : public Comport
{
public:
    using Comport::Comport;
    // Exposes the protected gathering timer: while it runs, bytes are waiting in the buffer for
    // the quiet gap.
    const QTimer* timer() const { return m_timer; }
};

// A Comport whose port list the test chooses.
class ListedComport : public Comport
{
public:
    // Overriding getAllPorts replaces QSerialPortInfo::availablePorts, so isHaveValidPort depends
    // only on the list given here.
    explicit ListedComport(QList<QSerialPortInfo> ports) : m_ports(std::move(ports)) {}
    QList<QSerialPortInfo> getAllPorts() const override { return m_ports; }

private:
    QList<QSerialPortInfo> m_ports;
};

// The test environment silences debug output; the failed-open line is part of the behaviour.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// Passes every category to the filter installed before this one, so other categories keep their
// settings, and then turns debug output on for the comport category only; the name must match the
// one registered in comport_log.cpp.
void enableComportDebug(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "logdesk.comport") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// Every test opens with the same line settings, which are 115200 baud, 8 data bits, no parity and
// one stop bit.
bool openOn(Comport& port, const PtyPair& pty)
{
    return port.open(pty.slavePath(), QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                     QSerialPort::OneStop);
}

// The bytes of the index-th readyRead emission, which is its only argument.
QByteArray burst(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).toByteArray();
}

} // namespace

class ComportTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsWithinTheGapBecomeOneBurst();
    void completeMessageIsHandedOverWithoutTheGap();
    void lineThatNeverGoesQuietIsHandedOverInBoundedBursts();
    void repliesFartherApartThanTheGapBecomeTwoBursts();
    void zeroIntervalDeliversEveryReadAtOnce();
    void newPositiveIntervalAppliesFromTheNextRead();
    void switchingToZeroDeliversThePendingBurstFirst();
    void receiverMaySpinTheEventLoop();
    void writeReachesTheFarEnd();
    void writeOnClosedDeviceFails();
    void secondOpenFailsAndKeepsTheFirstPort();
    void closeEmitsOnceAndDropsTheUnfinishedBurst();
    void deviceGoingAwayClosesThePort();
    void bytesWaitingBeforeOpenAreDropped();
    void destroyingAnOpenDeviceEmitsClosedOnce();
    void failedOpenKeepsTheReason_data();
    void failedOpenKeepsTheReason();
    void validPortFollowsThePortList();

private:
    // Held by unique_ptr so that cleanup can choose the order of destruction.
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<ProbeComport> m_port;
};

// A failing QVERIFY in init skips the test function, so no test runs without a working pair.
void ComportTest::init()
{
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    m_port = std::make_unique<ProbeComport>();
}

// The port goes first, so it closes while its device still exists.
void ComportTest::cleanup()
{
    m_port.reset();
    m_pty.reset();
}

// A flooded line never goes quiet: the buffer grew without limit (131 MB in 3 s). Past a limit far
// above the largest frame it is handed over as one burst and gathering starts afresh.
void ComportTest::lineThatNeverGoesQuietIsHandedOverInBoundedBursts()
{
    // The 5000 ms interval is longer than the 4000 ms wait below, so no burst can end through the
    // quiet gap: every burst seen here comes from the size limit.
    m_port->setSampleInterval(5000);
    QSignalSpy dataSpy(m_port.get(), &SerialDevice::readyRead);
    QVERIFY(openOn(*m_port, *m_pty));
    // A 1024-byte chunk about every 2 ms keeps the line busy, so it never rests for the interval.
    const QByteArray chunk(1024, char(0x5A));
    QTimer flood;
    int sent = 0;
    // sent counts only the chunks the master took whole.
    connect(&flood, &QTimer::timeout, this, [&] {
        if (m_pty->send(chunk))
            sent += chunk.size();
    });
    flood.start(2);
    // A second burst shows that gathering started afresh after the first handover.
    QTRY_VERIFY_WITH_TIMEOUT(dataSpy.count() >= 2, 4000);
    flood.stop();
    int delivered = 0;
    for (int i = 0; i < dataSpy.count(); ++i) {
        QVERIFY(burst(dataSpy, i).size() >= Comport::kMaxBurstBytes);
        // The limit is checked after a whole read has been appended, so a burst can overshoot it
        // by up to one read. For example, 3072 gathered bytes plus a 2048-byte read give a burst
        // of 5120. The test bounds that overshoot at 64 KiB.
        QVERIFY(burst(dataSpy, i).size() < Comport::kMaxBurstBytes + 64 * 1024);
        delivered += burst(dataSpy, i).size();
    }
    // Bytes still in the buffer or in the pseudo-terminal when the flood stops are never
    // delivered, so only an upper bound holds.
    QVERIFY(delivered <= sent);
}

void ComportTest::readsWithinTheGapBecomeOneBurst()
{
    // A long gap so that a loaded machine cannot split the trickle.
    m_port->setSampleInterval(1000);
    QVERIFY(openOn(*m_port, *m_pty));
    QSignalSpy spy(m_port.get(), &SerialDevice::readyRead);

    // No piece holds a zero byte, so each QByteArray built from a literal takes the piece whole.
    for (const char* piece : {"\x5a\xa5", "\x01\x02\x03", "\x04"}) {
        QVERIFY(m_pty->send(QByteArray(piece)));
        // Waiting for the timer shows that each piece was read before the next one is sent. The
        // three arrive as separate reads and still make one burst, because each read restarts the
        // 1000 ms gap.
        QTRY_VERIFY_WITH_TIMEOUT(m_port->timer()->isActive(), 5000);
        QTest::qWait(10);
    }
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QCOMPARE(burst(spy, 0), QByteArray("\x5a\xa5\x01\x02\x03\x04"));
    // timerTimeout stops the timer once the burst is out.
    QVERIFY(!m_port->timer()->isActive());
}

// A message the check calls whole goes up at once; one split by a pause (its first part not
// whole) still waits for the gap and comes up as one burst; surplus bytes wait for the gap.
void ComportTest::completeMessageIsHandedOverWithoutTheGap()
{
    m_port->setSampleInterval(60000);
    // The check treats the buffer as whole only when it holds exactly four bytes and starts with
    // 'M'.
    m_port->setCompleteCheck([](const QByteArray& bytes) { return bytes.size() == 4 && bytes.startsWith('M'); });
    QVERIFY(openOn(*m_port, *m_pty));
    QSignalSpy spy(m_port.get(), &SerialDevice::readyRead);

    // A 60 s gap cannot end within the 10 s wait, so a burst arriving here can only have come
    // through the check.
    QVERIFY(m_pty->send("Mabc"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QCOMPARE(burst(spy, 0), QByteArray("Mabc"));
    QVERIFY(!m_port->timer()->isActive());

    // "Ma" holds two bytes and fails the check, so it waits. Once "bc" is appended the buffer
    // reads "Mabc", the check passes on the whole buffer, and the burst goes out at once without
    // waiting for the gap.
    QVERIFY(m_pty->send("Ma"));
    QTRY_VERIFY_WITH_TIMEOUT(m_port->timer()->isActive(), 5000);
    QTest::qWait(50);
    QVERIFY(m_pty->send("bc"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QCOMPARE(burst(spy, 1), QByteArray("Mabc"));

    // "Mabcd" holds five bytes and fails the check, so it goes out only after the gap; 30 ms keeps
    // that wait short.
    m_port->setSampleInterval(30);
    QVERIFY(m_pty->send("Mabcd"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    QCOMPARE(burst(spy, 2), QByteArray("Mabcd"));
}

void ComportTest::repliesFartherApartThanTheGapBecomeTwoBursts()
{
    // The second reply is sent only after the first has been delivered, so the two are more than
    // one 30 ms gap apart.
    m_port->setSampleInterval(30);
    QVERIFY(openOn(*m_port, *m_pty));
    QSignalSpy spy(m_port.get(), &SerialDevice::readyRead);

    QVERIFY(m_pty->send("first"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QVERIFY(m_pty->send("second"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QCOMPARE(burst(spy, 0), QByteArray("first"));
    QCOMPARE(burst(spy, 1), QByteArray("second"));
}

void ComportTest::zeroIntervalDeliversEveryReadAtOnce()
{
    // With an interval of 0 or less, every read takes the direct path and the timer is never
    // started.
    m_port->setSampleInterval(0);
    QVERIFY(openOn(*m_port, *m_pty));
    QSignalSpy spy(m_port.get(), &SerialDevice::readyRead);

    QVERIFY(m_pty->send("ab"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QVERIFY(!m_port->timer()->isActive());
    QVERIFY(m_pty->send("cd"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QVERIFY(!m_port->timer()->isActive());

    // Bytes already delivered must not lead the next burst once gathering resumes.
    m_port->setSampleInterval(30);
    // The direct path leaves the buffer empty, so "ef" starts a burst of its own.
    QVERIFY(m_pty->send("ef"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    QCOMPARE(burst(spy, 0), QByteArray("ab"));
    QCOMPARE(burst(spy, 1), QByteArray("cd"));
    QCOMPARE(burst(spy, 2), QByteArray("ef"));
}

void ComportTest::newPositiveIntervalAppliesFromTheNextRead()
{
    // The 1500 ms timer starts with the first read, and the interval is changed to 20 ms while it
    // runs.
    m_port->setSampleInterval(1500);
    QVERIFY(openOn(*m_port, *m_pty));
    QSignalSpy spy(m_port.get(), &SerialDevice::readyRead);

    QElapsedTimer sinceSend;
    sinceSend.start();
    QVERIFY(m_pty->send("slow"));
    QTRY_VERIFY_WITH_TIMEOUT(m_port->timer()->isActive(), 5000);
    m_port->setSampleInterval(20);
    QCOMPARE(m_port->sampleInterval(), 20);
    // setSampleInterval only stores the new value, so the running timer keeps 1500.
    QCOMPARE(m_port->timer()->interval(), 1500);

    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    // The running timer kept its interval (coarse timers may fire a little early).
    QVERIFY2(sinceSend.elapsed() >= 1400, qPrintable(QString::number(sinceSend.elapsed())));

    QVERIFY(m_pty->send("fast"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    // The next read restarts the timer with start(m_sampleInterval), which gives it the new
    // interval of 20.
    QCOMPARE(m_port->timer()->interval(), 20);
    QCOMPARE(burst(spy, 0), QByteArray("slow"));
    QCOMPARE(burst(spy, 1), QByteArray("fast"));
}

void ComportTest::switchingToZeroDeliversThePendingBurstFirst()
{
    m_port->setSampleInterval(5000);
    QVERIFY(openOn(*m_port, *m_pty));
    QSignalSpy spy(m_port.get(), &SerialDevice::readyRead);

    // A read after the switch: the pending burst goes first, each exactly once.
    QVERIFY(m_pty->send("pending"));
    QTRY_VERIFY_WITH_TIMEOUT(m_port->timer()->isActive(), 5000);
    // The switch to 0 comes while "pending" is still waiting in the buffer.
    m_port->setSampleInterval(0);
    // This read takes the direct path: it stops the timer, emits the swapped-out "pending" and
    // then its own bytes.
    QVERIFY(m_pty->send("next"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QCOMPARE(burst(spy, 0), QByteArray("pending"));
    QCOMPARE(burst(spy, 1), QByteArray("next"));
    QVERIFY(!m_port->timer()->isActive());

    // No read after the switch: the pending burst still ends with its own gap.
    m_port->setSampleInterval(100);
    QVERIFY(m_pty->send("alone"));
    QTRY_VERIFY_WITH_TIMEOUT(m_port->timer()->isActive(), 5000);
    m_port->setSampleInterval(0);
    // With no read after the switch, only the 100 ms timer can deliver "alone", through
    // timerTimeout.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    QCOMPARE(burst(spy, 2), QByteArray("alone"));
}

void ComportTest::receiverMaySpinTheEventLoop()
{
    // The sample import waits in a local event loop inside the slot that received a
    // reply; replies arriving meanwhile must still be gathered and delivered.
    m_port->setSampleInterval(30);
    QVERIFY(openOn(*m_port, *m_pty));
    QList<QByteArray> bursts;
    // Only the first burst spins a nested loop, so the handler never nests more than once.
    connect(m_port.get(), &SerialDevice::readyRead, this, [&](const QByteArray& data) {
        bursts.append(data);
        if (bursts.size() != 1)
            return;
        // "inner" is sent from inside the receiver, so its read arrives while the outer emission
        // is still running.
        QVERIFY(m_pty->send("inner"));
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // The loop quits on the next readyRead, which is "inner"; the 10 s single shot bounds the
        // wait.
        connect(m_port.get(), &SerialDevice::readyRead, &loop, &QEventLoop::quit);
        loop.exec();
    });

    QVERIFY(m_pty->send("outer"));
    QTRY_COMPARE_WITH_TIMEOUT(bursts.size(), 2, 15000);
    // "outer" is appended before the nested loop runs, so it comes first.
    QCOMPARE(bursts, (QList<QByteArray> {"outer", "inner"}));
}

void ComportTest::writeReachesTheFarEnd()
{
    QVERIFY(openOn(*m_port, *m_pty));
    // Two writes back to back, with no wait between them, must reach the far end whole and in
    // order.
    const QByteArray frame = QByteArray::fromHex("5aa5010000000000005b");
    QVERIFY(m_port->write(frame));
    QVERIFY(m_port->write(frame));
    // received accumulates, so both frames are compared together.
    QTRY_COMPARE_WITH_TIMEOUT(m_pty->received(), frame + frame, 10000);
}

void ComportTest::writeOnClosedDeviceFails()
{
    // A port that was never opened has m_opened false, so write returns false without touching the
    // device.
    QVERIFY(!m_port->write("never"));
    QVERIFY(openOn(*m_port, *m_pty));
    m_port->close();
    QVERIFY(!m_port->write("never"));
    // The pause gives any stray bytes time to reach the master before it is checked.
    QTest::qWait(50);
    QCOMPARE(m_pty->received(), QByteArray());
}

void ComportTest::secondOpenFailsAndKeepsTheFirstPort()
{
    // A second pair, so that the rejected open has a real device it could have taken.
    PtyPair other;
    QVERIFY(other.isValid());
    QVERIFY(openOn(*m_port, *m_pty));
    QSignalSpy openedSpy(m_port.get(), &SerialDevice::opened);

    // openPort returns as soon as it finds the port already open, before it changes the location
    // or the open port, and it sets lastError to the already-open message.
    QVERIFY(!openOn(*m_port, other));
    QVERIFY(!m_port->lastError().isEmpty());
    // The spy was created after the first open, so a count of 0 means the failed open emitted
    // nothing.
    QCOMPARE(openedSpy.count(), 0);
    QCOMPARE(m_port->portLocation(), m_pty->slavePath());

    QVERIFY(m_port->write("still here"));
    QTRY_COMPARE_WITH_TIMEOUT(m_pty->received(), QByteArray("still here"), 10000);
    QTest::qWait(50);
    // The pause lets any misdirected bytes arrive, and none may have reached the other pair.
    QCOMPARE(other.received(), QByteArray());
}

void ComportTest::closeEmitsOnceAndDropsTheUnfinishedBurst()
{
    m_port->setSampleInterval(5000);
    QSignalSpy closedSpy(m_port.get(), &SerialDevice::closed);
    QSignalSpy dataSpy(m_port.get(), &SerialDevice::readyRead);

    // close returns at once on a port that is not open, and emits nothing.
    m_port->close(); // closed already: nothing happens
    QCOMPARE(closedSpy.count(), 0);

    QVERIFY(openOn(*m_port, *m_pty));
    QVERIFY(m_pty->send("stale"));
    QTRY_VERIFY_WITH_TIMEOUT(m_port->timer()->isActive(), 5000);
    m_port->close();
    // The second close finds m_opened false and emits nothing, so closed counts one.
    m_port->close();
    QCOMPARE(closedSpy.count(), 1);
    // close stopped the timer, so the unfinished "stale" burst can never be delivered.
    QVERIFY(!m_port->timer()->isActive());

    m_port->setSampleInterval(30);
    QVERIFY(openOn(*m_port, *m_pty));
    QVERIFY(m_pty->send("fresh"));
    QTRY_COMPARE_WITH_TIMEOUT(dataSpy.count(), 1, 10000);
    // "fresh" arrives alone, so close also cleared the bytes of "stale".
    QCOMPARE(burst(dataSpy, 0), QByteArray("fresh"));
}

void ComportTest::deviceGoingAwayClosesThePort()
{
    QSignalSpy closedSpy(m_port.get(), &SerialDevice::closed);
    QVERIFY(openOn(*m_port, *m_pty));
    // When the far end goes away, the port reports a read or resource error. The port then closes
    // itself through a queued call, so the test waits up to 3 s for closed.
    m_pty->hangUp();
    QVERIFY(closedSpy.wait(3000));
    // m_failing ignores repeated errors, and close returns if the port is already closed, so
    // closed is emitted only once.
    QCOMPARE(closedSpy.count(), 1);
    QVERIFY(!m_port->write("x"));
}

void ComportTest::bytesWaitingBeforeOpenAreDropped()
{
    // Left on the line by an earlier client: a reply that came after it gave up.
    QVERIFY(m_pty->send("stale"));
    // The pause lets "stale" settle in the slave's input before the open, which clears that input.
    QTest::qWait(50);
    m_port->setSampleInterval(30);
    QSignalSpy dataSpy(m_port.get(), &SerialDevice::readyRead);
    QVERIFY(openOn(*m_port, *m_pty));
    QVERIFY(m_pty->send("fresh"));
    QTRY_VERIFY_WITH_TIMEOUT(dataSpy.count() >= 1, 10000);
    // The extra 100 ms, over three 30 ms gaps, leaves time for a late second burst to show up.
    QTest::qWait(100);
    QCOMPARE(dataSpy.count(), 1);
    QCOMPARE(burst(dataSpy, 0), QByteArray("fresh"));
}

void ComportTest::destroyingAnOpenDeviceEmitsClosedOnce()
{
    int closedCount = 0;
    // A plain Comport: its destructor calls close, which emits closed before the object goes away.
    auto open = std::make_unique<Comport>();
    connect(open.get(), &SerialDevice::closed, this, [&closedCount] { ++closedCount; });
    QVERIFY(openOn(*open, *m_pty));
    open.reset();
    QCOMPARE(closedCount, 1);

    closedCount = 0;
    auto neverOpened = std::make_unique<Comport>();
    connect(neverOpened.get(), &SerialDevice::closed, this, [&closedCount] { ++closedCount; });
    // Never opened, so close returns early and no closed signal comes.
    neverOpened.reset();
    QCOMPARE(closedCount, 0);
}

void ComportTest::failedOpenKeepsTheReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("portInUse");

    // A path that names no device.
    QTest::newRow("missing device") << QStringLiteral("/dev/logdesk-no-such-tty") << false;
    // A path that exists but is no serial device.
    QTest::newRow("not a device") << QStringLiteral("/") << false;
    // The path stays empty here; the test replaces it with the slave path that holder already has
    // open.
    QTest::newRow("port in use") << QString() << true;
}

void ComportTest::failedOpenKeepsTheReason()
{
    QFETCH(QString, path);
    QFETCH(bool, portInUse);

    Comport holder;
    if (portInUse) {
        QVERIFY(openOn(holder, *m_pty));
        // The same slave path is opened by holder first, and the test expects the second open to
        // fail.
        path = m_pty->slavePath();
    }

    // The filter is installed only around the open, so the failure line is actually emitted.
    // ignoreMessage fails the test if no debug message matches "Comport::open <path> <reason>",
    // which openPort logs after a failed attempt; the path is escaped because it goes into a
    // regular expression.
    previousFilter = QLoggingCategory::installFilter(enableComportDebug);
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Comport::open %1 .+").arg(QRegularExpression::escape(path))));
    QSignalSpy openedSpy(m_port.get(), &SerialDevice::opened);
    const bool ok = m_port->open(path, QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                                 QSerialPort::OneStop);
    // Restores the filter that was active before.
    QLoggingCategory::installFilter(previousFilter);

    QVERIFY(!ok);
    QVERIFY(!m_port->lastError().isEmpty());
    QCOMPARE(openedSpy.count(), 0);
    // openPort stores the location before it tries the open, so the location survives a failure.
    QCOMPARE(m_port->portLocation(), path);
    // The failed open left m_opened false, so write fails.
    QVERIFY(!m_port->write("x"));

    // A later good open clears the reason.
    if (portInUse)
        holder.close();
    // holder has released the pseudo-terminal, and a successful openPort clears m_lastError.
    QVERIFY(openOn(*m_port, *m_pty));
    QVERIFY(m_port->lastError().isEmpty());
}

void ComportTest::validPortFollowsThePortList()
{
    // An empty list gives false.
    QVERIFY(!ListedComport({}).isHaveValidPort());
    // A list with one entry gives true; the port it names is never opened, because only the size
    // of the list counts.
    QVERIFY(ListedComport({QSerialPortInfo(QStringLiteral("ttyS0"))}).isHaveValidPort());
}

// A QCoreApplication without a GUI; its event loop drives the timers and the serial port's
// readyRead.
QTEST_GUILESS_MAIN(ComportTest)
#include "tst_comport.moc"
