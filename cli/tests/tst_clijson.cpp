/*
 * Tests the tool's JSON output by writing into an in-memory QBuffer and parsing the bytes back
 * with QJsonDocument. Each check fixes the exact text where the form matters and otherwise demands
 * that the value read back equals the value written. JsonWriter's formatting helpers are called
 * directly, and the record writers write through a JsonWriter scoped to its own block, with the
 * buffer read only after that block ends.
 */
#include "jsonwriter.h"
#include "recordfields.h"
#include "recordoutput.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

// The JSON and CSV the tool prints: number and date-time forms, escaping, the record objects
// keyed by member name, and the streamed sample arrays.
class TestCliJson : public QObject
{
    Q_OBJECT
private slots:
    void doublesReadBackExactly_data();
    void doublesReadBackExactly();
    void dateTimesAreLocalWithoutOffsetOrNull();
    void stringsAreEscaped_data();
    void stringsAreEscaped();
    void deviceObjectHasEveryMemberInItsJsonType();
    void dataObjectHasEveryMember();
    void samplesStreamAsValidJsonOnePerLine();
};

// A row with empty text checks only that the value reads back exactly. The rows expecting "null"
// are the non-finite values, which are checked only by their text.
void TestCliJson::doublesReadBackExactly_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("one decimal") << 23.5 << QByteArray("23.5");
    QTest::newRow("threshold read from the logger") << -20.4 << QByteArray("-20.4");
    QTest::newRow("not exact in binary") << 0.1 << QByteArray("0.1");
    QTest::newRow("whole") << 25.0 << QByteArray("25");
    // This quotient, the smallest subnormal and the largest finite double have long or extreme
    // decimal forms, so no fixed text is required of them.
    QTest::newRow("Fahrenheit converted") << (77.3 - 32) / 1.8 << QByteArray();
    QTest::newRow("tiny") << 5e-324 << QByteArray();
    QTest::newRow("huge") << 1.7976931348623157e308 << QByteArray();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QByteArray("null");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QByteArray("null");
}

void TestCliJson::doublesReadBackExactly()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);

    const QByteArray formatted = JsonWriter::formatDouble(value);
    if (!text.isEmpty())
        QCOMPARE(formatted, text);
    // NaN and infinity are left out here because "null" cannot read back as a number.
    if (std::isfinite(value)) {
        bool ok = false;
        QCOMPARE(formatted.toDouble(&ok), value);
        QVERIFY(ok);
        // A bare number is wrapped in an array so that it forms a document QJsonDocument will
        // parse.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + formatted + "]");
        QCOMPARE(doc.array().at(0).toDouble(), value);
    }
}

void TestCliJson::dateTimesAreLocalWithoutOffsetOrNull()
{
    const QDateTime local(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    QCOMPARE(JsonWriter::formatDateTime(local), QByteArray("2024-01-02T03:04:05"));
    // A QDateTime built from a date and time alone is local too, and a date far ahead must still
    // print in the same form.
    QCOMPARE(JsonWriter::formatDateTime(QDateTime(QDate(2255, 12, 31), QTime(23, 59, 59))),
             QByteArray("2255-12-31T23:59:59"));
    // A null date-time and an invalid one (month 13) both give empty text, which the writer then
    // emits as a JSON null, as the buffer check below shows.
    QVERIFY(JsonWriter::formatDateTime(QDateTime()).isEmpty());
    QVERIFY(JsonWriter::formatDateTime(QDateTime(QDate(2024, 13, 1), QTime(0, 0))).isEmpty());

    // The input form of write reads the output form back.
    QCOMPARE(QDateTime::fromString(QString::fromLatin1(JsonWriter::formatDateTime(local)), kDateTimeFormat), local);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        JsonWriter w(&buffer);
        w.beginArray();
        w.value(local);
        w.value(QDateTime());
        w.endArray();
    }
    // The array is written compactly, with no spaces or line breaks between its two values.
    QCOMPARE(buffer.data(), QByteArray("[\"2024-01-02T03:04:05\",null]"));
}

