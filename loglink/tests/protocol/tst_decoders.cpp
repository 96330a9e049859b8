/*
 * Drives Loglink's reply decoders directly with frames built by replyFrame, whose length byte and
 * checksum are always consistent. That leaves only field offsets, scaling, signs and bounds checks
 * under test. Each case decodes into a fresh Loglink and reads the results back through
 * getDeviceParam, getDataParam or getDataStore. Several cases first preset a field to a value the
 * reply would not give. This tells a decoder that leaves the field alone apart from one that
 * writes it.
 */
#include "framebytes.h"
#include "textcodec.h"

#include <loglink.h>

#include <QtTest>

namespace {

using Fields = QList<QPair<int, QByteArray>>;

// Keeps the low 16 bits in two's complement, so negative values encode as signed 16-bit fields:
// -2040 gives 08 f8.
QByteArray le16(int value)
{
    QByteArray out(2, '\0');
    out[0] = char(value & 0xFF);
    out[1] = char((value >> 8) & 0xFF);
    return out;
}

QByteArray le32(quint32 value)
{
    // Low half first, matching the little-endian order of the 16-bit fields.
    return le16(int(value & 0xFFFF)) + le16(int(value >> 16));
}

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Device-parameter reply with every field set to a distinct value.
QByteArray fullDeviceParamReply(const QByteArray& interval = hex("d002"), quint8 updateByte = 0x01)
{
    // A 40-byte frame. The hundredths -2040 and -1 decode to -20.40 and -0.01. The tenths 955 and
    // 1 decode to 95.5 and 0.1. 720 interval units decode to 3600 s, and 0x1e decodes to a 30 s
    // start delay.
    return replyFrame(40, 0x01,
                      {{5, hex("02")},
                       {6, hex("01")},
                       {7, le16(-2040)},
                       {9, le16(-1)},
                       {11, le16(955)},
                       {13, le16(1)},
                       {15, interval},
                       {17, hex("1e")},
                       {18, hex("01")},
                       {19, hex("01")},
                       {20, hex("2a")},
                       {21, hex("f8")},
                       {22, hex("01")},
                       {23, hex("180c1f173b3b")},
                       {29, QByteArray(1, char(updateByte))},
                       {30, hex("01")},
                       {31, hex("02")},
                       {32, hex("19010100" "0000")}});
}

} // namespace

// Reply decoders from byte fixtures: offsets, scalings, signs, orders, dates and short replies.
class TestDecoders : public QObject
{
    Q_OBJECT
private slots:
    void deviceParamFillsEveryField();
    void deviceParamInterval_data();
    void deviceParamInterval();
    void deviceParamUpdateTime_data();
    void deviceParamUpdateTime();
    void downloadUnitTakesOnlyTheFirstReplyAfterADownloadStarts();
    void alarmParamTruncatesAdjustments();
    void languageAndConfigTime();
    void serialNumberIsCappedAndClamped_data();
    void serialNumberIsCappedAndClamped();
    void descriptionIsGbkCappedAndClamped_data();
    void descriptionIsGbkCappedAndClamped();
    void storeInfoFillsEveryField();
    void storeInfoHumiditySigns_data();
    void storeInfoHumiditySigns();
    void markDataNeedsSeventeenBytes();
    void alarmInfoStoresSwappedGroups();
    void invalidDateTimes_data();
    void invalidDateTimes();
    void shortRepliesDecodeNothing();
    void garbageNeverReadsPastTheChunk();
};

void TestDecoders::deviceParamFillsEveryField()
{
    Loglink link;
    link.decodeDeviceParam(fullDeviceParamReply());
    const DeviceParam& p = link.getDeviceParam();
    QCOMPARE(int(p.model), 2);
    QCOMPARE(int(p.unit), 1);
    QCOMPARE(p.highTemp, -20.40);
    QCOMPARE(p.lowTemp, -0.01);
    QCOMPARE(p.highHum, 95.5);
    QCOMPARE(p.lowHum, 0.1);
    QCOMPARE(p.interval, 3600);
    QCOMPARE(p.startDelay, 30);
    QCOMPARE(int(p.recording), 1);
    QCOMPARE(int(p.recordingMode), 1);
    QCOMPARE(int(p.deviceId), 42);
    QCOMPARE(int(p.timeZone), -8);
    QCOMPARE(int(p.writeFlag), 1);
    // The date bytes at offset 23 are year minus 2000, month, day, hour, minute and second, read
    // as plain binary.
    QCOMPARE(p.deviceTime, local(2024, 12, 31, 23, 59, 59));
    QCOMPARE(p.deviceTime.timeSpec(), Qt::LocalTime);
    QVERIFY(p.updateTime);
    QCOMPARE(int(p.stopMode), 1);
    QCOMPARE(int(p.startMode), 2);
    QCOMPARE(p.appointTime, local(2025, 1, 1, 0, 0, 0));
    QCOMPARE(int(p.downloadUnit), 0); // not in a download
}

