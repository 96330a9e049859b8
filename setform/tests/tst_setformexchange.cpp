// Reading, editing, checking and writing: what the dialog shows for the logger's settings and
// what the simulated logger takes from the bytes a write sends.

#include "formrig.h"
#include "textcodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <ctime>

namespace {

// Hours, minutes and seconds as three separate spin-box values. Typed rows may hold values past 59
// or 24 hours, such as 24:60:60, to see how the dialog folds them.
struct Hms
{
    int h, m, s;
};

} // namespace

// Registers Hms with Qt's meta-type system so that QTest::addColumn<Hms> and QFETCH can carry it
// in data rows.
Q_DECLARE_METATYPE(Hms)

class SetformExchange : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test function. It fixes the process time zone, so local times shown
    // by the dialog and by the simulated logger agree.
    void initTestCase();
    // Runs after each test function and after each data row. Every row therefore starts from a rig
    // that openWith or the test itself builds anew.
    void cleanup();

    // Each folding test sets all three boxes first and then emits editingFinished from just one of
    // them. This checks that the whole triple is folded, whichever box finished.
    void intervalFoldsWhenEditingFinishes_data();
    void intervalFoldsWhenEditingFinishes();
    void alarmDelayFoldsWhenEditingFinishes_data();
    void alarmDelayFoldsWhenEditingFinishes();
    void durationsShownAndWrittenBack_data();
    void durationsShownAndWrittenBack();
    void unitSwitchConvertsAndComesBack();
    void unitSwitchBeforeTheFirstDisplayChangesNothing();
    void fahrenheitValuesWrittenBackUnchanged_data();
    void fahrenheitValuesWrittenBackUnchanged();
    void adjustmentsTruncatedTowardZero_data();
    void adjustmentsTruncatedTowardZero();
    void appointmentMustNotBeBeforeThePcTime_data();
    void appointmentMustNotBeBeforeThePcTime();
    void clockSetWhenAskedOrByAnAppointment_data();
    void clockSetWhenAskedOrByAnAppointment();
    void temperatureOnlyModelHidesHumidity_data();
    void temperatureOnlyModelHidesHumidity();
    void recordingLoggerCannotBeWritten();
    void timeZoneOutsideTheListIsKept();
    void codesWithoutAnItemAreKept();
    void descriptionLimitedToWhatTheLoggerKeeps();
    void lowLimitAboveHighIsRefused_data();
    void lowLimitAboveHighIsRefused();
    void clockFromThePcInAnotherZoneIsToldFirst_data();
    void clockFromThePcInAnotherZoneIsToldFirst();
    void fullReadEditWriteRoundTrip();
    void failedWriteClaimsNothing();
    void readButtonDisablesUntilTheMainWindowEnables();

private:
    // Returns false if either step fails. Because of &&, open is never called when start fails, so
    // a failed QVERIFY leaves a rig with no dialog.
    bool openWith(const std::function<void(LoggerSettings&)>& tweak, quint8 model = 1);
    // Only sets values. No editingFinished is emitted, so no folding or clamping happens until a
    // test emits it or writes.
    void setHms(const char* h, const char* m, const char* s, const Hms& v);
    Hms hms(const char* h, const char* m, const char* s) const;
    // These lookups go through m_rig, so they need openWith or an explicit rig to have run first
    // in the same test.
    QSpinBox* spin(const char* name) const { return m_rig->child<QSpinBox>(name); }
    QDoubleSpinBox* dspin(const char* name) const { return m_rig->child<QDoubleSpinBox>(name); }
    QComboBox* combo(const char* name) const { return m_rig->child<QComboBox>(name); }

    // Owned per test. It is replaced by openWith or reset directly, and dropped in cleanup.
    std::unique_ptr<FormRig> m_rig;
};

void SetformExchange::initTestCase()
{
    // Writes set the logger's clock from this PC; in a zone other than the logger's (UTC+0 by
    // default) the dialog asks first. The tests that are not about that run in UTC.
    qputenv("TZ", "UTC");
    // Makes the C runtime reread TZ after the environment change. Without it, local-time
    // conversions could keep the zone the process started with.
    tzset();
}

void SetformExchange::cleanup()
{
    // Destroys the dialog, link and simulator together, so nothing from one row can answer signals
    // in the next.
    m_rig.reset();
}

bool SetformExchange::openWith(const std::function<void(LoggerSettings&)>& tweak, quint8 model)
{
    m_rig.reset(new FormRig);
    // open receives true for every model other than 1, the helper's default.
    return m_rig->start(tweak, model) && m_rig->open(model != 1);
}

void SetformExchange::setHms(const char* h, const char* m, const char* s, const Hms& v)
{
    spin(h)->setValue(v.h);
    spin(m)->setValue(v.m);
    spin(s)->setValue(v.s);
}

Hms SetformExchange::hms(const char* h, const char* m, const char* s) const
{
    return {spin(h)->value(), spin(m)->value(), spin(s)->value()};
}

// Compares the triples as "h:m:s" strings, so a failure prints both readably, e.g. "1:59:55"
// against "1:59:59". The do/while(0) makes the macro a single statement, usable after an unbraced
// if.
#define QCOMPARE_HMS(actual, expected)                                                                                 \
    do {                                                                                                               \
        const Hms a_ = (actual), e_ = (expected);                                                                      \
        QCOMPARE(QString::asprintf("%d:%d:%d", a_.h, a_.m, a_.s), QString::asprintf("%d:%d:%d", e_.h, e_.m, e_.s));    \
    } while (0)

// Examples of the folding. 0:0:7 is raised to the 10 s minimum. 0:1:3 = 63 s drops to 60, a
// multiple of 5. 1:59:59 = 7199 s drops to 7195 = 1:59:55. 24:60:60 = 90060 s is capped at 86400 =
// 24:0:0. 0:0:60 is carried into 0:1:0.
void SetformExchange::intervalFoldsWhenEditingFinishes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Hms>("typed");
    QTest::addColumn<Hms>("folded");
    QTest::newRow("below the minimum") << "spIntvS2" << Hms{0, 0, 7} << Hms{0, 0, 10};
    QTest::newRow("down to a multiple of 5") << "spIntvM" << Hms{0, 1, 3} << Hms{0, 1, 0};
    QTest::newRow("just under two hours") << "spIntvH" << Hms{1, 59, 59} << Hms{1, 59, 55};
    QTest::newRow("above 24 hours") << "spIntvS2" << Hms{24, 60, 60} << Hms{24, 0, 0};
    QTest::newRow("60 seconds carried") << "spIntvS2" << Hms{0, 0, 60} << Hms{0, 1, 0};
}

