/*
 * Tests parseAssignments and applyAssignments, which turn the write command's FIELD=VALUE words
 * into changes on a DeviceParam, and also tests writableFieldsHelp. A fixed kNow is passed in, so
 * "now" values and past checks give the same answer on each run. Good rows apply the result to a
 * DeviceParam and read the named member back. Bad rows expect ok to be false and an error naming
 * the field, value or rule at fault. Further tests cover updateTime being set by a clock value,
 * the description length warning, the help listing each field, and clock values that a
 * daylight-saving change skips under a forced TZ.
 */
#include "recordfields.h"

#include <QtTest>

#include <ctime>

// FIELD=VALUE of the write command: the accepted forms, the values that reach the settings
// and the refusals, each naming the field or value at fault.
class TestCliFields : public QObject
{
    Q_OBJECT
private slots:
    void setsTheNamedFields_data();
    void setsTheNamedFields();
    void leavesOtherFieldsAlone();
    void refusesBadAssignments_data();
    void refusesBadAssignments();
    void clockValueAlsoSetsUpdateTimeUnlessGiven_data();
    void clockValueAlsoSetsUpdateTimeUnlessGiven();
    void warnsWhenTheDescriptionWillBeCut();
    void helpListsEveryField();
    void clockValueInADaylightSavingGapIsNamed_data();
    void clockValueInADaylightSavingGapIsNamed();
};

namespace {

// kNow carries 678 milliseconds, so the "now" rows show the value cut to 10:30:15, and the
// past-appointment row at 10:30:14 falls one second before it.
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 30, 15, 678));

// Parses and applies one word on a default DeviceParam for quick single-field checks; a refusal is
// only logged as a warning, not failed here.
DeviceParam applied(const QString& arg)
{
    const AssignmentResult r = parseAssignments({arg}, kNow);
    if (!r.ok)
        qWarning() << r.error;
    DeviceParam p;
    applyAssignments(r.assignments, p);
    return p;
}

} // namespace

void TestCliFields::setsTheNamedFields_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // Each row names the DeviceParam member to read back; its expected QVariant must compare equal
    // to the value the map in setsTheNamedFields builds.
    QTest::newRow("interval") << "interval=3600" << "interval" << QVariant(3600);
    QTest::newRow("negative threshold") << "lowTemp=-20.4" << "lowTemp" << QVariant(-20.4);
    QTest::newRow("humidity") << "highHum=95.5" << "highHum" << QVariant(95.5);
    // timeZone -11 is accepted here, while 13 is refused in the bad rows.
    QTest::newRow("time zone") << "timeZone=-11" << "timeZone" << QVariant(-11);
    QTest::newRow("adjustment") << "tempAdjust=-6" << "tempAdjust" << QVariant(-6);
    QTest::newRow("alarm time") << "lhAlarmTime=36000" << "lhAlarmTime" << QVariant(36000);
    QTest::newRow("update time false") << "updateTime=false" << "updateTime" << QVariant(false);
    QTest::newRow("update time true") << "updateTime=true" << "updateTime" << QVariant(true);
    // Date-times are given as yyyy-MM-ddTHH:mm:ss with no zone and compared as local QDateTime
    // values.
    QTest::newRow("date-time") << "appointTime=2027-01-02T03:04:05" << "appointTime"
                               << QVariant(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    QTest::newRow("appointment now") << "appointTime=now" << "appointTime"
                                     << QVariant(QDateTime(QDate(2026, 12, 17), QTime(10, 30, 15)));
    QTest::newRow("now in whole seconds") << "deviceTime=now" << "deviceTime"
                                          << QVariant(QDateTime(QDate(2026, 12, 17), QTime(10, 30, 15)));
    // Only the first = splits the field from the value, so later = signs and spaces stay in the
    // text.
    QTest::newRow("text with = and spaces") << "description=a=b c" << "description" << QVariant("a=b c");
    QTest::newRow("empty text") << "description=" << "description" << QVariant(QString());
    QTest::newRow("Chinese text") << "description=冷库" << "description" << QVariant(QStringLiteral("冷库"));
}

void TestCliFields::setsTheNamedFields()
{
    QFETCH(QString, arg);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    const AssignmentResult r = parseAssignments({arg}, kNow);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.warnings.isEmpty());
    DeviceParam p;
    // description starts as "old" and updateTime as the opposite of the expected value's truth, so
    // a row passes only if the assignment really wrote the member; for updateTime=false,
    // expected.toBool() is false and updateTime starts as true.
    p.description = QStringLiteral("old");
    p.updateTime = !expected.toBool();
    applyAssignments(r.assignments, p);

    // Narrow integer members are cast to int so that they compare equal to the int QVariants in
    // the rows.
    const QMap<QString, QVariant> actual = {
        {"interval", p.interval},       {"lowTemp", p.lowTemp},         {"highHum", p.highHum},
        {"timeZone", int(p.timeZone)},  {"tempAdjust", int(p.tempAdjust)}, {"lhAlarmTime", int(p.lhAlarmTime)},
        {"updateTime", p.updateTime},   {"appointTime", p.appointTime}, {"deviceTime", p.deviceTime},
        {"description", p.description},
    };
    QCOMPARE(actual.value(field), expected);
}