void TestDecoders::deviceParamInterval_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("seconds");
    // The stored count is multiplied by 5 s, and 0 is read as 1, so 0xffff gives 327675.
    QTest::newRow("0 reads as 5 s") << hex("0000") << 5;
    QTest::newRow("1") << hex("0100") << 5;
    QTest::newRow("720") << hex("d002") << 3600;
    QTest::newRow("largest") << hex("ffff") << 65535 * 5;
}

void TestDecoders::deviceParamInterval()
{
    QFETCH(QByteArray, wire);
    QFETCH(int, seconds);
    Loglink link;
    link.decodeDeviceParam(fullDeviceParamReply(wire));
    QCOMPARE(link.getDeviceParam().interval, seconds);
}

void TestDecoders::deviceParamUpdateTime_data()
{
    QTest::addColumn<int>("wire");
    QTest::addColumn<bool>("updateTime");
    QTest::newRow("0x55") << 0x55 << false;
    QTest::newRow("0x01") << 0x01 << true;
    QTest::newRow("0x00") << 0x00 << true;
    QTest::newRow("0xAA") << 0xAA << true;
}

void TestDecoders::deviceParamUpdateTime()
{
    QFETCH(int, wire);
    QFETCH(bool, updateTime);
    Loglink link;
    // Preset to the opposite, so a decoder that leaves the field unchanged fails; only 0x55 reads
    // as false.
    link.getDeviceParam().updateTime = !updateTime;
    link.decodeDeviceParam(fullDeviceParamReply(hex("d002"), quint8(wire)));
    QCOMPARE(link.getDeviceParam().updateTime, updateTime);
}

void TestDecoders::downloadUnitTakesOnlyTheFirstReplyAfterADownloadStarts()
{
    Loglink link;
    // A downloadUnit of 0xFF is replaced by the unit of the next device-parameter reply. Later
    // replies change unit but leave downloadUnit as it is.
    link.getDeviceParam().downloadUnit = 0xFF;
    link.decodeDeviceParam(fullDeviceParamReply()); // unit 1
    QCOMPARE(int(link.getDeviceParam().downloadUnit), 1);
    link.decodeDeviceParam(replyFrame(40, 0x01)); // unit 0
    QCOMPARE(int(link.getDeviceParam().unit), 0);
    QCOMPARE(int(link.getDeviceParam().downloadUnit), 1);
}

void TestDecoders::alarmParamTruncatesAdjustments()
{
    Loglink link;
    link.decodeAlarmParam(replyFrame(21, 0x02,
                                     {{5, hex("01020102")},
                                      {9, le16(60)},
                                      {11, le16(0)},
                                      {13, le16(65535)},
                                      {15, le16(300)},
                                      {17, hex("e7")},
                                      {18, hex("19")}}));
    const DeviceParam& p = link.getDeviceParam();
    QCOMPARE(int(p.htAlarmMode), 1);
    QCOMPARE(int(p.ltAlarmMode), 2);
    QCOMPARE(int(p.hhAlarmMode), 1);
    QCOMPARE(int(p.lhAlarmMode), 2);
    QCOMPARE(int(p.htAlarmTime), 60);
    QCOMPARE(int(p.ltAlarmTime), 0);
    QCOMPARE(int(p.hhAlarmTime), 65535);
    QCOMPARE(int(p.lhAlarmTime), 300);
    QCOMPARE(int(p.tempAdjust), -2); // -25 tenths
    QCOMPARE(int(p.humAdjust), 2);   // 25 tenths

    // Signed tenths are divided and truncated toward zero: -25 gives -2 rather than -3, 0x80
    // (-128) gives -12 and 0x7f (127) gives 12.
    link.decodeAlarmParam(replyFrame(21, 0x02, {{17, hex("80")}, {18, hex("7f")}}));
    QCOMPARE(int(link.getDeviceParam().tempAdjust), -12);
    QCOMPARE(int(link.getDeviceParam().humAdjust), 12);
}