void SetformExchange::intervalFoldsWhenEditingFinishes()
{
    QFETCH(QString, box);
    QFETCH(Hms, typed);
    QFETCH(Hms, folded);
    QVERIFY(openWith({}));
    setHms("spIntvH", "spIntvM", "spIntvS2", typed);
    // The signal is emitted directly instead of moving focus, so the row does not depend on the
    // window being shown or focused.
    emit spin(qPrintable(box))->editingFinished();
    QCOMPARE_HMS(hms("spIntvH", "spIntvM", "spIntvS2"), folded);
}

// Alarm delays follow other rules than the interval. They cap at 10 h = 36000 s, keep zero, have
// no 5 s step (7 s stays 7 s) and have no minimum. Carrying still applies: 0:59:60 = 3600 s
// becomes 1:0:0.
void SetformExchange::alarmDelayFoldsWhenEditingFinishes_data()
{
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QString>("box");
    QTest::addColumn<Hms>("typed");
    QTest::addColumn<Hms>("folded");
    QTest::newRow("HT one second over 10 h") << "HT" << "S" << Hms{10, 0, 1} << Hms{10, 0, 0};
    QTest::newRow("LT far over") << "LT" << "H" << Hms{24, 60, 60} << Hms{10, 0, 0};
    QTest::newRow("HH far over") << "HH" << "M" << Hms{24, 60, 60} << Hms{10, 0, 0};
    QTest::newRow("LH far over") << "LH" << "S" << Hms{24, 60, 60} << Hms{10, 0, 0};
    QTest::newRow("zero stays") << "HT" << "M" << Hms{0, 0, 0} << Hms{0, 0, 0};
    QTest::newRow("no step") << "LT" << "S" << Hms{0, 0, 7} << Hms{0, 0, 7};
    QTest::newRow("60 s carried") << "HH" << "S" << Hms{0, 59, 60} << Hms{1, 0, 0};
}

void SetformExchange::alarmDelayFoldsWhenEditingFinishes()
{
    QFETCH(QString, alarm);
    QFETCH(QString, box);
    QFETCH(Hms, typed);
    QFETCH(Hms, folded);
    QVERIFY(openWith({}));
    // Builds the three box names from the alarm prefix, e.g. "LT" gives spLTTimeH, spLTTimeM and
    // spLTTimeS.
    const QByteArray h = "sp" + alarm.toLatin1() + "TimeH", m = "sp" + alarm.toLatin1() + "TimeM",
                     s = "sp" + alarm.toLatin1() + "TimeS";
    // Another alarm's boxes stay as they are.
    const Hms other = hms("spHTTimeH", "spHTTimeM", "spHTTimeS");
    setHms(h, m, s, typed);
    // Picks the box whose editingFinished is emitted from the same prefix plus the column's H, M
    // or S suffix.
    emit spin(("sp" + alarm + "Time" + box).toLatin1())->editingFinished();
    QCOMPARE_HMS(hms(h, m, s), folded);
    // For HT the snapshot is the alarm being edited, so the comparison is only meaningful for the
    // other three alarms.
    if (alarm != "HT")
        QCOMPARE_HMS(hms("spHTTimeH", "spHTTimeM", "spHTTimeS"), other);
}

// Mode 1 is shown as combo index 0 and mode 2 as index 1. The rows expect mode 2 to raise a
// shorter delay to the interval and mode 1 to keep it. Examples: 62 s is floored to 60 both shown
// and written. A 60 s delay under a 600 s interval shows and writes 600 in mode 2 but 60 in mode
// 1. 3725 s = 1:2:5 is longer than the interval and stays.
void SetformExchange::durationsShownAndWrittenBack_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("alarmTime");
    QTest::addColumn<Hms>("shownInterval");
    QTest::addColumn<Hms>("shownDelay");
    QTest::addColumn<int>("writtenInterval");
    QTest::addColumn<int>("writtenDelay");
    QTest::newRow("62 s interval floored") << 62 << 1 << 300 << Hms{0, 1, 0} << Hms{0, 5, 0} << 60 << 300;
    QTest::newRow("Accumulate raised to the interval") << 600 << 2 << 60 << Hms{0, 10, 0} << Hms{0, 10, 0} << 600 << 600;
    QTest::newRow("Single as is") << 600 << 1 << 60 << Hms{0, 10, 0} << Hms{0, 1, 0} << 600 << 60;
    QTest::newRow("Accumulate longer than the interval") << 60 << 2 << 3725 << Hms{0, 1, 0} << Hms{1, 2, 5} << 60 << 3725;
    // 24 hours do not fit the logger's 16-bit delay: the longest it holds, not 86400 mod 65536.
    QTest::newRow("Accumulate over 16 bits") << 86400 << 2 << 60 << Hms{24, 0, 0} << Hms{24, 0, 0} << 86400 << 65535;
}