void TestCliFields::leavesOtherFieldsAlone()
{
    DeviceParam p;
    p.highTemp = 33.3;
    p.description = QStringLiteral("keep");
    p.serialNumber = QStringLiteral("123");
    // Only deviceId and unit are named; highTemp, description and serialNumber, set beforehand,
    // must come through unchanged.
    const AssignmentResult r = parseAssignments({"deviceId=7", "unit=1"}, kNow);
    QVERIFY(r.ok);
    applyAssignments(r.assignments, p);
    QCOMPARE(int(p.deviceId), 7);
    QCOMPARE(int(p.unit), 1);
    QCOMPARE(p.highTemp, 33.3);
    QCOMPARE(p.description, QStringLiteral("keep"));
    QCOMPARE(p.serialNumber, QStringLiteral("123"));
    // startMode 2 is accepted, while 0 is refused in the bad rows.
    QCOMPARE(applied("startMode=2").startMode, quint8(2));
}

void TestCliFields::refusesBadAssignments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");

    QTest::newRow("no equals sign") << QStringList{"interval"} << "\"interval\" is not FIELD=VALUE";
    QTest::newRow("no field name") << QStringList{"=5"} << "\"=5\"";
    QTest::newRow("unknown field") << QStringList{"colour=red"} << "unknown field \"colour\"";
    QTest::newRow("field names are exact") << QStringList{"Interval=600"} << "\"Interval\"";
    // recordCount is refused as an unknown field, while read-only settings such as serialNumber
    // get the distinct "cannot be written" message.
    QTest::newRow("data field is not a setting") << QStringList{"recordCount=3"} << "\"recordCount\"";
    QTest::newRow("serial number") << QStringList{"serialNumber=1"} << "\"serialNumber\" cannot be written";
    QTest::newRow("config time") << QStringList{"configTime=now"} << "\"configTime\" cannot be written";
    QTest::newRow("download unit") << QStringList{"downloadUnit=1"} << "\"downloadUnit\" cannot be written";
    QTest::newRow("model") << QStringList{"model=3"} << "\"model\" cannot be written";
    QTest::newRow("write flag") << QStringList{"writeFlag=0"} << "\"writeFlag\" cannot be written";
    // recording is refused with a pointer to the start and stop commands.
    QTest::newRow("recording") << QStringList{"recording=1"} << "start and stop";
    QTest::newRow("twice") << QStringList{"unit=1", "unit=0"} << "\"unit\" is given twice";
    QTest::newRow("not a number") << QStringList{"interval=ten"} << "\"ten\" for field \"interval\"";
    // 62 fails the step of 5 and 5 is too short, while 300 and 3600 pass elsewhere.
    QTest::newRow("interval not in steps of 5") << QStringList{"interval=62"} << "\"62\" for field \"interval\"";
    QTest::newRow("interval too short") << QStringList{"interval=5"} << "\"5\" for field \"interval\"";
    QTest::newRow("fraction for whole number") << QStringList{"deviceId=1.5"} << "\"1.5\" for field \"deviceId\"";
    // deviceId holds a byte, so 256 overflows while 7 fits.
    QTest::newRow("byte overflow") << QStringList{"deviceId=256"} << "\"256\" for field \"deviceId\"";
    QTest::newRow("time zone") << QStringList{"timeZone=13"} << "\"13\" for field \"timeZone\"";
    QTest::newRow("threshold out of range") << QStringList{"highTemp=71"} << "\"71\" for field \"highTemp\"";
    QTest::newRow("not finite") << QStringList{"highHum=nan"} << "\"nan\" for field \"highHum\"";
    QTest::newRow("start mode") << QStringList{"startMode=0"} << "\"0\" for field \"startMode\"";
    QTest::newRow("boolean") << QStringList{"updateTime=yes"} << "\"yes\" for field \"updateTime\"";
    // Wrong separators, an impossible 30 February and a 1999 date are each refused naming the
    // field, whatever the rest of the message says.
    QTest::newRow("date form") << QStringList{"deviceTime=2027/01/02  03:04:05"} << "field \"deviceTime\"";
    QTest::newRow("impossible date") << QStringList{"deviceTime=2027-02-30T00:00:00"} << "field \"deviceTime\"";
    QTest::newRow("year the logger cannot hold") << QStringList{"appointTime=1999-12-31T23:59:59"}
                                                 << "field \"appointTime\"";
    QTest::newRow("text the logger cannot encode") << QStringList{"description=🌡"} << "field \"description\"";
    QTest::newRow("appointment in the past") << QStringList{"appointTime=2026-12-17T10:30:14"} << "in the past";
    // Checking stops at the first bad word: lowHum=-1 is named, not the unknown bogus after it.
    QTest::newRow("first error stops") << QStringList{"unit=1", "lowHum=-1", "bogus=1"} << "\"lowHum\"";
    // Low above high is checked across words once each word passes on its own; the message cites
    // the low field and its value.
    QTest::newRow("low temperature above high") << QStringList{"highTemp=20", "lowTemp=25"}
                                                << "low temperature threshold (lowTemp 25) is above";
    QTest::newRow("low humidity above high") << QStringList{"lowHum=60", "highHum=40.5", "lowTemp=50"}
                                             << "low humidity threshold (lowHum 60) is above";
}