void TestDecoders::languageAndConfigTime()
{
    Loglink link;
    link.decodeLanguage(hex("5aa50303000106" "01"));
    QCOMPARE(int(link.getDeviceParam().language), 1);
    // Config time starts at offset 4, right after the id, unlike the device clock at offset 23.
    link.decodeConfigTime(replyFrame(12, 0xB5, {{4, hex("18020d0a1e00")}}));
    QCOMPARE(link.getDeviceParam().configTime, local(2024, 2, 13, 10, 30, 0));
}

void TestDecoders::serialNumberIsCappedAndClamped_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("serialNumber");
    const QByteArray forty(40, 'S');
    // The length byte at offset 5 counts the text from offset 6; a length of 40 is capped at 32
    // characters.
    QTest::newRow("L 40 gives 32") << replyFrame(6 + 40 + 2, 0xA1, {{5, hex("28")}, {6, forty}}) << QString(32, 'S');
    QTest::newRow("L 0 gives empty") << replyFrame(16, 0xA1, {{5, hex("00")}, {6, "ABC"}}) << QString();
    // A length of 20 reaches past the 12-byte frame, so the reply is ignored and the preset "old"
    // stays.
    QTest::newRow("L past the frame: cut short, kept") << replyFrame(12, 0xA1, {{5, hex("14")}, {6, "ABCD"}})
                                                       << "old";
    // The bytes are read as Latin-1, so e9 becomes é.
    QTest::newRow("Latin-1") << replyFrame(10, 0xA1, {{5, hex("02")}, {6, hex("e941")}})
                             << QString::fromUtf8("\xc3\xa9" "A");
    QTest::newRow("exact") << replyFrame(11, 0xA1, {{5, hex("03")}, {6, "K12"}}) << "K12";
}

void TestDecoders::serialNumberIsCappedAndClamped()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, serialNumber);
    Loglink link;
    link.getDeviceParam().serialNumber = QStringLiteral("old");
    link.decodeDeviceSN(frame);
    QCOMPARE(link.getDeviceParam().serialNumber, serialNumber);
}

void TestDecoders::descriptionIsGbkCappedAndClamped_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("description");
    const QString chinese = QString::fromUtf8("\xe5\x86\xb7\xe5\xba\x93 A1"); // cold store, then " A1"
    const QByteArray chineseBytes = TextCodec::toGbk(chinese);
    // Two Chinese characters at two GBK bytes each, plus three ASCII bytes.
    QCOMPARE(chineseBytes.size(), 7);
    QTest::newRow("GBK text") << replyFrame(8 + 7, 0xA2, {{5, hex("07")}, {6, chineseBytes}}) << chinese;
    // Descriptions are capped at 50 bytes.
    QTest::newRow("L 60 gives 50")
        << replyFrame(8 + 60, 0xA2, {{5, QByteArray(1, char(60))}, {6, QByteArray(60, 'd')}}) << QString(50, 'd');
    QTest::newRow("L 0 gives empty") << replyFrame(12, 0xA2, {{5, hex("00")}, {6, "xyz"}}) << QString();
    QTest::newRow("L past the frame: cut short, kept") << replyFrame(11, 0xA2, {{5, hex("32")}, {6, "abc"}})
                                                       << "old";
}

void TestDecoders::descriptionIsGbkCappedAndClamped()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, description);
    Loglink link;
    link.getDeviceParam().description = QStringLiteral("old");
    link.decodeDeviceDesc(frame);
    QCOMPARE(link.getDeviceParam().description, description);
}