void SetformExchange::durationsShownAndWrittenBack()
{
    QFETCH(int, interval);
    QFETCH(int, mode);
    QFETCH(int, alarmTime);
    QFETCH(Hms, shownInterval);
    QFETCH(Hms, shownDelay);
    QFETCH(int, writtenInterval);
    QFETCH(int, writtenDelay);
    QVERIFY(openWith({}));
    // Values the wire cannot carry (62 s) go straight into the record the dialog copies.
    DeviceParam& p = m_rig->link->getDeviceParam();
    p.interval = interval;
    p.htAlarmMode = quint8(mode);
    p.htAlarmTime = quint16(alarmTime);
    // The dialog refreshes from the altered record only here. Every assertion below reads what it
    // displays after that refresh.
    m_rig->completeRead();
    QCOMPARE_HMS(hms("spIntvH", "spIntvM", "spIntvS2"), shownInterval);
    QCOMPARE_HMS(hms("spHTTimeH", "spHTTimeM", "spHTTimeS"), shownDelay);
    QCOMPARE(combo("cbbHTMode")->currentIndex(), mode - 1);

    // After the write, settings() is what the simulated logger decoded from the bytes it received.
    // Written values therefore show what the wire carried, not what the dialog meant.
    QVERIFY(m_rig->write());
    QCOMPARE(m_rig->settings().intervalSeconds(), writtenInterval);
    // Index 0 of alarmTime and alarmMode is the alarm the spHTTime boxes and cbbHTMode edit. In
    // the last row 86400 s comes back as 65535, not 20864.
    QCOMPARE(int(m_rig->settings().alarmTime[0]), writtenDelay);
    QCOMPARE(int(m_rig->settings().alarmMode[0]), mode);
}

// Unit 0 shows Celsius from tenths: 2500 is 25.0 and -3000 is -30.0. Switching to index 1 gives 25
// × 1.8 + 32 = 77 and -30 × 1.8 + 32 = -22. The Celsius maximum of 70 becomes 158. The adjustment
// is only scaled: a -6 °C bound becomes -10.8 with steps of 1.8. Humidity, 800 tenths = 80.0,
// ignores the unit.
void SetformExchange::unitSwitchConvertsAndComesBack()
{
    QVERIFY(openWith([](LoggerSettings& s) {
        s.unit = 0;
        s.highTemp = 2500;
        s.lowTemp = -3000;
        s.tempAdjust = 0;
        s.highHum = 800;
    }));
    QCOMPARE(dspin("spHighT")->value(), 25.0);
    combo("cbbUnit")->setCurrentIndex(1);
    QCOMPARE(dspin("spHighT")->value(), 77.0);
    QCOMPARE(dspin("spLowT")->value(), -22.0);
    // The adjustment is an offset: none is 0.0 in either unit, a step is one degree Celsius.
    QCOMPARE(dspin("spTAdjust")->value(), 0.0);
    QCOMPARE(dspin("spHighT")->maximum(), 158.0);
    QCOMPARE(dspin("spTAdjust")->minimum(), -10.8);
    QCOMPARE(dspin("spTAdjust")->singleStep(), 1.8);
    QCOMPARE(dspin("spHighH")->value(), 80.0);
    // Switching back must restore the exact Celsius values and range, with no drift from the round
    // trip through Fahrenheit.
    combo("cbbUnit")->setCurrentIndex(0);
    QCOMPARE(dspin("spHighT")->value(), 25.0);
    QCOMPARE(dspin("spLowT")->value(), -30.0);
    QCOMPARE(dspin("spTAdjust")->value(), 0.0);
    QCOMPARE(dspin("spHighT")->maximum(), 70.0);
    QCOMPARE(dspin("spHighH")->value(), 80.0);
}

// The dialog is built directly instead of through openWith, so nothing has been displayed yet. A
// unit switch at this point must neither convert the 25.0 just typed nor swap the 70 maximum for a
// Fahrenheit one.
void SetformExchange::unitSwitchBeforeTheFirstDisplayChangesNothing()
{
    m_rig.reset(new FormRig);
    QVERIFY(m_rig->start());
    QVERIFY(m_rig->read());
    m_rig->form = new Setform(m_rig->link.get());
    dspin("spHighT")->setValue(25.0);
    combo("cbbUnit")->setCurrentIndex(1);
    QCOMPARE(dspin("spHighT")->value(), 25.0);
    QCOMPARE(dspin("spHighT")->maximum(), 70.0);
    QCOMPARE(dspin("spTAdjust")->value(), 0.0);
    // The test ends only after the link reports ReadParamCompleted, so the dialog meets that
    // completion as it stands after the early switch.
    QSignalSpy done(m_rig->link.get(), &Loglink::ReadParamCompleted);
    QVERIFY(done.wait(10000));
}

// Each loop row stores a whole °C adjustment as tenths (adjust × 10) and expects it shown as
// adjust × 1.8 °F, e.g. +3 as 5.4. Typed rows start from 0. 1.0 °F and -1.7 °F lie between steps
// and write 0, while -7.2 °F is exactly -4 °C and writes -40 tenths.
void SetformExchange::fahrenheitValuesWrittenBackUnchanged_data()
{
    QTest::addColumn<int>("adjust");       // whole degrees Celsius in the logger
    QTest::addColumn<double>("typed");     // a value typed instead, or 0 to leave it
    QTest::addColumn<double>("shown");
    QTest::addColumn<int>("written");
    for (int a = -6; a <= 6; ++a)
        QTest::addRow("%+d C", a) << a << 0.0 << (a * 1.8) << a;
    QTest::newRow("1.0 between two steps") << 0 << 1.0 << 0.0 << 0;
    QTest::newRow("-1.7 between two steps") << 0 << -1.7 << 0.0 << 0;
    QTest::newRow("-7.2 typed") << 0 << -7.2 << 0.0 << -4;
}

void SetformExchange::fahrenheitValuesWrittenBackUnchanged()
{
    QFETCH(int, adjust);
    QFETCH(double, typed);
    QFETCH(double, shown);
    QFETCH(int, written);
    // 4000 tenths = 40 °C is shown as 104 °F, and -3000 as -22 °F. Leaving both untouched must
    // write back 4000 and -3000 exactly, not values recomputed from the Fahrenheit display.
    QVERIFY(openWith([adjust](LoggerSettings& s) {
        s.unit = 1;
        s.highTemp = 4000;
        s.lowTemp = -3000;
        s.tempAdjust = qint8(adjust * 10);
    }));
    QCOMPARE(combo("cbbUnit")->currentIndex(), 1);
    QCOMPARE(dspin("spHighT")->value(), 104.0);
    QCOMPARE(dspin("spLowT")->value(), -22.0);
    // Uses a tolerance because a × 1.8 in double is not exact; for example, 3 × 1.8 is slightly
    // above 5.4.
    QVERIFY(qAbs(dspin("spTAdjust")->value() - shown) < 1e-9);
    if (typed != 0)
        dspin("spTAdjust")->setValue(typed);
    QVERIFY(m_rig->write());
    QCOMPARE(int(m_rig->settings().tempAdjust), written * 10);
    QCOMPARE(int(m_rig->settings().highTemp), 4000);
    QCOMPARE(int(m_rig->settings().lowTemp), -3000);
    QCOMPARE(int(m_rig->settings().unit), 1);
}

