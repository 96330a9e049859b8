// The simulator's replies, byte for byte, against frames written out here from the reply
// layouts, driven through its pseudo-terminal as a client would.

#include "ptyclient.h"
#include "simulatedlogger.h"
#include "simwire.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Returns the SimWire naive timestamp for those calendar fields, the form the logger's settings,
// clock and samples use for time.
qint64 naive(int y, int mo, int d, int h, int mi, int s)
{
    return SimWire::toNaive({y, mo, d, h, mi, s});
}

// The payload of a language read. frameOf wraps it into a full request.
const char* const kLanguageRead = "030000df000000000000000000000000";

} // namespace

class SimReplies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void workedExamplesMatchByteForByte();
    void readsAnswerFromTheState_data();
    void readsAnswerFromTheState();
    void storeAndAlarmInformationAgreeWithTheSamples_data();
    void storeAndAlarmInformationAgreeWithTheSamples();
    void markIsTheCurrentReadingWithNothingStored();
    void writesChangeTheStateAndAnswerWithIt_data();
    void writesChangeTheStateAndAnswerWithIt();
    void deviceParamWriteSetsTheClockOnlyWhenAsked();
    void deviceParamWriteStartsAndStopsRecording();
    void unansweredRequests_data();
    void unansweredRequests();
    void requestsInPiecesOrTogetherAreAllAnswered();
    void abandonedPartialRequestIsForgotten();
    void everyReceivedFrameIsRecorded();
    void recordCountIsHeldAt65535WhileTheFileHasEveryRow();

private:
    void makeLogger(SimulatorConfig config = SimulatorConfig());
    void storeThreeSamples();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimulatedLogger> m_logger;
    std::unique_ptr<PtyClient> m_client;
};

// Drops any existing client and logger first, so a test can build a second logger with its own
// config in place of the one init made.
void SimReplies::makeLogger(SimulatorConfig config)
{
    m_client.reset();
    m_logger.reset();
    // These four fields override whatever the caller set, so every logger here has the same
    // serial, description, volume and file name.
    config.serialNumber = QStringLiteral("SN1234");
    config.description = QStringLiteral("Cold room");
    config.volumeDir = m_dir->filePath(QStringLiteral("vol"));
    config.csvName = QStringLiteral("data.csv");
    m_logger.reset(new SimulatedLogger(config));
    // The settings are changed after construction but before plugIn, so even the first reply
    // carries them.
    LoggerSettings& s = m_logger->state().settings();
    s.timeZone = 8;
    s.appointTime = naive(2024, 2, 3, 4, 5, 6);
    s.configTime = naive(2023, 12, 31, 23, 59, 58);
    // Freezing the clock keeps the time fields in the expected frames fixed instead of following
    // the wall clock.
    m_logger->state().freezeClock(naive(2024, 1, 2, 3, 4, 5));
    QVERIFY2(m_logger->plugIn(), qPrintable(m_logger->errorString()));
    m_client.reset(new PtyClient);
    QVERIFY(m_client->open(m_logger->portPath()));
}

void SimReplies::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Each test starts with a default logger plugged in and a client already open on its port.
    makeLogger();
}

void SimReplies::cleanup()
{
    m_client.reset();
    m_logger.reset();
    m_dir.reset();
}

// Three samples a minute apart: one normal, one too warm, one too cold and too humid.
void SimReplies::storeThreeSamples()
{
    // Temperature and humidity are stored in tenths: 215 is 21.5 degrees and 500 is 50.0 percent.
    m_logger->storeSample({naive(2024, 1, 2, 0, 0, 0), 215, 500});
    m_logger->storeSample({naive(2024, 1, 2, 0, 1, 0), 310, 400});
    m_logger->storeSample({naive(2024, 1, 2, 0, 2, 0), 95, 800});
}