void TestDecoders::storeInfoFillsEveryField()
{
    Loglink link;
    // A 44-byte frame. It holds a 32-bit storeWord at 4, recordCount at 8, and start and end times
    // at 10 and 16. Seven 16-bit readings start at 22, in hundredths for temperatures and tenths
    // for humidities: 2550 gives 25.5 and 456 gives 45.6.
    link.decodeStoreInfo(replyFrame(44, 0xB2,
                                    {{4, le32(0xA1B2C3D4)},
                                     {8, le16(1234)},
                                     {10, hex("180102030405")},
                                     {16, hex("180102040506")},
                                     {22, le16(2550)},
                                     {24, le16(-550)},
                                     {26, le16(0)},
                                     {28, le16(456)},
                                     {30, le16(1000)},
                                     {32, le16(-5)},
                                     {34, le16(-32768)},
                                     {36, hex("0203")},
                                     {38, le16(12)},
                                     {40, hex("0f")},
                                     {41, hex("01")}}));
    const DataParam& d = link.getDataParam();
    QCOMPARE(d.storeWord, quint32(0xA1B2C3D4));
    QCOMPARE(int(d.recordCount), 1234);
    QCOMPARE(d.startTime, local(2024, 1, 2, 3, 4, 5));
    QCOMPARE(d.endTime, local(2024, 1, 2, 4, 5, 6));
    QCOMPARE(d.tempValue1, 25.5);
    QCOMPARE(d.tempValue2, -5.5);
    QCOMPARE(d.tempValue3, 0.0);
    QCOMPARE(d.humValue1, 45.6);
    QCOMPARE(d.humValue2, 100.0);
    QCOMPARE(d.humValue3, -0.5);
    // Offset 34 comes after the humidities on the wire but lands in tempValue4: -32768 hundredths.
    QCOMPARE(d.tempValue4, -327.68);
    QCOMPARE(int(d.storeByte2), 2);
    QCOMPARE(int(d.storeByte3), 3);
    // An interval count of 12 at offset 38, times 5 s.
    QCOMPARE(d.interval, 60);
    QCOMPARE(d.delayValue, 15);
    QCOMPARE(int(d.storeByte1), 1);
}

void TestDecoders::storeInfoHumiditySigns_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("humValue1");
    QTest::addColumn<double>("humValue3");
    // The same bytes 00 80 are read signed at offset 32 and unsigned at offset 28.
    QTest::newRow("00 80 as humValue3 is negative") << 32 << 0.0 << -3276.8;
    QTest::newRow("00 80 as humValue1 is positive") << 28 << 3276.8 << 0.0;
}

void TestDecoders::storeInfoHumiditySigns()
{
    QFETCH(int, offset);
    QFETCH(double, humValue1);
    QFETCH(double, humValue3);
    Loglink link;
    link.decodeStoreInfo(replyFrame(44, 0xB2, {{offset, hex("0080")}}));
    QCOMPARE(link.getDataParam().humValue1, humValue1);
    QCOMPARE(link.getDataParam().humValue3, humValue3);
}

void TestDecoders::markDataNeedsSeventeenBytes()
{
    Loglink link;
    // A 16-byte frame is one byte short of the layout and adds no mark.
    link.decodeMarkData(replyFrame(16, 0xB3, {{5, hex("180102030405")}}));
    QVERIFY(link.getDataStore().marks.isEmpty());

    // Each accepted reply appends one MarkRecord, with time from offset 5, temperature in
    // hundredths at 11 and humidity in tenths at 13.
    link.decodeMarkData(replyFrame(17, 0xB3, {{5, hex("180102030405")}, {11, le16(-1234)}, {13, le16(457)}}));
    link.decodeMarkData(replyFrame(17, 0xB3, {{5, hex("18010203043c")}, {11, le16(2001)}, {13, le16(3)}}));
    const QList<MarkRecord*>& marks = link.getDataStore().marks;
    // The second reply still counts, although its time is invalid.
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks[0]->time, local(2024, 1, 2, 3, 4, 5));
    // Single precision, widened: not the double quotient.
    QCOMPARE(marks[0]->temperature, double(-1234.0f / 100.0f));
    QVERIFY(marks[0]->temperature != -12.34);
    QCOMPARE(marks[0]->humidity, double(457.0f / 10.0f));
    QVERIFY(!marks[1]->time.isValid()); // second 60
    QCOMPARE(marks[1]->temperature, double(2001.0f / 100.0f));
}