void SetformExchange::adjustmentsTruncatedTowardZero_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("typed");
    QTest::addColumn<int>("humTenths");
    QTest::addColumn<int>("tempTenths");
    QTest::newRow("humidity 2.7") << "spHAdjust" << 2.7 << 20 << 0;
    QTest::newRow("humidity -2.7") << "spHAdjust" << -2.7 << -20 << 0;
    QTest::newRow("humidity -0.9") << "spHAdjust" << -0.9 << 0 << 0;
    QTest::newRow("temperature 2.7") << "spTAdjust" << 2.7 << 0 << 20;
    QTest::newRow("temperature -5.9") << "spTAdjust" << -5.9 << 0 << -50;
}

void SetformExchange::adjustmentsTruncatedTowardZero()
{
    QFETCH(QString, box);
    QFETCH(double, typed);
    QFETCH(int, humTenths);
    QFETCH(int, tempTenths);
    // Starts from nonzero adjustments (3.0 and -4.0 shown). Both are then zeroed, so the box the
    // row leaves alone must write 0 and not its old value.
    QVERIFY(openWith([](LoggerSettings& s) {
        s.tempAdjust = 30;
        s.humAdjust = -40;
    }));
    QCOMPARE(dspin("spTAdjust")->value(), 3.0);
    QCOMPARE(dspin("spHAdjust")->value(), -4.0);
    dspin("spTAdjust")->setValue(0);
    dspin("spHAdjust")->setValue(0);
    dspin(qPrintable(box))->setValue(typed);
    QVERIFY(m_rig->write());
    QCOMPARE(int(m_rig->settings().humAdjust), humTenths);
    QCOMPARE(int(m_rig->settings().tempAdjust), tempTenths);
}

void SetformExchange::appointmentMustNotBeBeforeThePcTime_data()
{
    // The offset is counted from the PC time the dialog shows in dateEdtPC, not from the system
    // clock, so the comparison is exact to the second.
    QTest::addColumn<int>("offset"); // appointment minus the PC time shown, seconds
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one second early") << -1 << false;
    QTest::newRow("equal") << 0 << true;
    QTest::newRow("later") << 120 << true;
}

void SetformExchange::appointmentMustNotBeBeforeThePcTime()
{
    QFETCH(int, offset);
    QFETCH(bool, accepted);
    QVERIFY(openWith([](LoggerSettings& s) { s.deviceId = 9; }));
    // Index 1 is the appointment start. It enables the bespoke time edit, and a successful write
    // stores startMode 2, the index plus one.
    combo("cbbStartMode")->setCurrentIndex(1);
    auto* pc = m_rig->child<QDateTimeEdit>("dateEdtPC");
    auto* bespoke = m_rig->child<QDateTimeEdit>("dateEditBespoke");
    QVERIFY(bespoke->isEnabled());
    bespoke->setDateTime(pc->dateTime().addSecs(offset));
    const QDateTime appointment = bespoke->dateTime();
    // Changing the device ID gives the refused case something that must not reach the logger: it
    // has to stay 9.
    spin("spinDeviceID")->setValue(77);
    // Clears earlier frames, so an empty list later proves that this click sent nothing at all.
    m_rig->sim->clearReceivedFrames();

    // Collects the text and icon of each message box shown while it exists. The accepted path
    // expects none and the refused path exactly one.
    MessageBoxCloser boxes;
    QSignalSpy done(m_rig->link.get(), &Loglink::WriteParamCompleted);
    m_rig->child<QPushButton>("btnWrite")->click();
    if (accepted) {
        QVERIFY(done.wait(10000));
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(int(m_rig->settings().startMode), 2);
        QCOMPARE(m_rig->settings().appointTime, naiveOf(appointment));
        QCOMPARE(int(m_rig->settings().deviceId), 77);
        QVERIFY(!m_rig->form->isEnabled()); // until the main window sees the completion
    } else {
        QCOMPARE(boxes.texts, QStringList{"The bespoke time must be greater than the current time."});
        QCOMPARE(boxes.icons.value(0), QMessageBox::Information);
        QVERIFY(m_rig->form->isEnabled());
        QCOMPARE(m_rig->form->focusWidget(), bespoke);
        // A short wait with no completion shows that the refusal stopped the write before anything
        // was sent, not merely that the write was slow.
        QVERIFY(!done.wait(300));
        QVERIFY(m_rig->sim->receivedFrames().isEmpty());
        QCOMPARE(int(m_rig->settings().deviceId), 9);
    }
}

// Start indexes are 0 Software, 1 Appointment and 2 Key, written as startMode 1, 2 and 3. The
// clock is expected to be set only when Update is checked or the start is an appointment.
void SetformExchange::clockSetWhenAskedOrByAnAppointment_data()
{
    QTest::addColumn<int>("startIndex");
    QTest::addColumn<bool>("updateChecked");
    QTest::addColumn<bool>("clockSet");
    QTest::newRow("Software, update") << 0 << true << true;
    QTest::newRow("Software, no update") << 0 << false << false;
    QTest::newRow("Key, no update") << 2 << false << false;
    // Choosing Appointment checks Update; unchecked afterwards, the appointment still sets the clock.
    QTest::newRow("Appointment, update unchecked") << 1 << false << true;
}