void SimReplies::workedExamplesMatchByteForByte()
{
    // The serial-number request and the device-parameter read as the wire format gives them.
    QCOMPARE(m_client->ask(hex("5aa501a1a101"), 14), hex("5aa509a10006534e313233341a03"));
    // Only the first five bytes are checked here. The full device-parameter reply is compared in
    // readsAnswerFromTheState.
    QCOMPARE(m_client->ask(hex("5aa50201000201"), 40).left(5), hex("5aa5230100"));
    // The language reply of the wire format, for language 1.
    m_logger->state().settings().language = 1;
    QCOMPARE(m_client->ask(frameOf(kLanguageRead), 8), hex("5aa5030300010601"));
}

void SimReplies::readsAnswerFromTheState_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("device parameters") << frameOf("0100")
        << frameOf("0100" "01" "00" "b80b" "e803" "ee02" "fa00" "0c00" "00" "00" "00" "01" "08" "00"
                   "180102030405" "55" "00" "01" "180203040506");
    QTest::newRow("alarm parameters") << frameOf("0200")
        << frameOf("0200" "01010202" "2c012c0158025802" "00" "00");
    QTest::newRow("language") << frameOf(kLanguageRead) << frameOf("030000");
    QTest::newRow("serial number") << frameOf("a1") << frameOf("a10006" "534e31323334");
    QTest::newRow("description") << frameOf("a2") << frameOf("a20009" "436f6c6420726f6f6d");
    QTest::newRow("config time") << frameOf("b5") << frameOf("b5" "170c1f173b3a");
    QTest::newRow("store information, nothing stored") << frameOf("b2")
        << frameOf("b2" "00000000" "0000" "000000000000" "000000000000"
                   "0000" "0000" "0000" "0000" "0000" "0000" "0000" "01" "00" "0c00" "00" "04");
    QTest::newRow("alarm information, nothing stored") << frameOf("b4")
        << frameOf("b4" "01010202" "2c012c0158025802" "0000000000000000"
                   "00000000" "00000000" "00000000" "00000000" "00000000" "b80be803ee02fa00");
}

void SimReplies::readsAnswerFromTheState()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    // The client keeps every byte since it connected, so after 50 ms of quiet it must still hold
    // exactly this one reply.
    QCOMPARE(m_client->ask(request, reply.size()).toHex(), reply.toHex());
    // Nothing more follows: one reply per request.
    QCOMPARE(m_client->idle(50).toHex(), reply.toHex());
}

void SimReplies::storeAndAlarmInformationAgreeWithTheSamples_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    // Count 3 (also in full), first and last sample, highest 31.00, lowest 9.50, mean 20.67 and
    // mean kinetic 24.29 degrees; humidity 80.0, 40.0 and 56.7; start mode, unit, interval, delay,
    // not recording (stopped by software).
    QTest::newRow("store information") << frameOf("b2")
        << frameOf("b2" "03000000" "0300" "180102000000" "180102000200" "1c0c" "b603" "1308" "2003" "9001" "3702"
                   "7d09" "01" "00" "0c00" "00" "04");
    // One excursion above the high and below the low temperature and above the high humidity,
    // 60 s each; only the high-temperature alarm (single, 60 s) went off. The durations and
    // flags travel as low, high, low humidity, high humidity.
    QTest::newRow("alarm information") << frameOf("b4")
        << frameOf("b4" "01010202" "3c002c0158025802" "0100010001000000"
                   "3c000000" "3c000000" "00000000" "3c000000" "00010000" "b80be803ee02fa00");
    // The mark is the hottest sample.
    QTest::newRow("mark") << frameOf("b3") << frameOf("b3" "00" "180102000100" "1c0c" "9001");
}

void SimReplies::storeAndAlarmInformationAgreeWithTheSamples()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    // Set before the samples are stored, so the alarm figures in the replies are worked out with
    // it. The expected alarm reply then shows only the high-temperature alarm raised.
    m_logger->state().settings().alarmTime[0] = 60;
    storeThreeSamples();
    QCOMPARE(m_client->ask(request, reply.size()).toHex(), reply.toHex());
}