void TestCliFields::refusesBadAssignments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);

    const AssignmentResult r = parseAssignments(args, kNow);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(named), qPrintable(r.error));
}

void TestCliFields::clockValueAlsoSetsUpdateTimeUnlessGiven_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("updateTime");

    // A clock value turns updateTime on unless updateTime is given as well; without a clock value
    // the preset false stays.
    QTest::newRow("clock alone") << QStringList{"deviceTime=now"} << true;
    QTest::newRow("clock without update") << QStringList{"updateTime=false", "deviceTime=now"} << false;
    QTest::newRow("no clock") << QStringList{"deviceId=3"} << false;
}

void TestCliFields::clockValueAlsoSetsUpdateTimeUnlessGiven()
{
    QFETCH(QStringList, args);
    QFETCH(bool, updateTime);

    const AssignmentResult r = parseAssignments(args, kNow);
    QVERIFY2(r.ok, qPrintable(r.error));
    DeviceParam p;
    p.updateTime = false;
    applyAssignments(r.assignments, p);
    QCOMPARE(p.updateTime, updateTime);
}

void TestCliFields::warnsWhenTheDescriptionWillBeCut()
{
    // Sixty ASCII characters are 60 bytes, over the 50 bytes the 25-character case below just
    // fits, so the parse succeeds with one warning.
    const QString sixty(60, QLatin1Char('x'));
    AssignmentResult r = parseAssignments({"description=" + sixty}, kNow);
    QVERIFY(r.ok);
    QCOMPARE(r.warnings.size(), 1);
    QVERIFY(r.warnings.first().contains("60 bytes"));

    // 25 Chinese characters are exactly 50 GBK bytes: no warning.
    r = parseAssignments({"description=" + QString(25, QChar(0x51B7))}, kNow);
    QVERIFY(r.ok);
    QVERIFY(r.warnings.isEmpty());
}

void TestCliFields::helpListsEveryField()
{
    const QString help = writableFieldsHelp();
    // Each field name from deviceParamFields must appear in the help text, and read-only fields
    // are marked, as the serialNumber line shows.
    for (const RecordField<DeviceParam>& field : deviceParamFields())
        QVERIFY2(help.contains(QLatin1String(field.name)), field.name);
    QVERIFY(help.contains("serialNumber   read-only"));
}

// A local time that a daylight-saving change skips has its own message, not "wants a date-time";
// a time that no day has (24:00:00) is no such gap.
void TestCliFields::clockValueInADaylightSavingGapIsNamed_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error"); // empty: accepted
    // 02:30 lies in the hour skipped that morning under Europe/Berlin and 03:30 comes after it;
    // hour 24 and minute 60 are malformed times, not gaps.
    QTest::newRow("skipped by the spring change") << "2027-03-28T02:30:00" << "does not exist in local time";
    QTest::newRow("just after it") << "2027-03-28T03:30:00" << "";
    QTest::newRow("hour 24") << "2027-01-10T24:00:00" << "wants a date-time";
    QTest::newRow("hour 24 on the day of the change") << "2027-03-28T24:00:00" << "wants a date-time";
    QTest::newRow("minute 60") << "2027-01-10T12:60:00" << "wants a date-time";
}

void TestCliFields::clockValueInADaylightSavingGapIsNamed()
{
    QFETCH(QString, value);
    QFETCH(QString, error);
    // TZ is forced and tzset called so that the local-time conversion sees Europe/Berlin; the old
    // TZ, or its absence, is restored before any QVERIFY can return early and leave it set for
    // later tests.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const AssignmentResult r = parseAssignments({"deviceTime=" + value}, kNow);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    // An empty error column means the value must be accepted.
    if (error.isEmpty()) {
        QVERIFY2(r.ok, qPrintable(r.error));
    } else {
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
    }
}

QTEST_GUILESS_MAIN(TestCliFields)
#include "tst_clifields.moc"