void TestCliJson::stringsAreEscaped_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QStringLiteral("cold room 2");
    QTest::newRow("quotes and backslash") << QStringLiteral("a \"b\" \\c\\");
    // The raw controls \x01 and \x1f must leave as escapes, like tab, newline and carriage return.
    QTest::newRow("controls") << QStringLiteral("tab\there\nline\r\x01\x1f end");
    QTest::newRow("Chinese") << QStringLiteral("冷库温度记录仪");
    // The bytes 0xe9 and 0xff are Latin-1 characters, so they must come out as their Unicode code
    // points.
    QTest::newRow("Latin-1 serial") << QString::fromLatin1("SN\xe9\xff");
    QTest::newRow("empty") << QString();
}

void TestCliJson::stringsAreEscaped()
{
    QFETCH(QString, text);
    const QByteArray escaped = JsonWriter::escapeString(text);
    // Bytes of multi-byte UTF-8 are all 0x80 or above, so this loop catches only unescaped control
    // characters.
    for (char c : escaped)
        QVERIFY2(uchar(c) >= 0x20, escaped.constData());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + escaped + "]", &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(doc.array().at(0).toString(), text);
}

void TestCliJson::deviceObjectHasEveryMemberInItsJsonType()
{
    // Only a few members are set: a negative threshold, a negative zone, a false flag and 65535.
    // Every other member keeps its default, so each one must still appear in the output.
    DeviceParam p;
    p.highTemp = -20.4;
    p.interval = 3600;
    p.timeZone = -5;
    p.updateTime = false;
    p.deviceTime = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    p.description = QStringLiteral("库 \"A\"");
    p.htAlarmTime = 65535;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        JsonWriter w(&buffer);
        writeDeviceParam(w, p);
    }
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(buffer.data(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    // Comparing the sorted key lists checks that the 33 names match with none missing or extra,
    // whatever their order. The order itself is checked by the prefix test below.
    const QStringList expectedKeys = {
        "model", "downloadUnit", "unit", "highTemp", "lowTemp", "highHum", "lowHum", "interval", "startDelay",
        "recording", "recordingMode", "deviceId", "writeFlag", "deviceTime", "updateTime", "stopMode",
        "startMode", "appointTime", "timeZone", "description", "serialNumber", "htAlarmMode", "ltAlarmMode",
        "hhAlarmMode", "lhAlarmMode", "htAlarmTime", "ltAlarmTime", "hhAlarmTime", "lhAlarmTime", "tempAdjust",
        "humAdjust", "configTime", "language"};
    QStringList keys = o.keys();
    QStringList sortedExpected = expectedKeys;
    keys.sort();
    sortedExpected.sort();
    QCOMPARE(keys, sortedExpected);
    // Written in declaration order.
    QVERIFY(buffer.data().startsWith("{\"model\":1,\"downloadUnit\":0,\"unit\":0,\"highTemp\":-20.4,"));

    QCOMPARE(o.value("highTemp").toDouble(), -20.4);
    QCOMPARE(o.value("interval").toInt(), 3600);
    QCOMPARE(o.value("timeZone").toInt(), -5);
    QVERIFY(o.value("updateTime").isBool());
    QCOMPARE(o.value("updateTime").toBool(), false);
    QCOMPARE(o.value("deviceTime").toString(), QStringLiteral("2024-01-02T03:04:05"));
    // The members left unset must be written as null, not as empty strings.
    QVERIFY(o.value("appointTime").isNull());
    QVERIFY(o.value("configTime").isNull());
    QCOMPARE(o.value("description").toString(), p.description);
    QCOMPARE(o.value("htAlarmTime").toInt(), 65535);
    // The model must be a JSON number, not a quoted string.
    QVERIFY(o.value("model").isDouble());
}

void TestCliJson::dataObjectHasEveryMember()
{
    DataParam d;
    // 0xFFFFFFFF is 4294967295 and 4000000000 is above the int32 range. Both are read back as
    // doubles, so they must be written unsigned and not wrapped to a negative number.
    d.storeWord = 0xFFFFFFFFu;
    d.recordCount = 1234;
    d.humValue3 = -3276.8;
    d.alarmLong4 = 4000000000u;
    d.startTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        JsonWriter w(&buffer);
        writeDataParam(w, d);
    }
    const QJsonObject o = QJsonDocument::fromJson(buffer.data()).object();
    // The size is tied both to the field table and to the fixed 40, so a member added to the table
    // or dropped from the writer fails here.
    QCOMPARE(o.size(), dataParamFields().size());
    QCOMPARE(o.size(), 40);
    QCOMPARE(o.value("storeWord").toDouble(), 4294967295.0);
    QCOMPARE(o.value("recordCount").toInt(), 1234);
    QCOMPARE(o.value("humValue3").toDouble(), -3276.8);
    QCOMPARE(o.value("alarmLong4").toDouble(), 4000000000.0);
    QCOMPARE(o.value("startTime").toString(), QStringLiteral("2024-05-06T07:08:09"));
    QVERIFY(o.value("endTime").isNull());
}

