/*
 * Checks Loglink's frame codec from both sides. encodeCmd must wrap a payload as header, length
 * byte, payload and a 16-bit sum sent low byte first, and checkFrame must sort a received chunk
 * into one of its FrameCheck verdicts. The data-driven slots get their rows from their _data
 * companions through QFETCH. The last two slots call decodeFrame through ProbeLoglink and look
 * only at the records it fills.
 */
#include "framebytes.h"

#include <loglink.h>

#include <QtTest>

namespace {
// Reaches the protected reception entry the transport normally drives.
class ProbeLoglink : public Loglink
{
public:
    using Loglink::decodeFrame;
};
} // namespace

// Registers FrameCheck with the meta-type system so it can be a QTest column type in
// chunkIsJudged_data and be read back by QFETCH.
Q_DECLARE_METATYPE(Loglink::FrameCheck)

// Frame layout both ways: encoding, the checksum, and how a received chunk is judged.
class TestFrameCodec : public QObject
{
    Q_OBJECT
private slots:
    void encodeWrapsPayload_data();
    void encodeWrapsPayload();
    void encodeRefusesOversizedPayload();
    void checksumWrapsAt16Bits();
    void chunkIsJudged_data();
    void chunkIsJudged();
    void onlyDecodableChunksReachTheirDecoder();
    void markReplyOutsideItsRequestAddsNoMark();
};

void TestFrameCodec::encodeWrapsPayload_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // Traced on these rows: header, length, payload, then the sum of every earlier byte, low byte
    // first. For the empty payload 0x5A + 0xA5 + 0x00 = 0xFF gives ff 00; with payload a1 the sum
    // 0x01A1 gives a1 01.
    QTest::newRow("empty") << QByteArray() << hex("5aa500ff00");
    QTest::newRow("serial number read") << hex("a1") << hex("5aa501a1a101");
    QTest::newRow("device parameter read") << hex("0100") << hex("5aa502010002" "01");
}

void TestFrameCodec::encodeWrapsPayload()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    Loglink link;
    QCOMPARE(link.encodeCmd(payload).toHex(), frame.toHex());
}

void TestFrameCodec::encodeRefusesOversizedPayload()
{
    Loglink link;
    // 250 bytes is the largest payload accepted, giving 2 header + 1 length (0xFA) + 250 payload +
    // 2 checksum = 255 bytes.
    const QByteArray largest(250, char(0xFF));
    const QByteArray frame = link.encodeCmd(largest);
    QCOMPARE(frame.size(), 255);
    QCOMPARE(quint8(frame[2]), quint8(0xFA));
    // Worked: 0x5A + 0xA5 + 0xFA + 250 * 0xFF = 64255 = 0xFAFF, which fits in 16 bits, so the
    // frame ends ff fa.
    const quint16 sum = quint16(0x5A + 0xA5 + 0xFA + 250 * 0xFF);
    QCOMPARE(quint8(frame[253]), quint8(sum & 0xFF));
    QCOMPARE(quint8(frame[254]), quint8(sum >> 8));

    // One byte over the limit yields an empty frame; ignoreMessage both expects the warning that
    // names encodeCmd and keeps it out of the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Loglink::encodeCmd"));
    QVERIFY(link.encodeCmd(QByteArray(251, 'x')).isEmpty());
}

void TestFrameCodec::checksumWrapsAt16Bits()
{
    Loglink link;
    QByteArray bytes(300, char(0xFF));
    // The sum is kept modulo 65536: 300 * 0xFF = 76500 wraps to 10964.
    QCOMPARE(link.getCheckSum(reinterpret_cast<uchar*>(bytes.data()), bytes.size()), ushort((300 * 0xFF) % 65536));
    QCOMPARE(link.getCheckSum(reinterpret_cast<uchar*>(bytes.data()), 0), ushort(0));
    // A zero or negative length and a null buffer all give 0.
    QCOMPARE(link.getCheckSum(reinterpret_cast<uchar*>(bytes.data()), -4), ushort(0));
    QCOMPARE(link.getCheckSum(nullptr, 5), ushort(0));
    const QByteArray frame = link.encodeCmd(hex("a1"));
    QCOMPARE(link.getCheckSum(reinterpret_cast<uchar*>(bytes.data()), 1), ushort(0xFF));
    QByteArray head = frame.left(4);
    // The first four bytes of the encoded a1 frame sum to 0x01A1, the same value its last two
    // bytes carry.
    QCOMPARE(link.getCheckSum(reinterpret_cast<uchar*>(head.data()), 4), ushort(0x01A1));
}