void TestDecoders::alarmInfoStoresSwappedGroups()
{
    Loglink link;
    // A 54-byte frame of four-value groups. Modes, times and words keep their order. The 32-bit
    // values and the flags arrive swapped in pairs: 1002 1001 1004 1003 decode to 1001 through
    // 1004. Thresholds at 44 are hundredths and those at 48 are tenths.
    link.decodeAlarmInfo(replyFrame(54, 0xB4,
                                    {{4, hex("01020102")},
                                     {8, le16(11) + le16(12) + le16(13) + le16(14)},
                                     {16, le16(21) + le16(22) + le16(23) + le16(24)},
                                     {24, le32(1002) + le32(1001) + le32(1004) + le32(1003)},
                                     {40, hex("02010403")},
                                     {44, le16(3000) + le16(-1000)},
                                     {48, le16(800) + le16(200)}}));
    const DataParam& d = link.getDataParam();
    QCOMPARE(QList<int>({d.alarmMode1, d.alarmMode2, d.alarmMode3, d.alarmMode4}), QList<int>({1, 2, 1, 2}));
    QCOMPARE(QList<int>({d.alarmTime1, d.alarmTime2, d.alarmTime3, d.alarmTime4}), QList<int>({11, 12, 13, 14}));
    QCOMPARE(QList<int>({d.alarmWord1, d.alarmWord2, d.alarmWord3, d.alarmWord4}), QList<int>({21, 22, 23, 24}));
    QCOMPARE(QList<quint32>({d.alarmLong1, d.alarmLong2, d.alarmLong3, d.alarmLong4}),
             QList<quint32>({1001, 1002, 1003, 1004}));
    QCOMPARE(QList<int>({d.alarmFlag1, d.alarmFlag2, d.alarmFlag3, d.alarmFlag4}), QList<int>({1, 2, 3, 4}));
    QCOMPARE(d.highTemp, 30.0);
    QCOMPARE(d.lowTemp, -10.0);
    QCOMPARE(d.highHum, 80.0);
    QCOMPARE(d.lowHum, 20.0);
}

void TestDecoders::invalidDateTimes_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QDateTime>("time");
    // Impossible dates give a null QDateTime. The year byte is added to 2000 and every byte is
    // plain binary, not BCD, so 10 0a 0a 0a 0a 0a gives 2016-10-10 10:10:10.
    QTest::newRow("month 0") << hex("180002030405") << QDateTime();
    QTest::newRow("month 13") << hex("180d02030405") << QDateTime();
    QTest::newRow("day 0") << hex("180100030405") << QDateTime();
    QTest::newRow("30 February") << hex("18021e030405") << QDateTime();
    QTest::newRow("hour 24") << hex("180102180405") << QDateTime();
    QTest::newRow("minute 60") << hex("1801020a3c05") << QDateTime();
    QTest::newRow("all zero") << hex("000000000000") << QDateTime();
    QTest::newRow("29 February of a leap year") << hex("18021d000000") << local(2024, 2, 29, 0, 0, 0);
    QTest::newRow("year byte 255") << hex("ff0c1f173b3b") << local(2255, 12, 31, 23, 59, 59);
    QTest::newRow("not BCD") << hex("100a0a0a0a0a") << local(2016, 10, 10, 10, 10, 10);
}