void SetformExchange::clockSetWhenAskedOrByAnAppointment()
{
    QFETCH(int, startIndex);
    QFETCH(bool, updateChecked);
    QFETCH(bool, clockSet);
    // Freezing the logger's clock at a fixed past instant lets an untouched clock compare equal to
    // it exactly. A clock set from the PC instead lands close to the current time.
    const qint64 frozen = SimWire::toNaive({2020, 6, 1, 12, 0, 0});
    QVERIFY(openWith([](LoggerSettings& s) { s.startMode = 3; }));
    m_rig->sim->state().freezeClock(frozen);
    QCOMPARE(combo("cbbStartMode")->currentIndex(), 2);

    auto* update = m_rig->child<QCheckBox>("cbUpdateTime");
    // Update is unchecked before the start mode changes, so the Appointment row can prove that
    // choosing it checks the box by itself.
    update->setChecked(false);
    combo("cbbStartMode")->setCurrentIndex(startIndex);
    if (startIndex == 1) {
        QVERIFY(update->isChecked());
        const qint64 lead = QDateTime::currentDateTime().secsTo(m_rig->child<QDateTimeEdit>("dateEditBespoke")->dateTime());
        // The default appointment lies 600 s ahead. The lower bound leaves 10 s for the time
        // passed between setting it and reading the clock here.
        QVERIFY2(lead > 590 && lead <= 600, qPrintable(QString::number(lead)));
    }
    update->setChecked(updateChecked);
    // Taken just before the write. The clock the logger ends up with must fall inside this window
    // with one second of slack on each side.
    const qint64 before = SimWire::naiveNow();
    QVERIFY(m_rig->write());
    const qint64 clock = m_rig->sim->state().now();
    QCOMPARE(int(m_rig->settings().startMode), startIndex + 1);
    if (clockSet)
        QVERIFY2(clock >= before - 1 && clock <= SimWire::naiveNow() + 1, qPrintable(QString::number(clock - before)));
    else
        QCOMPARE(clock, frozen);
}

// Models 0 to 3 are all tried. The assertions expect the humidity controls to be visible for
// models below 3 and hidden for model 3.
void SetformExchange::temperatureOnlyModelHidesHumidity_data()
{
    QTest::addColumn<int>("model");
    for (int model = 0; model <= 3; ++model)
        QTest::addRow("model %d", model) << model;
}

void SetformExchange::temperatureOnlyModelHidesHumidity()
{
    QFETCH(int, model);
    QVERIFY(openWith(
        [](LoggerSettings& s) {
            // 855 tenths shows as 85.5. alarmTime[3] = 125 s shows as 0:2:5 in the LH boxes, so
            // index 3 is the low-humidity alarm.
            s.highHum = 855;
            s.alarmMode[3] = 1;
            s.alarmTime[3] = 125;
        },
        quint8(model)));
    const char* humidity[] = {"lblHHMode", "cbbHHMode", "spHighH", "spHHTimeH", "spHHTimeM", "spHHTimeS", "lblHHTimeH",
                              "lblHHTimeM", "lblHHTimeS", "lblLHMode", "cbbLHMode", "spLowH", "spLHTimeH", "spLHTimeM",
                              "spLHTimeS", "lblLHTimeH", "lblLHTimeM", "lblLHTimeS", "lblHAdjust", "spHAdjust"};
    for (const char* name : humidity)
        QCOMPARE(m_rig->child<QWidget>(name)->isVisibleTo(m_rig->form), model < 3);
    QVERIFY(m_rig->child<QWidget>("spHighT")->isVisibleTo(m_rig->form));
    QVERIFY(m_rig->child<QWidget>("cbbRecordingMode")->isVisibleTo(m_rig->form));

    // Hidden or not, the humidity controls are filled and written.
    QCOMPARE(dspin("spHighH")->value(), 85.5);
    QCOMPARE_HMS(hms("spLHTimeH", "spLHTimeM", "spLHTimeS"), (Hms{0, 2, 5}));
    dspin("spHighH")->setValue(60.0);
    QVERIFY(m_rig->write());
    QCOMPARE(int(m_rig->settings().highHum), 600);
    // The untouched hidden delay is written back as read, 125 s, while the edited hidden limit
    // goes out as 600 tenths.
    QCOMPARE(int(m_rig->settings().alarmTime[3]), 125);
}

// A logger read with recording set must leave Write disabled. The reread after stopping shows the
// link's record reporting 0, yet the open dialog keeps the button disabled.
void SetformExchange::recordingLoggerCannotBeWritten()
{
    m_rig.reset(new FormRig);
    QVERIFY(m_rig->start([](LoggerSettings& s) { s.recording = 1; }));
    QVERIFY(m_rig->open(true));
    auto* write = m_rig->child<QPushButton>("btnWrite");
    QVERIFY(!write->isEnabled());
    // A later read of a stopped logger does not change it.
    m_rig->sim->stopRecording();
    QVERIFY(m_rig->read());
    QCOMPARE(int(m_rig->link->getDeviceParam().recording), 0);
    m_rig->completeRead();
    QVERIFY(!write->isEnabled());

    // And a stopped logger's dialog can write.
    m_rig.reset(new FormRig);
    QVERIFY(m_rig->start());
    QVERIFY(m_rig->open(true));
    QVERIFY(m_rig->child<QPushButton>("btnWrite")->isEnabled());
}

// The list holds 24 zones, UTC-11 to UTC+12, the same bounds the zone-warning test skips outside.
// +14 therefore needs a 25th item carrying 14, and the write must send 14 back.
void SetformExchange::timeZoneOutsideTheListIsKept()
{
    QVERIFY(openWith([](LoggerSettings& s) { s.timeZone = 8; }));
    auto* utc = combo("cbbUTC");
    QCOMPARE(utc->currentText(), QStringLiteral("UTC+8"));

    // A zone no item carries is shown as it is and written back as it was.
    m_rig->sim->state().settings().timeZone = 14;
    QVERIFY(m_rig->read());
    m_rig->completeRead();
    QCOMPARE(utc->count(), 25);
    QCOMPARE(utc->currentData().toInt(), 14);
    QVERIFY2(utc->currentText().contains(QLatin1String("+14")), qPrintable(utc->currentText()));
    QVERIFY(m_rig->write());
    QCOMPARE(int(m_rig->settings().timeZone), 14);

    // Unless the user picks a zone.
    utc->setCurrentIndex(utc->findData(-3));
    QVERIFY(m_rig->write());
    QCOMPARE(int(m_rig->settings().timeZone), -3);

    // A zone of the list read later: the kept item goes.
    m_rig->sim->state().settings().timeZone = -12;
    QVERIFY(m_rig->read());
    m_rig->completeRead();
    QCOMPARE(utc->count(), 25);
    QCOMPARE(utc->currentData().toInt(), -12);
    m_rig->sim->state().settings().timeZone = 0;
    QVERIFY(m_rig->read());
    m_rig->completeRead();
    QCOMPARE(utc->count(), 24);
    QCOMPARE(utc->currentText(), QStringLiteral("UTC+0"));
}

