/*
 * Checks the exact bytes that Loglink's command builders send. Each case builds a fresh Rig, calls
 * one builder and takes the first frame the FakeLogger captured. builderSendsPayload compares
 * whole payloads and the framing around them. thresholdsGoToTheNearestStep looks only at the
 * scaled high thresholds. missingClockSendsThePcTime checks that null dates go out as the current
 * local time.
 */
#include "rig.h"
#include "textcodec.h"

#include <QtTest>

#include <functional>

namespace {

using Builder = std::function<void(Loglink&)>;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A record whose every written field has a distinct value.
DeviceParam sampleParam()
{
    DeviceParam p;
    p.model = 2;
    p.unit = 1;
    p.highTemp = 30.5;
    p.lowTemp = -20.4;
    p.highHum = 95.5;
    p.lowHum = 10.0;
    // Goes out as d002, which is 720 units of 5 s.
    p.interval = 3600;
    p.startDelay = 0x1FF; // only the low byte goes out
    p.recording = 1;
    p.recordingMode = 1;
    p.deviceId = 42;
    p.timeZone = -8;
    p.writeFlag = 1;
    // Sent as year minus 2000, month, day, hour, minute and second, which gives 18 0c 1f 17 3b 3a.
    p.deviceTime = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58), Qt::LocalTime);
    p.updateTime = true;
    p.stopMode = 1;
    p.startMode = 2;
    p.appointTime = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    p.htAlarmMode = 1;
    p.ltAlarmMode = 2;
    p.hhAlarmMode = 1;
    p.lhAlarmMode = 2;
    p.htAlarmTime = 60;
    p.ltAlarmTime = 0x1234;
    p.hhAlarmTime = 0;
    p.lhAlarmTime = 65535;
    // Adjustments go out in signed tenths: -3 becomes -30, byte e2, and 13 becomes 130, byte 82.
    p.tempAdjust = -3;
    p.humAdjust = 13;
    return p;
}

QString chinese(int count)
{
    // U+6E29 and U+5EA6 alternate; each is two bytes in GBK.
    QString text;
    for (int i = 0; i < count; ++i)
        text.append(QChar(i % 2 ? 0x5EA6 : 0x6E29));
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Builder)

// The exact bytes each builder puts on the wire, read back on the logger's side of the line.
class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void builderSendsPayload_data();
    void builderSendsPayload();
    void thresholdsGoToTheNearestStep_data();
    void thresholdsGoToTheNearestStep();
    void missingClockSendsThePcTime();

private:
    QByteArray firstRequest(const Builder& build);
};

QByteArray TestCommands::firstRequest(const Builder& build)
{
    // A fresh Rig per call keeps one case's requests and replies from reaching the next. On
    // failure a marker text is returned, so the comparison that follows fails and shows it.
    Rig rig;
    if (!rig.open())
        return "open failed";
    build(rig.link);
    // qWaitFor keeps the event loop running, which lets the notifier fire readMaster; it gives up
    // after 10 s.
    if (!QTest::qWaitFor([&] { return !rig.logger.requests.isEmpty(); }, 10000))
        return "nothing sent";
    return rig.logger.requests.first();
}

void TestCommands::builderSendsPayload_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("read device parameters") << Builder([](Loglink& l) { l.cmdReadDeviceParam(); }) << hex("0100");
    QTest::newRow("read alarm parameters") << Builder([](Loglink& l) { l.cmdReadAlarmParam(); }) << hex("0200");
    QTest::newRow("read language") << Builder([](Loglink& l) { l.cmdReadLanguage(); })
                                   << hex("030000df") + QByteArray(12, '\0');
    QTest::newRow("write language") << Builder([](Loglink& l) { l.cmdWriteLanguage(1); })
                                    << hex("030101df") + QByteArray(12, '\0');
    QTest::newRow("read serial number") << Builder([](Loglink& l) { l.cmdReadSN(); }) << hex("a1");
    QTest::newRow("read description") << Builder([](Loglink& l) { l.cmdReadDesc(); }) << hex("a2");
    QTest::newRow("read store information") << Builder([](Loglink& l) { l.cmdReadStoreInfo(); }) << hex("b2");
    QTest::newRow("read mark data") << Builder([](Loglink& l) { l.cmdReadMarkData(); }) << hex("b3");
    QTest::newRow("read alarm information") << Builder([](Loglink& l) { l.cmdReadAlarmInfo(); }) << hex("b4");
    QTest::newRow("read config time") << Builder([](Loglink& l) { l.cmdReadConfigTime(); }) << hex("b5");
    QTest::newRow("read alarm data") << Builder([](Loglink& l) { l.cmdReadAlarmData(); }) << hex("c1");

    // Temperatures go out in signed hundredths and humidities in tenths, little-endian: 30.5 is
    // ea0b, -20.4 is 08f8 and 95.5 is bb03.
    QTest::newRow("write device parameters")
        << Builder([](Loglink& l) { l.cmdWriteDeviceParam(sampleParam()); })
        << hex("0101" "02" "01" "ea0b" "08f8" "bb03" "6400" "d002" "ff" "01" "01" "2a" "f8" "01"
               "180c1f173b3a" "01" "01" "02" "190102030405");
    QTest::newRow("write device parameters, keep clock") << Builder([](Loglink& l) {
        DeviceParam p = sampleParam();
        p.updateTime = false;
        // Gives 1 unit, sent as 0100. With updateTime off, the flag byte becomes 55 and the clock
        // goes out as given, so 1999 yields year byte ff.
        p.interval = 7; // not a multiple of 5: whole units of 5 s
        p.deviceTime = QDateTime(QDate(1999, 5, 6), QTime(7, 8, 9), Qt::LocalTime);
        l.cmdWriteDeviceParam(p);
    }) << hex("0101" "02" "01" "ea0b" "08f8" "bb03" "6400" "0100" "ff" "01" "01" "2a" "f8" "01"
              "ff0506070809" "55" "01" "02" "190102030405");
    QTest::newRow("write alarm parameters")
        << Builder([](Loglink& l) { l.cmdWriteAlarmParam(sampleParam()); })
        << hex("0201" "01020102" "3c00" "3412" "0000" "ffff" "e2" "82");

    DeviceParam ascii;
    ascii.description = QString(60, 'x');
    // 60 characters are cut to 50 bytes, and the length byte reads 0x32, which is 50.
    QTest::newRow("description of 60 ASCII characters") << Builder([=](Loglink& l) { l.cmdWriteDesc(ascii); })
                                                        << hex("a20132") + QByteArray(50, 'x');
    QTest::newRow("empty description") << Builder([](Loglink& l) { l.cmdWriteDesc(DeviceParam()); }) << hex("a20100");

    DeviceParam wide;
    wide.description = chinese(26); // 52 bytes: the 26th character is left out
    QTest::newRow("Chinese description cut at 50 bytes")
        << Builder([=](Loglink& l) { l.cmdWriteDesc(wide); }) << hex("a20132") + TextCodec::toGbk(chinese(25));
    DeviceParam straddle;
    straddle.description = QStringLiteral("A") + chinese(25); // the 25th character would end at byte 51
    // 1 + 24 × 2 = 49 bytes, so the length byte is 0x31.
    QTest::newRow("character straddling the limit is left out whole")
        << Builder([=](Loglink& l) { l.cmdWriteDesc(straddle); })
        << hex("a20131") + "A" + TextCodec::toGbk(chinese(24));
}

