// Fault injection: the fault syntax, every reply fault, per-attempt scripts, and faults around
// unplugging.

#include "ptyclient.h"
#include "simulatedlogger.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(FaultRule::Kind)

namespace {

// The serial-number request as raw bytes. kSerialReply is what the logger sends back to it unless
// a fault changes the reply.
const QByteArray kSerialRequest = QByteArray::fromHex("5aa501a1a101");
// The reply to it for serial number "F1".
const QByteArray kSerialReply = frameOf("a10002" "4631");

} // namespace

class SimFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void faultSyntax_data();
    void faultSyntax();
    void replyFaults_data();
    void replyFaults();
    void faultsApplyPerIdAndAttempt();
    void unansweredWriteIsStillApplied();
    void lateReplyIsDroppedWhenUnplugged();

private:
    void makeLogger(const QStringList& faults);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimulatedLogger> m_logger;
    std::unique_ptr<PtyClient> m_client;
};

void SimFaults::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void SimFaults::cleanup()
{
    // Torn down in reverse order of creation: the client's port first, then the logger, then the
    // directory that holds the logger's volume.
    m_client.reset();
    m_logger.reset();
    m_dir.reset();
}

// Each fault text is parsed just as the --fault option is. A rejected text fails the test with the
// parser's message.
void SimFaults::makeLogger(const QStringList& faults)
{
    SimulatorConfig config;
    config.serialNumber = QStringLiteral("F1");
    config.volumeDir = m_dir->filePath(QStringLiteral("vol"));
    for (const QString& text : faults) {
        FaultRule rule;
        QString error;
        QVERIFY2(FaultRule::parse(text, &rule, &error), qPrintable(error));
        config.faults.append(rule);
    }
    m_logger.reset(new SimulatedLogger(config));
    QVERIFY(m_logger->plugIn());
    m_client.reset(new PtyClient);
    // The client opens the port the logger reports, and only after plugIn has succeeded.
    QVERIFY(m_client->open(m_logger->portPath()));
}

void SimFaults::faultSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("normalised");

    QTest::newRow("id and attempt") << "0x01@1=garbage" << true << "0x01@1=garbage";
    // In the normalised form the id gets a lowercase 0x prefix and no @ means every attempt. Kinds
    // that take a parameter show it, with split defaulting to 120 and truncate to 3.
    QTest::newRow("bare hex id, every attempt") << "B2=delay:300" << true << "0xb2=delay:300";
    QTest::newRow("any id") << "*@2=split" << true << "*@2=split:120";
    QTest::newRow("truncate default") << "a1=truncate" << true << "0xa1=truncate:3";
    QTest::newRow("no reply, spaces") << " 03 = none " << true << "0x03=none";
    QTest::newRow("checksum") << "0xb5=checksum" << true << "0xb5=checksum";
    // Kind names are matched without regard to case and written back in lower case.
    QTest::newRow("short") << "B3=SHORT" << true << "0xb3=short";
    QTest::newRow("delay needs a value") << "01=delay" << false << "";
    QTest::newRow("unknown kind") << "01=explode" << false << "";
    QTest::newRow("attempt 0") << "01@0=none" << false << "";
    QTest::newRow("no kind") << "01" << false << "";
    QTest::newRow("id too long") << "0x123=none" << false << "";
}

void SimFaults::faultSyntax()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, normalised);
    FaultRule rule;
    QString error;
    QCOMPARE(FaultRule::parse(text, &rule, &error), valid);
    if (valid)
        QCOMPARE(rule.toString(), normalised);
    else
        QVERIFY(error.contains(text.trimmed()) || error.contains(QStringLiteral("counts from 1")));
}

