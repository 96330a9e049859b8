/*
 * Checks the plain records and Loglink's static code-to-text helpers without any device.
 * DeviceParam and DataParam must start at their defaults and return to them on clear(). DataStore
 * must empty all four lists on clear() and copy its heap-held MarkRecord entries deeply, on copy
 * construction and on assignment alike, so two stores never share a mark. codeTexts_data lists a
 * function name, a code and the expected text, and codeTexts dispatches on the name.
 */
#include <loglink.h>
#include <records.h>

#include <QtTest>

// The device records and the display texts of their codes.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void deviceParamStartsAtDefaultsAndClearRestoresThem();
    void dataStoreClearEmptiesEveryList();
    void dataStoreCopyOwnsItsOwnMarks();
    void codeTexts_data();
    void codeTexts();
};

void TestRecords::deviceParamStartsAtDefaultsAndClearRestoresThem()
{
    DeviceParam p;
    // The default model is 1, not 0, which the helper shows as KR-55B; clear() must restore that
    // same default.
    QCOMPARE(int(p.model), 1);
    QCOMPARE(Loglink::modelToStr(p.model), QStringLiteral("KR-55B"));
    QCOMPARE(int(p.downloadUnit), 0);
    QCOMPARE(p.interval, 0);
    QVERIFY(p.deviceTime.isNull());
    QVERIFY(!p.updateTime);
    QVERIFY(p.description.isEmpty());

    // A number, a text and a time are each dirtied, so clear() is seen to reset fields of every
    // kind.
    p.model = 3;
    p.highTemp = 40;
    p.description = QStringLiteral("cold room");
    p.deviceTime = QDateTime::currentDateTime();
    p.clear();
    QCOMPARE(int(p.model), 1);
    QCOMPARE(p.highTemp, 0.0);
    QVERIFY(p.description.isEmpty());
    QVERIFY(p.deviceTime.isNull());

    DataParam d;
    QCOMPARE(int(d.recordCount), 0);
    QVERIFY(d.startTime.isNull());
    d.recordCount = 9;
    d.clear();
    QCOMPARE(int(d.recordCount), 0);
}

void TestRecords::dataStoreClearEmptiesEveryList()
{
    DataStore store;
    store.times.append(QDateTime::currentDateTime());
    store.temperatures.append(21.5);
    store.humidities.append(40);
    // The marks are raw pointers allocated here and handed to the store.
    store.marks.append(new MarkRecord);
    store.marks.append(new MarkRecord);
    store.clear();
    QVERIFY(store.times.isEmpty());
    QVERIFY(store.temperatures.isEmpty());
    QVERIFY(store.humidities.isEmpty());
    QVERIFY(store.marks.isEmpty());
}

void TestRecords::dataStoreCopyOwnsItsOwnMarks()
{
    DataStore a;
    auto* mark = new MarkRecord;
    mark->temperature = 12.5;
    a.marks.append(mark);
    a.temperatures.append(1.0);

    DataStore b(a);
    QCOMPARE(b.marks.size(), 1);
    // Distinct pointers with equal contents show a deep copy, not a shared mark.
    QVERIFY(b.marks.first() != a.marks.first());
    QCOMPARE(b.marks.first()->temperature, 12.5);

    DataStore c;
    c.marks.append(new MarkRecord);
    // Assignment replaces c's own earlier mark instead of adding to it, leaving exactly one.
    c = a;
    QCOMPARE(c.marks.size(), 1);
    QVERIFY(c.marks.first() != a.marks.first());
    const DataStore& same = c;
    c = same; // self-assignment keeps the marks
    QCOMPARE(c.marks.size(), 1);
    QCOMPARE(c.marks.first()->temperature, 12.5);

    // Clearing the source must leave the copy's marks and samples intact.
    a.clear();
    QCOMPARE(b.marks.first()->temperature, 12.5);
    QCOMPARE(b.temperatures, QList<double>{1.0});
}

void TestRecords::codeTexts_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("model 0") << "model" << 0 << "ZEN 70";
    QTest::newRow("model 2") << "model" << 2 << "KR-55C";
    QTest::newRow("model 3") << "model" << 3 << "KR-55A";
    // An unknown model code gives an empty text, while other helpers fall back: any unit but 0
    // gives the Fahrenheit sign, start codes other than 1 and 2 read Key, and stop code 9 reads
    // Low Voltage.
    QTest::newRow("model unknown") << "model" << 4 << "";
    // U+2103 and U+2109 are the single-character degree Celsius and degree Fahrenheit signs.
    QTest::newRow("unit celsius") << "unit" << 0 << QString(QChar(0x2103));
    QTest::newRow("unit 1") << "unit" << 1 << QString(QChar(0x2109));
    QTest::newRow("unit other") << "unit" << 7 << QString(QChar(0x2109));
    QTest::newRow("alarm 1") << "alarmMode" << 1 << "Single";
    QTest::newRow("alarm 2") << "alarmMode" << 2 << "Accumulation";
    QTest::newRow("alarm 0") << "alarmMode" << 0 << "";
    QTest::newRow("start 1") << "startSign" << 1 << "Software";
    QTest::newRow("start 2") << "startSign" << 2 << "Appointment";
    QTest::newRow("start 0") << "startSign" << 0 << "Key";
    QTest::newRow("start 3") << "startSign" << 3 << "Key";
    QTest::newRow("stop 1") << "stopSign" << 1 << "Key";
    QTest::newRow("stop 2") << "stopSign" << 2 << "Full Records";
    QTest::newRow("stop 3") << "stopSign" << 3 << "Recording";
    QTest::newRow("stop 4") << "stopSign" << 4 << "Software";
    QTest::newRow("stop 9") << "stopSign" << 9 << "Low Voltage";
    // Ids print as eight lowercase hex digits, zero padded.
    QTest::newRow("id 0x1a") << "id" << 0x1A << "0000001a";
    QTest::newRow("id 255") << "id" << 255 << "000000ff";
    QTest::newRow("id 0") << "id" << 0 << "00000000";
}

void TestRecords::codeTexts()
{
    QFETCH(QString, function);
    QFETCH(int, code);
    QFETCH(QString, text);
    // The helpers take a uchar, so the int column is narrowed; every code in the table fits 0 to
    // 255.
    const uchar c = uchar(code);
    QString got;
    if (function == "model")
        got = Loglink::modelToStr(c);
    else if (function == "unit")
        got = Loglink::unitToStr(c);
    else if (function == "alarmMode")
        got = Loglink::alarmModeToStr(c);
    else if (function == "startSign")
        got = Loglink::startSignToStr(c);
    else if (function == "stopSign")
        got = Loglink::stopSignToStr(c);
    else
        got = Loglink::idToStr(c);
    QCOMPARE(got, text);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