void TestCommands::builderSendsPayload()
{
    QFETCH(Builder, build);
    QFETCH(QByteArray, payload);
    const QByteArray frame = firstRequest(build);
    // Compared as hex so that a mismatch prints readable bytes.
    QCOMPARE(Rig::payloadOf(frame).toHex(), payload.toHex());
    QCOMPARE(frame.toHex(), FakeLogger::frame(payload).toHex()); // header, length and checksum
}

void TestCommands::thresholdsGoToTheNearestStep_data()
{
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("humidity");
    QTest::addColumn<QByteArray>("wire"); // highTemp i16 hundredths, highHum u16 tenths

    // Each value is scaled, rounded to the nearest step with halves away from zero, then clamped
    // to its field. Humidity 0.29 is 2.9 tenths, sent as 3. Humidity 64.45 is 644.5 tenths, sent
    // as 645 (8502), although the double sits just below the half. Temperature 400.0 is 40000
    // hundredths, clamped to 32767 (ff7f). Humidity 7000.0 clamps to 65535.
    QTest::newRow("-20.40 and 95.5") << -20.40 << 95.5 << hex("08f8" "bb03");
    QTest::newRow("0.29 and 0.29") << 0.29 << 0.29 << hex("1d00" "0300");
    QTest::newRow("-4.35 and 4.35") << -4.35 << 4.35 << hex("4dfe" "2c00");
    QTest::newRow("halves away from zero") << -0.005 << 0.05 << hex("ffff" "0100");
    QTest::newRow("a decimal half below the noise") << 0.285 << 64.45 << hex("1d00" "8502");
    QTest::newRow("just below a half") << 0.2849 << 0.149 << hex("1c00" "0100");
    QTest::newRow("negative zero") << -0.0 << 0.0 << hex("0000" "0000");
    QTest::newRow("out of range is clamped") << 400.0 << -5.0 << hex("ff7f" "0000");
    QTest::newRow("out of range below") << -400.0 << 7000.0 << hex("0080" "ffff");
}

void TestCommands::thresholdsGoToTheNearestStep()
{
    QFETCH(double, temperature);
    QFETCH(double, humidity);
    QFETCH(QByteArray, wire);
    DeviceParam p;
    p.highTemp = temperature;
    p.highHum = humidity;
    // Valid dates keep the PC-clock fallback out of these rows.
    p.deviceTime = p.appointTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime);
    const QByteArray payload = Rig::payloadOf(firstRequest([&](Loglink& l) { l.cmdWriteDeviceParam(p); }));
    QCOMPARE(payload.size(), 35);
    // Payload offsets 4 and 8 are frame offsets 7 and 11, where fullDeviceParamReply in the
    // decoder tests places highTemp and highHum.
    QCOMPARE((payload.mid(4, 2) + payload.mid(8, 2)).toHex(), wire.toHex());
}

void TestCommands::missingClockSendsThePcTime()
{
    DeviceParam p; // null deviceTime and appointTime
    // The wire carries whole seconds, so before is cut to its second. The one-second margins on
    // both sides cover the time the request takes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QByteArray payload = Rig::payloadOf(firstRequest([&](Loglink& l) { l.cmdWriteDeviceParam(p); }));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QCOMPARE(payload.size(), 35);
    // Payload offsets 20 and 29 hold deviceTime and appointTime, as the write-device-parameters
    // row shows.
    for (int offset : {20, 29}) {
        const auto b = [&](int i) { return int(quint8(payload[offset + i])); };
        const QDateTime sent(QDate(2000 + b(0), b(1), b(2)), QTime(b(3), b(4), b(5)), Qt::LocalTime);
        QVERIFY2(sent >= before.addMSecs(-before.time().msec()) && sent <= after,
                 qPrintable(sent.toString(Qt::ISODate)));
    }
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