void SimFaults::replyFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("bursts");
    QTest::addColumn<int>("minDelayMs"); // before the last burst, loosely

    // garbage swaps the first two bytes of the sound reply. badSum flips bits in its last two
    // bytes and leaves every other byte as it was.
    QByteArray garbage = kSerialReply;
    garbage[0] = char(0xA5);
    garbage[1] = char(0x5A);
    QByteArray badSum = kSerialReply;
    badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) ^ 0x5A);
    badSum[badSum.size() - 2] = char(badSum.at(badSum.size() - 2) ^ 0xA5);

    // A rule for b2 leaves the a1 request untouched, so the reply is the sound one.
    QTest::newRow("sound") << "b2=none" << kSerialReply << 1 << 0;
    QTest::newRow("no reply") << "a1=none" << QByteArray() << 0 << 0;
    QTest::newRow("garbage") << "a1=garbage" << garbage << 1 << 0;
    QTest::newRow("truncated") << "a1=truncate" << kSerialReply.left(kSerialReply.size() - 3) << 1 << 0;
    QTest::newRow("truncated by one") << "a1=truncate:1" << kSerialReply.left(kSerialReply.size() - 1) << 1 << 0;
    QTest::newRow("wrong checksum") << "a1=checksum" << badSum << 1 << 0;
    // The delays are checked loosely: at least 250 ms for delay:300, and at least 200 ms between
    // the two bursts for split:400.
    QTest::newRow("delayed") << "a1=delay:300" << kSerialReply << 1 << 250;
    QTest::newRow("split") << "a1=split:400" << kSerialReply << 2 << 200;
    // Under the short fault, the six bytes that come back are the same bytes as the request.
    QTest::newRow("short") << "a1=short" << QByteArray::fromHex("5aa501a1a101") << 1 << 0;
}

void SimFaults::replyFaults()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, expected);
    QFETCH(int, bursts);
    QFETCH(int, minDelayMs);
    makeLogger({fault});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_client->send(kSerialRequest));
    // When nothing should come, this waits at most 400 ms for a single byte and is expected to
    // time out. Otherwise it waits up to 5 s for the full reply.
    m_client->waitFor(expected.isEmpty() ? 1 : expected.size(), expected.isEmpty() ? 400 : 5000);
    // The 100 ms of quiet also shows that no stray bytes follow, since idle returns everything
    // received so far.
    QCOMPARE(m_client->idle(100).toHex(), expected.toHex());
    const QList<PtyClient::Burst> got = m_client->bursts();
    QCOMPARE(got.size(), bursts);
    // A split reply is judged by the gap between its bursts, and a delayed one by the time since
    // the request was sent.
    if (bursts == 2)
        QVERIFY2(got.at(1).atMs - got.at(0).atMs >= minDelayMs, qPrintable(QString::number(got.at(1).atMs - got.at(0).atMs)));
    else if (bursts == 1 && minDelayMs > 0)
        QVERIFY(clock.elapsed() >= minDelayMs);
}

void SimFaults::faultsApplyPerIdAndAttempt()
{
    // Attempts are counted per id: the first device read gets garbage, and the second a1 request
    // gets no reply.
    makeLogger({QStringLiteral("0x01@1=garbage"), QStringLiteral("a1@2=none")});
    const QByteArray deviceRead = QByteArray::fromHex("5aa50201000201");
    // Garbage starts with the swapped a55a. The second device read is past @1 and starts with the
    // normal 5aa5.
    QCOMPARE(m_client->ask(deviceRead, 40).left(2), QByteArray::fromHex("a55a"));
    QCOMPARE(m_client->ask(deviceRead, 40).left(2), QByteArray::fromHex("5aa5"));
    QCOMPARE(m_client->ask(kSerialRequest, kSerialReply.size()), kSerialReply);
    m_client->clear();
    QVERIFY(m_client->send(kSerialRequest));
    QCOMPARE(m_client->idle(300), QByteArray());
    // The third a1 request is answered again. All five requests were recorded, the unanswered one
    // included.
    QCOMPARE(m_client->ask(kSerialRequest, kSerialReply.size()), kSerialReply);
    QCOMPARE(m_logger->receivedFrames().size(), 5);
}

void SimFaults::unansweredWriteIsStillApplied()
{
    makeLogger({QStringLiteral("a2=none")});
    // The description write carries OK. The fault suppresses only the reply, not the change to the
    // state.
    QVERIFY(m_client->send(frameOf("a20102" "4f4b")));
    QCOMPARE(m_client->idle(300), QByteArray());
    QCOMPARE(m_logger->state().settings().description, QByteArray("OK"));
}

void SimFaults::lateReplyIsDroppedWhenUnplugged()
{
    makeLogger({QStringLiteral("a1=delay:300")});
    QVERIFY(m_client->send(kSerialRequest));
    // Waits until the request has arrived, so its reply is still pending under the 300 ms delay
    // when the logger is unplugged.
    QTRY_COMPARE(m_logger->receivedFrames().size(), 1);
    m_client.reset();
    m_logger->unplug();
    QVERIFY(m_logger->plugIn());
    PtyClient client;
    QVERIFY(client.open(m_logger->portPath()));
    // 600 ms is twice the delay, so a reply carried over from before the unplug would have shown
    // up by now.
    QCOMPARE(client.idle(600), QByteArray());
}

QTEST_GUILESS_MAIN(SimFaults)
#include "tst_simfaults.moc"