void TestDecoders::invalidDateTimes()
{
    QFETCH(QByteArray, wire);
    QFETCH(QDateTime, time);
    Loglink link;
    // recordCount sits before the time on the wire, and its check shows that a bad date does not
    // stop the rest of the decode.
    link.decodeStoreInfo(replyFrame(44, 0xB2, {{8, le16(7)}, {10, wire}}));
    QCOMPARE(link.getDataParam().startTime.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(link.getDataParam().startTime, time);
    QCOMPARE(int(link.getDataParam().recordCount), 7); // the other fields are still filled
}

// A reply cut short is damaged: none of it may land in the records, or a write that follows
// sends zeros for everything it lacked.
void TestDecoders::shortRepliesDecodeNothing()
{
    Loglink link;
    DeviceParam& p = link.getDeviceParam();
    DataParam& d = link.getDataParam();
    p.recording = 7;
    p.startDelay = 9;
    p.interval = 60;
    p.deviceTime = local(2020, 1, 1, 0, 0, 0);
    p.htAlarmMode = 9;
    p.htAlarmTime = 99;
    p.language = 1;
    p.serialNumber = QStringLiteral("kept");
    p.description = QStringLiteral("kept");
    p.configTime = local(2020, 1, 1, 0, 0, 0);
    d.recordCount = 3;
    d.alarmLong1 = 77;
    // A snapshot for fields with no preset, such as model.
    const DeviceParam deviceBefore = p;

    // Cut inside the data, and one byte short of the layout.
    link.decodeDeviceParam(fullDeviceParamReply().left(18) + hex("0000"));
    // From here each frame is too short for its decoder. The device-parameter, config-time,
    // alarm-info and store-info frames are one byte shorter than the 40, 12, 54 and 44 used
    // elsewhere. The others end before a field or inside a counted text.
    link.decodeDeviceParam(replyFrame(39, 0x01, {{5, hex("03")}, {17, hex("01")}, {18, hex("01")}}));
    link.decodeAlarmParam(replyFrame(7, 0x02));
    link.decodeAlarmParam(replyFrame(20, 0x02, {{5, hex("01")}}));
    link.decodeLanguage(replyFrame(7, 0x03));
    link.decodeDeviceSN(replyFrame(7, 0xA1)); // no length byte
    link.decodeDeviceSN(replyFrame(8, 0xA1, {{5, hex("05")}})); // length, no text
    link.decodeDeviceDesc(replyFrame(6, 0xA2));
    // Length 4, but only two text bytes come before the checksum.
    link.decodeDeviceDesc(replyFrame(10, 0xA2, {{5, hex("04")}, {6, "ab"}}));
    link.decodeConfigTime(replyFrame(11, 0xB5, {{4, hex("180102030405")}}));
    // Had this been decoded, the swapped order would put 5 in alarmLong2, which is checked below.
    link.decodeAlarmInfo(replyFrame(53, 0xB4, {{24, le32(5)}, {28, le32(6)}}));
    link.decodeStoreInfo(replyFrame(43, 0xB2, {{8, le16(5)}}));

    QCOMPARE(int(p.model), int(deviceBefore.model));
    QCOMPARE(int(p.recording), 7);
    QCOMPARE(p.startDelay, 9);
    QCOMPARE(p.interval, 60);
    QCOMPARE(p.deviceTime, deviceBefore.deviceTime);
    QCOMPARE(int(p.htAlarmMode), 9);
    QCOMPARE(int(p.htAlarmTime), 99);
    QCOMPARE(int(p.language), 1);
    QCOMPARE(p.serialNumber, QStringLiteral("kept"));
    QCOMPARE(p.description, QStringLiteral("kept"));
    QCOMPARE(p.configTime, deviceBefore.configTime);
    QCOMPARE(int(d.recordCount), 3);
    QCOMPARE(d.alarmLong1, quint32(77));
    QCOMPARE(d.alarmLong2, quint32(0));
}

void TestDecoders::garbageNeverReadsPastTheChunk()
{
    Loglink link;
    // Empty, a lone header byte, a bare header, a header claiming 0xFF payload bytes with none
    // present, and three 0xFF bytes.
    const QList<QByteArray> chunks = {QByteArray(), hex("5a"), hex("5aa5"), hex("5aa5ff01"), QByteArray(3, char(0xFF))};
    for (const QByteArray& chunk : chunks) {
        link.decodeDeviceParam(chunk);
        link.decodeAlarmParam(chunk);
        link.decodeLanguage(chunk);
        link.decodeDeviceSN(chunk);
        link.decodeDeviceDesc(chunk);
        link.decodeStoreInfo(chunk);
        link.decodeMarkData(chunk);
        link.decodeAlarmInfo(chunk);
        link.decodeConfigTime(chunk);
        link.decodeAlarmData(chunk);
    }
    // model still reads 1 and no mark was added, so no chunk changed the records.
    QCOMPARE(int(link.getDeviceParam().model), 1);
    QVERIFY(link.getDataStore().marks.isEmpty());
}

QTEST_MAIN(TestDecoders)
#include "tst_decoders.moc"