void SimReplies::markIsTheCurrentReadingWithNothingStored()
{
    // With nothing stored, the mark is the live reading. Its time part is the frozen clock, but
    // the temperature is not fixed, so it is read as signed hundredths from byte 11 and only
    // range-checked.
    const QByteArray reply = m_client->ask(frameOf("b3"), 17);
    QCOMPARE(reply.size(), 17);
    QCOMPARE(reply.left(11), hex("5aa50cb300180102030405"));
    const double temp = qint16(SimWire::readU16(reply, 11)) / 100.0;
    QVERIFY2(temp > 5 && temp < 40, qPrintable(QString::number(temp)));
    // The checksum is checked on its own, because the live temperature keeps the whole frame from
    // being written out here.
    QVERIFY(SimWire::checksumMatches(reply));
}

void SimReplies::writesChangeTheStateAndAnswerWithIt_data()
{
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("writeReply");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("readReply");

    // The model byte (03) is the hardware's and is not taken; the clock is kept (55).
    QTest::newRow("device parameters")
        << frameOf("0101" "03" "01" "c409" "0cfe" "2003" "c800" "d002" "05" "00" "01" "2a" "f8" "01" "18060f0c0000" "55"
                   "01" "02" "180701080000")
        << frameOf("0101" "01" "01" "c409" "0cfe" "2003" "c800" "d002" "05" "00" "01" "2a" "f8" "01" "180102030405" "55"
                   "01" "02" "180701080000")
        << frameOf("0100")
        << frameOf("0100" "01" "01" "c409" "0cfe" "2003" "c800" "d002" "05" "00" "01" "2a" "f8" "01" "180102030405" "55"
                   "01" "02" "180701080000");
    // The write reply repeats the values written, and a later read returns the same values.
    QTest::newRow("alarm parameters")
        << frameOf("0201" "02020101" "0a0014001e002800" "e7" "0f") << frameOf("0201" "02020101" "0a0014001e002800" "e7" "0f")
        << frameOf("0200") << frameOf("0200" "02020101" "0a0014001e002800" "e7" "0f");
    // A language write answers with the new value, and the kLanguageRead request then returns that
    // value.
    QTest::newRow("language") << frameOf("030101df000000000000000000000000") << frameOf("030101")
                              << frameOf(kLanguageRead) << frameOf("030001");
    QTest::newRow("description") << frameOf("a20105" "48656c6c6f") << frameOf("a20105" "48656c6c6f")
                                 << frameOf("a2") << frameOf("a20005" "48656c6c6f");
    // The length byte announces more bytes than follow. The logger keeps the three it got and
    // reports a length of 3 in both replies.
    QTest::newRow("description shorter than announced") << frameOf("a2013c" "414243") << frameOf("a20103" "414243")
                                                        << frameOf("a2") << frameOf("a20003" "414243");
    // An empty description is accepted and read back empty.
    QTest::newRow("empty description") << frameOf("a20100") << frameOf("a20100") << frameOf("a2") << frameOf("a20000");
}

void SimReplies::writesChangeTheStateAndAnswerWithIt()
{
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, writeReply);
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, readReply);
    // Each row writes and then reads over the same connection, so the read shows that the write
    // changed the state.
    QCOMPARE(m_client->ask(write, writeReply.size()).toHex(), writeReply.toHex());
    QCOMPARE(m_client->ask(read, readReply.size()).toHex(), readReply.toHex());
}

void SimReplies::deviceParamWriteSetsTheClockOnlyWhenAsked()
{
    // Written with the keep-clock value, so the time in the frame is ignored and the clock stays
    // frozen.
    const QByteArray keep = frameOf("0101" "01" "00" "b80b" "e803" "ee02" "fa00" "0c00" "00" "00" "00" "01" "08" "00"
                                    "18060f0c0000" "55" "00" "01" "180203040506");
    m_client->ask(keep, 40);
    QCOMPARE(m_logger->state().now(), naive(2024, 1, 2, 3, 4, 5));

    // The same frame with the set-clock value instead. The logger's clock jumps to the written
    // time and runs on from there.
    const QByteArray set = frameOf("0101" "01" "00" "b80b" "e803" "ee02" "fa00" "0c00" "00" "00" "00" "01" "08" "00"
                                   "18060f0c0000" "01" "00" "01" "180203040506");
    const QByteArray reply = m_client->ask(set, 40);
    QCOMPARE(reply.size(), 40);
    qint64 clock = 0;
    // The reply carries the device time from byte 23. It must lie within the first minute after
    // the written time.
    QVERIFY(SimWire::readTime(reply, 23, &clock));
    // The clock runs from the time written.
    QVERIFY(clock >= naive(2024, 6, 15, 12, 0, 0) && clock < naive(2024, 6, 15, 12, 1, 0));
    QVERIFY(m_logger->state().now() >= naive(2024, 6, 15, 12, 0, 0));
}