// Language 7, recording mode 5 and alarm mode 0 have no item, so each combo shows no selection
// (index -1). The write must then send the codes as read instead of a default.
void SetformExchange::codesWithoutAnItemAreKept()
{
    QVERIFY(openWith([](LoggerSettings& s) {
        s.language = 7;
        s.recordingMode = 5;
        s.alarmMode[1] = 0;
    }));
    QCOMPARE(combo("cbbLanguage")->currentIndex(), -1);
    QCOMPARE(combo("cbbRecordingMode")->currentIndex(), -1);
    // alarmMode[1] belongs to the LT alarm. Since modes 1 and 2 map to indexes 0 and 1, mode 0 has
    // no item.
    QCOMPARE(combo("cbbLTMode")->currentIndex(), -1);
    QVERIFY(m_rig->write());
    QCOMPARE(int(m_rig->settings().language), 7);
    QCOMPARE(int(m_rig->settings().recordingMode), 5);
    QCOMPARE(int(m_rig->settings().alarmMode[1]), 0);
}

void SetformExchange::descriptionLimitedToWhatTheLoggerKeeps()
{
    QVERIFY(openWith({}));
    auto* desc = m_rig->child<QLineEdit>("edtDeviceDesc");
    desc->clear();
    // 30 characters of two GBK bytes each: the logger keeps 50 bytes, so 25 are taken.
    for (int i = 0; i < 30; ++i)
        desc->insert(QString(QChar(0x51B7))); // typed one by one
    // Two-byte characters stop at 25, that is 50 bytes, even though 30 were inserted one at a
    // time.
    QCOMPARE(desc->text(), QString(25, QChar(0x51B7)));
    desc->clear();
    QTest::keyClicks(desc, QString(40, QLatin1Char('a')));
    // Single-byte letters stop at 32, not 50, so the limit is not a byte count alone.
    QCOMPARE(desc->text().size(), 32);
    // Characters the logger cannot store are refused, as the command line refuses them.
    desc->setCursorPosition(0);
    // Inserting at the front of a full field would push the text over its limit if accepted. The
    // text staying at exactly 32 letters shows both insertions were refused.
    desc->insert(QString::fromUtf8("\xF0\x9F\x98\x80")); // an emoji
    desc->insert(QString(QChar(0x0E01)));                  // Thai
    QCOMPARE(desc->text(), QString(32, QLatin1Char('a')));
    QVERIFY(m_rig->write());
    QCOMPARE(m_rig->settings().description, QByteArray(32, 'a'));
}

// Only a low limit strictly above the high one is refused: 20.1 against 20.0 is refused, and equal
// values are written. The humidity row shows the same check applies to the humidity pair.
void SetformExchange::lowLimitAboveHighIsRefused_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<double>("lowValue");
    QTest::addColumn<double>("highValue");
    QTest::addColumn<bool>("refused");
    QTest::newRow("temperature above") << "spLowT" << "spHighT" << 20.1 << 20.0 << true;
    QTest::newRow("temperature equal") << "spLowT" << "spHighT" << 20.0 << 20.0 << false;
    QTest::newRow("humidity above") << "spLowH" << "spHighH" << 60.0 << 40.0 << true;
}

void SetformExchange::lowLimitAboveHighIsRefused()
{
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(double, lowValue);
    QFETCH(double, highValue);
    QFETCH(bool, refused);
    QVERIFY(openWith([](LoggerSettings& s) {
        s.highTemp = 3000;
        s.lowTemp = 0;
        s.highHum = 900;
        s.lowHum = 100;
    }));
    // Unchecked, so no question about setting the clock can add a message box to the count below.
    m_rig->child<QCheckBox>("cbUpdateTime")->setChecked(false);
    dspin(qPrintable(low))->setValue(lowValue);
    dspin(qPrintable(high))->setValue(highValue);
    m_rig->sim->clearReceivedFrames();
    MessageBoxCloser boxes;
    QSignalSpy done(m_rig->link.get(), &Loglink::WriteParamCompleted);
    m_rig->child<QPushButton>("btnWrite")->click();
    if (refused) {
        // Polls while processing events until exactly one box has been recorded, or the timeout
        // ends.
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(QLatin1String("above the high one")), qPrintable(boxes.texts.first()));
        // The wait gives any write that slipped through time to reach the simulator before the
        // empty frame list is checked.
        QTest::qWait(200);
        QVERIFY(m_rig->sim->receivedFrames().isEmpty());
        QVERIFY(m_rig->form->isEnabled());
        QCOMPARE(int(m_rig->settings().highTemp), 3000);
    } else {
        QVERIFY(done.wait(10000));
        QVERIFY(boxes.texts.isEmpty());
    }
}

// zoneShift moves the chosen zone away from this PC's offset. The rows expect a question only when
// the clock is to be set and the zones differ. Cancel sends nothing, while Ok writes the chosen
// zone anyway.
void SetformExchange::clockFromThePcInAnotherZoneIsToldFirst_data()
{
    QTest::addColumn<int>("zoneShift"); // the logger's zone minus this PC's offset, hours
    QTest::addColumn<bool>("setClock");
    QTest::addColumn<bool>("writeAnyway");
    QTest::addColumn<bool>("told");
    QTest::addColumn<bool>("written");
    QTest::newRow("same zone") << 0 << true << false << false << true;
    QTest::newRow("another zone, clock not set") << 3 << false << false << false << true;
    QTest::newRow("another zone, cancelled") << 3 << true << false << true << false;
    QTest::newRow("another zone, written anyway") << -2 << true << true << true << true;
}