void TestCliJson::samplesStreamAsValidJsonOnePerLine()
{
    DataStore store;
    const QDateTime t0(QDate(2024, 1, 2), QTime(0, 0));
    // The count is chosen so the output outgrows the writer's buffer several times and is flushed
    // partway through.
    constexpr int kRows = 5000; // several times the writer's buffer
    for (int i = 0; i < kRows; ++i) {
        // Row 7 has an invalid time, which must come out as a null and not break the array.
        store.times.append(i == 7 ? QDateTime() : t0.addSecs(60 * i));
        store.temperatures.append(20.0 + i / 100.0);
        store.humidities.append(50.5);
    }
    auto* mark = new MarkRecord;
    mark->time = t0;
    // A float widened to double carries extra binary digits, so this value tests the exact
    // read-back of a mark.
    mark->temperature = double(23.45f);
    mark->humidity = 55.5;
    store.marks.append(mark);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        JsonWriter w(&buffer);
        w.beginObject();
        w.key("records");
        writeSamples(w, store);
        w.newline();
        w.key("marks");
        writeMarks(w, store);
        w.endObject();
        w.finishLine();
        QVERIFY(w.flush());
    }
    const QByteArray text = buffer.data();
    // Each of the 5000 records takes its own line, and the surrounding object and arrays add five
    // more line breaks.
    QCOMPARE(text.count('\n'), kRows + 1 + 1 + 1 + 1 + 1);
    // Row 1 is t0 plus 60 s with 20.0 + 1/100 = 20.01, and it sits whole on its own line with its
    // trailing comma.
    QVERIFY(text.contains("\n{\"time\":\"2024-01-02T00:01:00\",\"temperature\":20.01,\"humidity\":50.5},\n"));

    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(text, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray records = o.value("records").toArray();
    QCOMPARE(records.size(), kRows);
    QVERIFY(records.at(7).toObject().value("time").isNull());
    // The last temperature is 20.0 + 4999/100. It is compared with the stored double because that
    // value is not exact in binary.
    QCOMPARE(records.at(kRows - 1).toObject().value("temperature").toDouble(), store.temperatures.last());
    const QJsonArray marks = o.value("marks").toArray();
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks.at(0).toObject().value("temperature").toDouble(), double(23.45f));

    // Empty lists stay compact.
    DataStore empty;
    QBuffer small;
    small.open(QIODevice::WriteOnly);
    {
        JsonWriter w(&small);
        writeSamples(w, empty);
    }
    // An empty store gives a bare "[]" with no line breaks inside it.
    QCOMPARE(small.data(), QByteArray("[]"));
}

QTEST_GUILESS_MAIN(TestCliJson)
#include "tst_clijson.moc"