void SimReplies::deviceParamWriteStartsAndStopsRecording()
{
    // A start with no start delay. Byte 18 of the 40-byte reply is the recording flag.
    const QByteArray start = frameOf("0101" "01" "00" "b80b" "e803" "ee02" "fa00" "0c00" "00" "01" "00" "01" "08" "01"
                                     "180102030405" "55" "00" "01" "180203040506");
    QCOMPARE(quint8(m_client->ask(start, 40).at(18)), quint8(1));
    // No start delay: the first sample is taken at once.
    QTRY_COMPARE(m_logger->store().size(), 1);
    // The sample is stamped with the frozen clock.
    QCOMPARE(m_logger->store().at(0).time, naive(2024, 1, 2, 3, 4, 5));
    // Byte 41 of the 44-byte store-information reply holds the recording state.
    QCOMPARE(quint8(m_client->ask(frameOf("b2"), 44).at(41)), quint8(3)); // still recording

    const QByteArray stop = frameOf("0101" "01" "00" "b80b" "e803" "ee02" "fa00" "0c00" "00" "00" "00" "01" "08" "01"
                                    "180102030405" "55" "00" "00" "180203040506");
    QCOMPARE(quint8(m_client->ask(stop, 40).at(18)), quint8(0));
    QCOMPARE(m_logger->state().settings().recording, quint8(0));
    QCOMPARE(quint8(m_client->ask(frameOf("b2"), 44).at(41)), quint8(4)); // stopped by software
    // Stopping adds no sample and keeps the one already taken.
    QCOMPARE(m_logger->store().size(), 1);
}

void SimReplies::unansweredRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    // Each row is a request the logger must not answer: an id it ignores, a broken frame, or a
    // write shorter than its layout.
    QTest::newRow("alarm data") << frameOf("c1");
    QTest::newRow("unknown id") << frameOf("10");
    // The same as the serial request except for the final byte.
    QTest::newRow("wrong checksum") << hex("5aa501a1a102");
    QTest::newRow("wrong header") << hex("a55a01a1a101");
    QTest::newRow("empty payload") << hex("5aa500ff00");
    QTest::newRow("device write too short") << frameOf("010101");
    QTest::newRow("alarm write too short") << frameOf("0201010101");
}

void SimReplies::unansweredRequests()
{
    QFETCH(QByteArray, request);
    QVERIFY(m_client->send(request));
    QCOMPARE(m_client->idle(200), QByteArray());
    // The line is not stuck: the next request is answered.
    QCOMPARE(m_client->ask(hex("5aa501a1a101"), 14), hex("5aa509a10006534e313233341a03"));
}

void SimReplies::requestsInPiecesOrTogetherAreAllAnswered()
{
    const QByteArray serial = hex("5aa501a1a101");
    const QByteArray serialReply = hex("5aa509a10006534e313233341a03");
    const QByteArray language = frameOf(kLanguageRead);
    const QByteArray languageReply = frameOf("030000");

    // Byte by byte.
    for (char c : serial) {
        QVERIFY(m_client->send(QByteArray(1, c)));
        QTest::qWait(10);
    }
    QCOMPARE(m_client->waitFor(14), serialReply);

    // Two at once, with noise before them.
    m_client->clear();
    // Noise, including a lone 5a, comes before the two frames. The logger must skip it and still
    // find both requests.
    QVERIFY(m_client->send(hex("00ff5a") + serial + language));
    QCOMPARE(m_client->waitFor(22), serialReply + languageReply);

    // One and a half, then the rest.
    m_client->clear();
    // The serial frame and the first seven bytes of the language frame go at once. The first is
    // answered straight away, the second only once its rest arrives.
    QVERIFY(m_client->send(serial + language.left(7)));
    QCOMPARE(m_client->waitFor(14), serialReply);
    QVERIFY(m_client->send(language.mid(7)));
    // waitFor counts every byte since clear, so 22 here means both replies.
    QCOMPARE(m_client->waitFor(22), serialReply + languageReply);
}