void SetformExchange::clockFromThePcInAnotherZoneIsToldFirst()
{
    QFETCH(int, zoneShift);
    QFETCH(bool, setClock);
    QFETCH(bool, writeAnyway);
    QFETCH(bool, told);
    QFETCH(bool, written);
    // Seconds east of UTC for local time. Under the TZ set at start this is 0, so a shift of 3
    // selects UTC+3 and -2 selects UTC-2.
    const int pcOffset = QDateTime::currentDateTime().offsetFromUtc();
    if (pcOffset % 3600 != 0)
        QSKIP("this PC's zone is not whole hours");
    const int zone = pcOffset / 3600 + zoneShift;
    if (zone < -11 || zone > 12)
        QSKIP("no such zone in the list");
    QVERIFY(openWith({}));
    combo("cbbUTC")->setCurrentIndex(combo("cbbUTC")->findData(zone));
    m_rig->child<QCheckBox>("cbUpdateTime")->setChecked(setClock);
    QStringList texts;
    // The question is modal and blocks inside the click. A repeating 20 ms timer, firing within
    // the box's own event loop, finds the active box, records its text and presses the row's
    // answer.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        texts << box->text();
        box->button(writeAnyway ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    answer.start(20);
    m_rig->sim->clearReceivedFrames();
    QSignalSpy done(m_rig->link.get(), &Loglink::WriteParamCompleted);
    m_rig->child<QPushButton>("btnWrite")->click();
    // The wait is short when no write is expected. Returning false within it counts as "not
    // written".
    QCOMPARE(done.wait(written ? 10000 : 300), written);
    QCOMPARE(texts.size(), told ? 1 : 0);
    if (told)
        QVERIFY2(texts.first().contains(QStringLiteral("UTC%1").arg(zone >= 0 ? QStringLiteral("+%1").arg(zone)
                                                                               : QString::number(zone))),
                 qPrintable(texts.first()));
    if (written)
        QCOMPARE(int(m_rig->settings().timeZone), zone);
    else
        QVERIFY(m_rig->sim->receivedFrames().isEmpty());
    // A cancelled write must leave the form usable. A completed one may leave it disabled, waiting
    // for the main window.
    QVERIFY(m_rig->form->isEnabled() || written);
}

// Every value differs from a default, so each field's read and write path is exercised. Examples:
// 2575 tenths shows as 25.8, rounded to one decimal. tempAdjust -20 shows as -2.0. The LT delay of
// 900 s shows as 0:15:0. stopMode 1 shows as an unchecked box.
void SetformExchange::fullReadEditWriteRoundTrip()
{
    QVERIFY(openWith([](LoggerSettings& s) {
        s.unit = 0;
        s.highTemp = 2575;
        s.lowTemp = -1830;
        s.highHum = 855;
        s.lowHum = 105;
        s.intervalUnits = 72; // 6 minutes
        s.startDelay = 15;
        s.recordingMode = 1;
        s.deviceId = 42;
        s.timeZone = -5;
        s.stopMode = 1;
        s.startMode = 1;
        s.alarmMode[0] = 2;
        s.alarmMode[1] = 1;
        s.alarmTime[1] = 900;
        s.tempAdjust = -20;
        s.humAdjust = 30;
        s.language = 1;
        s.description = TextCodec::toGbk(QString::fromUtf8("冷库 2号"));
    }));
    // What the logger sent.
    QCOMPARE(m_rig->child<QLineEdit>("edtModel")->text(), Loglink::modelToStr(1));
    QCOMPARE(m_rig->child<QLineEdit>("edtSN")->text(), QStringLiteral("0123456789"));
    QCOMPARE(m_rig->child<QLineEdit>("edtDeviceDesc")->text(), QString::fromUtf8("冷库 2号"));
    QCOMPARE(combo("cbbLanguage")->currentIndex(), 1);
    QCOMPARE(spin("spinDeviceID")->value(), 42);
    QCOMPARE(combo("cbbUTC")->currentText(), QStringLiteral("UTC-5"));
    QCOMPARE(dspin("spHighT")->value(), 25.8); // one decimal shown
    QCOMPARE(dspin("spLowT")->value(), -18.3);
    QCOMPARE(dspin("spHighH")->value(), 85.5);
    QCOMPARE(dspin("spLowH")->value(), 10.5);
    QCOMPARE_HMS(hms("spIntvH", "spIntvM", "spIntvS2"), (Hms{0, 6, 0}));
    QCOMPARE_HMS(hms("spHTTimeH", "spHTTimeM", "spHTTimeS"), (Hms{0, 6, 0})); // Accumulate, 300 s < interval
    QCOMPARE_HMS(hms("spLTTimeH", "spLTTimeM", "spLTTimeS"), (Hms{0, 15, 0}));
    QCOMPARE(spin("spDelayM")->value(), 15);
    QCOMPARE(combo("cbbRecordingMode")->currentIndex(), 1);
    QVERIFY(!m_rig->child<QCheckBox>("cbStopMode")->isChecked());
    QCOMPARE(combo("cbbStartMode")->currentIndex(), 0);
    QCOMPARE(dspin("spTAdjust")->value(), -2.0);
    QCOMPARE(dspin("spHAdjust")->value(), 3.0);

    // The user edits.
    combo("cbbLanguage")->setCurrentIndex(0);
    spin("spinDeviceID")->setValue(200);
    combo("cbbUTC")->setCurrentIndex(combo("cbbUTC")->findData(9));
    m_rig->child<QLineEdit>("edtDeviceDesc")->setText(QString::fromUtf8("库房 B"));
    // The edits cover each conversion on the way out. -5.5 becomes -550 tenths and 0.1 becomes 1.
    // 2:30:15 becomes 9015 s and 1:2:3 becomes 3723. 9:59:59 becomes 35999, just under the 10 h
    // cap. Checking cbStopMode writes stopMode 0, and start index 2 writes startMode 3.
    dspin("spHighT")->setValue(-5.5);
    dspin("spLowT")->setValue(-29.9);
    dspin("spHighH")->setValue(99.0);
    dspin("spLowH")->setValue(0.1);
    setHms("spIntvH", "spIntvM", "spIntvS2", {2, 30, 15});
    combo("cbbHTMode")->setCurrentIndex(0);
    setHms("spHTTimeH", "spHTTimeM", "spHTTimeS", {1, 2, 3});
    combo("cbbLHMode")->setCurrentIndex(1);
    setHms("spLHTimeH", "spLHTimeM", "spLHTimeS", {9, 59, 59});
    spin("spDelayM")->setValue(240);
    combo("cbbRecordingMode")->setCurrentIndex(0);
    m_rig->child<QCheckBox>("cbStopMode")->setChecked(true);
    combo("cbbStartMode")->setCurrentIndex(2);
    m_rig->child<QCheckBox>("cbUpdateTime")->setChecked(false);
    dspin("spTAdjust")->setValue(5.0);
    dspin("spHAdjust")->setValue(-6.0);
    m_rig->sim->clearReceivedFrames();
    MessageBoxCloser boxes;
    QVERIFY(m_rig->write());
    QVERIFY(boxes.texts.isEmpty());

    // What the logger took from the bytes.
    const LoggerSettings& s = m_rig->settings();
    QCOMPARE(int(s.language), 0);
    QCOMPARE(int(s.unit), 0);
    QCOMPARE(int(s.deviceId), 200);
    QCOMPARE(int(s.timeZone), 9);
    QCOMPARE(TextCodec::fromGbk(s.description), QString::fromUtf8("库房 B"));
    QCOMPARE(s.serialNumber, QByteArray("0123456789"));
    QCOMPARE(int(s.highTemp), -550);
    QCOMPARE(int(s.lowTemp), -2990);
    QCOMPARE(int(s.highHum), 990);
    QCOMPARE(int(s.lowHum), 1);
    QCOMPARE(s.intervalSeconds(), 2 * 3600 + 30 * 60 + 15);
    QCOMPARE(int(s.startDelay), 240);
    QCOMPARE(int(s.recording), 0);
    QCOMPARE(int(s.recordingMode), 0);
    QCOMPARE(int(s.writeFlag), 1);
    QCOMPARE(int(s.stopMode), 0);
    QCOMPARE(int(s.startMode), 3);
    // HT index 0 goes out as mode 1, and LH index 1 as mode 2, keeping the index-plus-one mapping.
    QCOMPARE(int(s.alarmMode[0]), 1);
    QCOMPARE(int(s.alarmMode[1]), 1);
    QCOMPARE(int(s.alarmMode[2]), 2);
    QCOMPARE(int(s.alarmMode[3]), 2);
    QCOMPARE(int(s.alarmTime[0]), 3723);
    QCOMPARE(int(s.alarmTime[1]), 900);
    QCOMPARE(int(s.alarmTime[3]), 35999);
    QCOMPARE(int(s.tempAdjust), 50);
    QCOMPARE(int(s.humAdjust), -60);
    // The device-parameter write carried "do not set the clock" (0x55 after the device time).
    const QList<QByteArray> frames = m_rig->sim->receivedFrames();
    QVERIFY(!frames.isEmpty());
    QCOMPARE(frames.first().mid(3, 2), QByteArray("\x01\x01", 2));
    QCOMPARE(quint8(frames.first().at(3 + 26)), quint8(0x55));

    // The dialog waits for the main window, which reads again and shows what the logger holds.
    QVERIFY(m_rig->read());
    m_rig->completeRead();
    QCOMPARE(spin("spinDeviceID")->value(), 200);
    QCOMPARE_HMS(hms("spIntvH", "spIntvM", "spIntvS2"), (Hms{2, 30, 15}));
    QCOMPARE_HMS(hms("spLHTimeH", "spLHTimeM", "spLHTimeS"), (Hms{9, 59, 59}));
    QCOMPARE(combo("cbbStartMode")->currentIndex(), 2);
    QVERIFY(m_rig->child<QCheckBox>("cbStopMode")->isChecked());
}

void SetformExchange::failedWriteClaimsNothing()
{
    QVERIFY(openWith({}));
    // The logger takes the language write but its answer is lost every time.
    FaultRule lost;
    // Matches frames with id 0x03 and drops every reply to them.
    lost.id = 0x03;
    lost.kind = FaultRule::NoReply;
    m_rig->sim->faults().add(lost);
    MessageBoxCloser boxes;
    QSignalSpy done(m_rig->link.get(), &Loglink::WriteParamCompleted);
    m_rig->child<QPushButton>("btnWrite")->click();
    // The dialog disables itself as soon as the write starts.
    QVERIFY(!m_rig->form->isEnabled());
    QVERIFY(done.wait(15000));
    // The link still reports WriteParamCompleted, and the failure is seen only through
    // lastSequenceOk.
    QVERIFY(!m_rig->link->lastSequenceOk());
    // The verdict is the main window's: the dialog shows nothing and waits to be enabled.
    QTest::qWait(100);
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(!m_rig->form->isEnabled());
}

void SetformExchange::readButtonDisablesUntilTheMainWindowEnables()
{
    // The dialog shows 3 while the simulated logger now holds 4. The displayed value therefore
    // tells whether the dialog refreshed itself.
    QVERIFY(openWith([](LoggerSettings& s) { s.deviceId = 3; }));
    m_rig->sim->state().settings().deviceId = 4;
    QSignalSpy done(m_rig->link.get(), &Loglink::ReadParamCompleted);
    m_rig->child<QPushButton>("btnRead")->click();
    QVERIFY(!m_rig->form->isEnabled());
    QVERIFY(done.wait(10000));
    // Even after the link finishes reading, the dialog stays disabled and keeps the old 3. Only
    // completeRead enables it and shows 4.
    QVERIFY(!m_rig->form->isEnabled());
    QCOMPARE(spin("spinDeviceID")->value(), 3);
    m_rig->completeRead();
    QVERIFY(m_rig->form->isEnabled());
    QCOMPARE(spin("spinDeviceID")->value(), 4);
}

QTEST_MAIN(SetformExchange)
#include "tst_setformexchange.moc"