void TestFrameCodec::chunkIsJudged_data()
{
    using C = Loglink::FrameCheck;
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<Loglink::FrameCheck>("check");

    // The checksum plays no part in the verdict (next row). What counts is the header, a size of
    // exactly the declared length plus five (here 3 + 5 = 8), a known id, and enough payload for
    // that id's decoder.
    QTest::newRow("language reply") << hex("5aa50303000106" "01") << C::Decodable;
    QTest::newRow("wrong checksum still decodable") << hex("5aa5030300010000") << C::Decodable;
    QTest::newRow("declared 5, six bytes") << hex("5aa505a10003") << C::BadLength;
    QTest::newRow("two bytes of header") << hex("5aa5") << C::BadLength;
    QTest::newRow("three bytes") << hex("5aa503") << C::BadLength;
    QTest::newRow("four bytes") << hex("5aa500ff") << C::BadLength;
    // Each chunk is judged whole, so a second frame behind the first breaks the size rule instead
    // of being split off.
    QTest::newRow("two frames in one chunk") << hex("5aa50303000106015aa50303000106" "01") << C::BadLength;
    QTest::newRow("first half of a split frame") << replyFrame(40, 0x01).left(20) << C::BadLength;
    // A chunk that does not open with the header is NotAFrame whatever its size; fewer than two
    // bytes, none included, cannot hold the header.
    QTest::newRow("second half of a split frame") << replyFrame(40, 0x01).mid(20) << C::NotAFrame;
    QTest::newRow("swapped header") << hex("a55a0303000106" "01") << C::NotAFrame;
    QTest::newRow("single byte") << hex("5a") << C::NotAFrame;
    QTest::newRow("empty") << QByteArray() << C::NotAFrame;
    QTest::newRow("alarm data reply") << replyFrame(8, 0xC1) << C::UnknownId;
    QTest::newRow("marker id") << replyFrame(6, 0xFE) << C::UnknownId;
    QTest::newRow("id 0x10") << replyFrame(6, 0x10) << C::UnknownId;
    // With a declared length of zero, the byte read as the id is the checksum's low byte, 0xFF
    // here, so the frame is judged by an id it does not carry.
    QTest::newRow("empty payload, id is the checksum") << hex("5aa500ff00") << C::UnknownId;
    // Each reply at the size its decoder reads, and one byte short of it.
    const QList<QPair<quint8, int>> layouts = {{0x01, 40}, {0x02, 21}, {0x03, 8}, {0xA1, 8}, {0xA2, 8},
                                               {0xB2, 44}, {0xB4, 54}, {0xB5, 12}};
    for (const auto& layout : layouts) {
        // Row names carry the id as two lowercase hex digits, for example "id b2".
        const QString name = QStringLiteral("id %1").arg(layout.first, 2, 16, QLatin1Char('0'));
        QTest::newRow(qPrintable(name + " whole")) << replyFrame(layout.second, layout.first) << C::Decodable;
        QTest::newRow(qPrintable(name + " one byte short"))
            << replyFrame(layout.second - 1, layout.first) << C::ShortReply;
    }
    QTest::newRow("id only") << replyFrame(6, 0x01) << C::ShortReply;
    QTest::newRow("echo of the settings request") << hex("5aa502010001" "02") << C::ShortReply;
    // The text after a length byte belongs to the layout, up to the cap.
    QTest::newRow("serial number with its text") << replyFrame(13, 0xA1, {{5, hex("05")}}) << C::Decodable;
    QTest::newRow("serial number cut in its text") << replyFrame(12, 0xA1, {{5, hex("05")}}) << C::ShortReply;
    // A text length above the cap only demands the capped text, so a 0xff length byte is still
    // Decodable at 40 bytes.
    QTest::newRow("serial number over its cap") << replyFrame(40, 0xA1, {{5, hex("ff")}}) << C::Decodable;
    QTest::newRow("description cut in its text") << replyFrame(57, 0xA2, {{5, hex("32")}}) << C::ShortReply;
    // Mark data keeps its own rule: under 17 bytes it is ignored, but it answers the request.
    QTest::newRow("mark data, id only") << replyFrame(6, 0xB3) << C::Decodable;
}

void TestFrameCodec::chunkIsJudged()
{
    QFETCH(QByteArray, chunk);
    QFETCH(Loglink::FrameCheck, check);
    // checkFrame is called without an instance, so the verdict needs no link or open device.
    QCOMPARE(Loglink::checkFrame(chunk), check);
}

void TestFrameCodec::onlyDecodableChunksReachTheirDecoder()
{
    ProbeLoglink link;
    // With no command in flight the pump ignores the reported outcome; only the records tell.
    link.decodeFrame(hex("5aa5030300010000"));
    QCOMPARE(int(link.getDeviceParam().language), 1);
    // The BadLength and NotAFrame chunks below must leave the record alone, so language stays 1
    // until the next Decodable chunk sets it to 0.
    link.decodeFrame(hex("5aa5040300000000")); // declared 4, eight bytes
    link.decodeFrame(hex("a55a03030000" "0000"));
    QCOMPARE(int(link.getDeviceParam().language), 1);
    link.decodeFrame(hex("5aa5030300000000"));
    QCOMPARE(int(link.getDeviceParam().language), 0);
}

// A mark reply that answers no mark request (it came after its request was given up, or after
// the download ended) would add the same mark a second time.
void TestFrameCodec::markReplyOutsideItsRequestAddsNoMark()
{
    ProbeLoglink link;
    link.decodeFrame(replyFrame(17, 0xB3, {{5, hex("180102030405")}}));
    // The decoded mark is dropped because no mark request is pending.
    QVERIFY(link.getDataStore().marks.isEmpty());
}

// QTEST_MAIN creates the application object and runs each private slot in declaration order.
QTEST_MAIN(TestFrameCodec)
#include "tst_framecodec.moc"