void SimReplies::abandonedPartialRequestIsForgotten()
{
    // Half a language read, then silence: the logger gives it up and takes the next request
    // whole instead of as the rest of the first.
    QVERIFY(m_client->send(frameOf(kLanguageRead).left(5)));
    // 1500 ms of silence with no reply, long enough for the logger to drop the half frame.
    QCOMPARE(m_client->idle(1500), QByteArray());
    QCOMPARE(m_client->ask(hex("5aa501a1a101"), 14), hex("5aa509a10006534e313233341a03"));
}

void SimReplies::everyReceivedFrameIsRecorded()
{
    // The list includes an unanswered id and a frame with a bad checksum. Both are recorded too,
    // in the order sent.
    const QList<QByteArray> sent = {hex("5aa501a1a101"), frameOf("c1"), hex("5aa501a1a102"), frameOf("0100")};
    for (const QByteArray& f : sent)
        QVERIFY(m_client->send(f));
    QTRY_COMPARE(m_logger->receivedFrames(), sent);
}

void SimReplies::recordCountIsHeldAt65535WhileTheFileHasEveryRow()
{
    SimulatorConfig config;
    // More past records than a 16-bit count can hold. Recording is off, so no new sample joins the
    // 70000 while the test reads.
    config.pastRecords = 70000;
    config.intervalSeconds = 5;
    config.recording = 0;
    makeLogger(config);
    const QByteArray reply = m_client->ask(frameOf("b2"), 44);
    QCOMPARE(reply.size(), 44);
    QCOMPARE(reply.mid(4, 6), hex("70110100" "ffff")); // 70000 in full, 65535 as the count

    // csvPath is the file on the volume, which holds every row, not just the first 65535.
    QFile file(m_logger->csvPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 70000 + 2); // header, rows, the empty part after the last CRLF
    // First and last time, highest and lowest temperature as the file has them.
    auto rowTime = [](const QByteArray& row) {
        // The first 20 characters hold the date and time, with two spaces between them.
        const QDateTime t = QDateTime::fromString(QString::fromLatin1(row.left(20)), QStringLiteral("yyyy/MM/dd  hh:mm:ss"));
        return SimWire::toNaive({t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                                 t.time().second()});
    };
    qint64 first = 0, last = 0;
    // The first and last times sit at bytes 10 and 16 of the reply. They must match rows 1 and
    // 70000 of the file.
    QVERIFY(SimWire::readTime(reply, 10, &first));
    QVERIFY(SimWire::readTime(reply, 16, &last));
    QCOMPARE(first, rowTime(lines.at(1)));
    QCOMPARE(last, rowTime(lines.at(70000)));
    double maxT = -1000, minT = 1000;
    for (int i = 1; i <= 70000; ++i) {
        // The second comma-separated column is the temperature as printed.
        const double t = lines.at(i).split(',').at(1).toDouble();
        maxT = qMax(maxT, t);
        minT = qMin(minT, t);
    }
    // Bytes 22 and 24 hold the highest and lowest temperature as signed hundredths, so 31.5 in the
    // file compares as 3150.
    QCOMPARE(qint16(SimWire::readU16(reply, 22)), qint16(qRound(maxT * 100)));
    QCOMPARE(qint16(SimWire::readU16(reply, 24)), qint16(qRound(minT * 100)));
}

QTEST_GUILESS_MAIN(SimReplies)
#include "tst_simreplies.moc"
