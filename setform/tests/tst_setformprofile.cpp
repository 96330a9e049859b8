// Profiles in the parameters dialog: the form saved from one logger, loaded and written to
// another, the second logger's settings compared with the first's.

#include "formrig.h"

#include <QFile>
#include <QLineEdit>
#include <QSpinBox>

// Profiles are written into m_dir, a QTemporaryDir that is removed along with the test object.
class SetformProfile : public QObject
{
    Q_OBJECT

private slots:
    void savedOnOneLoggerWrittenToAnotherReadsBackEqual();
    void fieldsTheProfileLacksKeepTheFormsValues();
    void badProfileLeavesTheFormAsItWas();

private:
    QTemporaryDir m_dir;
};

namespace {

// Passed to start to seed the source logger, so that every field the profile carries has a set
// value to compare.
void distinctive(LoggerSettings& s)
{
    s.unit = 1;
    s.highTemp = 800; // shown in Fahrenheit with one decimal: 46.4
    s.lowTemp = -250;
    s.highHum = 750;
    s.lowHum = 200;
    s.intervalUnits = 60;
    s.startDelay = 5;
    s.recordingMode = 1;
    s.timeZone = 8;
    s.stopMode = 1;
    s.startMode = 3;
    const quint8 modes[4] = {1, 2, 2, 1};
    const quint16 times[4] = {300, 600, 900, 3600};
    for (int i = 0; i < 4; ++i) {
        s.alarmMode[i] = modes[i];
        s.alarmTime[i] = times[i];
    }
    s.tempAdjust = 20;
    s.humAdjust = -30;
    s.language = 1;
    s.description = "cold chain";
}

} // namespace

void SetformProfile::savedOnOneLoggerWrittenToAnotherReadsBackEqual()
{
    const QString path = m_dir.filePath("dialog.json");
    LoggerSettings want;
    {
        // The source rig lives in an inner scope, so its settings are copied into want before it
        // is destroyed and the target is built.
        FormRig source;
        QVERIFY(source.start(distinctive));
        QVERIFY(source.open());
        QString error;
        QVERIFY2(source.form->saveProfile(path, &error), qPrintable(error));
        want = source.settings();
    }
    FormRig target;
    QVERIFY(target.start());
    QVERIFY(target.open());
    QString error;
    QVERIFY2(target.form->loadProfile(path, &error), qPrintable(error));
    QVERIFY(target.write());
    const LoggerSettings& got = target.settings();
    QCOMPARE(got.unit, want.unit);
    QCOMPARE(got.highTemp, want.highTemp);
    QCOMPARE(got.lowTemp, want.lowTemp);
    QCOMPARE(got.highHum, want.highHum);
    QCOMPARE(got.lowHum, want.lowHum);
    QCOMPARE(got.intervalUnits, want.intervalUnits);
    QCOMPARE(got.startDelay, want.startDelay);
    QCOMPARE(got.recordingMode, want.recordingMode);
    QCOMPARE(got.timeZone, want.timeZone);
    QCOMPARE(got.stopMode, want.stopMode);
    QCOMPARE(got.startMode, want.startMode);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(got.alarmMode[i], want.alarmMode[i]);
        QCOMPARE(got.alarmTime[i], want.alarmTime[i]);
    }
    QCOMPARE(got.tempAdjust, want.tempAdjust);
    QCOMPARE(got.humAdjust, want.humAdjust);
    QCOMPARE(got.language, want.language);
    QCOMPARE(got.description, want.description);
    // The serial number is compared with a fixed value, not with want, because it is expected to
    // stay the target's own.
    QCOMPARE(got.serialNumber, QByteArray("0123456789"));
}

void SetformProfile::fieldsTheProfileLacksKeepTheFormsValues()
{
    const QString path = m_dir.filePath("partial.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The profile holds only interval and highTemp: 600 seconds shows as 10 minutes and is written
    // as 120 units of 5 seconds, and 12.5 is written as 1250, a hundredfold.
    file.write(R"({"format": "logdesk-profile", "version": 1, "interval": 600, "highTemp": 12.5})");
    file.close();

    FormRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.child<QLineEdit>("edtDeviceDesc")->setText("typed");
    rig.child<QSpinBox>("spDelayM")->setValue(7);
    QString error;
    QVERIFY2(rig.form->loadProfile(path, &error), qPrintable(error));
    // Fields the profile lacks keep what was typed before loading, both in the form and after the
    // write.
    QCOMPARE(rig.child<QLineEdit>("edtDeviceDesc")->text(), QString("typed"));
    QCOMPARE(rig.child<QSpinBox>("spDelayM")->value(), 7);
    QCOMPARE(rig.child<QSpinBox>("spIntvM")->value(), 10);
    QVERIFY(rig.write());
    QCOMPARE(int(rig.settings().intervalUnits), 120);
    QCOMPARE(int(rig.settings().highTemp), 1250);
    QCOMPARE(rig.settings().description, QByteArray("typed"));
    QCOMPARE(int(rig.settings().startDelay), 7);
}

void SetformProfile::badProfileLeavesTheFormAsItWas()
{
    const QString path = m_dir.filePath("bad.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 99 lies outside spLowT's range of -30 to 70, so the load fails and names lowTemp, and the
    // file's valid interval is not applied either.
    file.write(R"({"format": "logdesk-profile", "version": 1, "interval": 600, "lowTemp": 99})");
    file.close();

    FormRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    const int minutes = rig.child<QSpinBox>("spIntvM")->value();
    QString error;
    QVERIFY(!rig.form->loadProfile(path, &error));
    QVERIFY2(error.contains("lowTemp"), qPrintable(error));
    QCOMPARE(rig.child<QSpinBox>("spIntvM")->value(), minutes);
}

QTEST_MAIN(SetformProfile)
#include "tst_setformprofile.moc"
