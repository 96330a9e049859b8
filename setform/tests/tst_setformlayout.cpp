// The form: items, ranges, formats, initial states, accessible names and the keyboard order.

#include "formrig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QValidator>

// Each test slot gets its own FormRig: Qt Test calls init before every test function and cleanup
// after it, so no form state carries from one test into the next.
class SetformLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timeZoneListHasTheTwentyFourWholeHours();
    void dateTimesShowWithoutLeadingZeros();
    void initialStatesAndRanges();
    void comboItemsInOrder();
    void everyPlainLabelWraps();
    void everyControlHasItsOwnAccessibleName();
    void tabVisitsTheChainInOrder();

private:
    std::unique_ptr<FormRig> m_rig;
};

void SetformLayout::init()
{
    // start has to succeed before open is tried, because a failing QVERIFY returns from init, and
    // the test function is then skipped.
    m_rig.reset(new FormRig);
    QVERIFY(m_rig->start());
    QVERIFY(m_rig->open());
}

void SetformLayout::cleanup()
{
    m_rig.reset();
}

// The items run from +12 down to -11, so item i holds 12 - i. For example, i = 0 gives 12 and
// "UTC+12", i = 12 gives 0 and "UTC+0" (zero takes the explicit plus), and i = 23 gives -11, whose
// own minus sign makes "UTC-11".
void SetformLayout::timeZoneListHasTheTwentyFourWholeHours()
{
    auto* utc = m_rig->child<QComboBox>("cbbUTC");
    QCOMPARE(utc->count(), 24);
    for (int i = 0; i < 24; ++i) {
        const int hours = 12 - i;
        QCOMPARE(utc->itemData(i).toInt(), hours);
        QCOMPARE(utc->itemText(i), hours >= 0 ? QStringLiteral("UTC+%1").arg(hours) : QStringLiteral("UTC%1").arg(hours));
    }
    QCOMPARE(utc->itemText(12), QStringLiteral("UTC+0"));
    QCOMPARE(utc->itemText(23), QStringLiteral("UTC-11"));
}

void SetformLayout::dateTimesShowWithoutLeadingZeros()
{
    // 2024-03-05 09:07:03 has a one-digit month, day and hour, so the expected "2024/3/5 9:07:03"
    // shows that those three drop their zero while minutes and seconds keep two digits.
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 3));
    // The device's clock as read.
    m_rig->link->getDeviceParam().deviceTime = t;
    // The deviceTime set on the link is expected in dateEdtDevice only after completeRead; the
    // other two edits are set directly.
    m_rig->completeRead();
    QCOMPARE(m_rig->child<QDateTimeEdit>("dateEdtDevice")->text(), QStringLiteral("2024/3/5 9:07:03"));
    for (const char* name : {"dateEdtPC", "dateEditBespoke"}) {
        auto* edit = m_rig->child<QDateTimeEdit>(name);
        edit->setDateTime(t);
        QCOMPARE(edit->text(), QStringLiteral("2024/3/5 9:07:03"));
    }
}

void SetformLayout::initialStatesAndRanges()
{
    // A separate Setform is built on the rig's link, so the states checked are the ones the
    // constructor leaves.
    Setform form(m_rig->link.get());
    QCOMPARE(form.objectName(), QStringLiteral("Setform"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Parameters"));
    auto child = [&form](const char* name) { return form.findChild<QWidget*>(QString::fromLatin1(name)); };

    // The PC clock shows now from the start, not the edit's default date until the first tick.
    const qint64 pcLag = qobject_cast<QDateTimeEdit*>(child("dateEdtPC"))->dateTime().secsTo(QDateTime::currentDateTime());
    // A lag of 0 or 1 second allows for a second boundary that falls between construction and this
    // check.
    QVERIFY2(pcLag >= 0 && pcLag <= 1, qPrintable(QString::number(pcLag)));

    QVERIFY(qobject_cast<QLineEdit*>(child("edtModel"))->isReadOnly());
    QVERIFY(!child("dateEditBespoke")->isEnabled());
    QVERIFY(qobject_cast<QCheckBox*>(child("cbUpdateTime"))->isChecked());
    QCOMPARE(qobject_cast<QLineEdit*>(child("edtDeviceDesc"))->maxLength(), 32);

    // The serial number is shown only, and takes digits only.
    auto* sn = qobject_cast<QLineEdit*>(child("edtSN"));
    QVERIFY(!sn->isEnabled());
    QCOMPARE(sn->maxLength(), 16);
    QVERIFY(sn->validator());
    QString text = QStringLiteral("12a");
    int pos = 0;
    // The letter makes "12a" Invalid, while "0042" is Acceptable, so leading zeros are allowed.
    QCOMPARE(sn->validator()->validate(text, pos), QValidator::Invalid);
    text = QStringLiteral("0042");
    QCOMPARE(sn->validator()->validate(text, pos), QValidator::Acceptable);

    // No arrows, but typed values from 0 to 255.
    auto* id = qobject_cast<QSpinBox*>(child("spinDeviceID"));
    QCOMPARE(id->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // The spin box is cleared before each typing, or the new digits would join the old text; "256"
    // is over the maximum and must not become the value.
    id->clear();
    QTest::keyClicks(id, QStringLiteral("255"));
    QCOMPARE(id->value(), 255);
    id->clear();
    QTest::keyClicks(id, QStringLiteral("256"));
    QVERIFY(id->value() != 256);

    struct Range { const char* name; double low, high; };
    const Range ranges[] = {
        {"spHighT", -30, 70}, {"spLowT", -30, 70}, {"spHighH", 0, 99}, {"spLowH", 0, 99},
        {"spTAdjust", -6, 6}, {"spHAdjust", -6, 6},
        {"spHTTimeH", 0, 24}, {"spLTTimeH", 0, 24}, {"spHHTimeH", 0, 24}, {"spLHTimeH", 0, 24}, {"spIntvH", 0, 24},
        {"spHTTimeM", 0, 60}, {"spHTTimeS", 0, 60}, {"spLHTimeS", 0, 60}, {"spIntvM", 0, 60}, {"spIntvS2", 0, 60},
        {"spDelayM", 0, 240}, {"spinDeviceID", 0, 255},
    };
    // Double spin boxes must also have one decimal and right alignment; any other entry must be a
    // QSpinBox, and QVERIFY2 names the entry that is not, with bounds compared after int
    // conversion.
    for (const Range& r : ranges) {
        QWidget* w = child(r.name);
        if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
            QCOMPARE(d->minimum(), r.low);
            QCOMPARE(d->maximum(), r.high);
            QCOMPARE(d->decimals(), 1);
            QVERIFY(d->alignment() & Qt::AlignRight);
        } else {
            auto* s = qobject_cast<QSpinBox*>(w);
            QVERIFY2(s, r.name);
            QCOMPARE(s->minimum(), int(r.low));
            QCOMPARE(s->maximum(), int(r.high));
        }
    }
    QCOMPARE(qobject_cast<QDoubleSpinBox*>(child("spHighH"))->suffix(), QStringLiteral("%"));

    for (const char* name : {"btnWrite", "btnRead", "btnClose"})
        QVERIFY(!qobject_cast<QPushButton*>(child(name))->autoDefault());
}

void SetformLayout::comboItemsInOrder()
{
    // The texts are gathered in index order, so each QCOMPARE checks both the items and their
    // order.
    auto items = [this](const char* name) {
        QStringList out;
        auto* box = m_rig->child<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    QCOMPARE(items("cbbUnit"), (QStringList{QStringLiteral("\u2103"), QStringLiteral("\u2109")}));
    QCOMPARE(items("cbbLanguage"), (QStringList{"English", "Chinese"}));
    QCOMPARE(items("cbbRecordingMode"), (QStringList{"Normal", "Circulatory"}));
    QCOMPARE(items("cbbStartMode"), (QStringList{"Software", "Appointment", "Key"}));
    for (const char* name : {"cbbHTMode", "cbbLTMode", "cbbHHMode", "cbbLHMode"})
        QCOMPARE(items(name), (QStringList{"Single", "Accumulate"}));
}

void SetformLayout::everyPlainLabelWraps()
{
    const QList<QLabel*> labels = m_rig->form->findChildren<QLabel*>();
    // The count guard keeps the loop from passing with nothing to check if the labels are not
    // found.
    QVERIFY(labels.size() > 40);
    for (QLabel* label : labels)
        QVERIFY2(label->wordWrap(), qPrintable(label->objectName()));
}

void SetformLayout::everyControlHasItsOwnAccessibleName()
{
    QSet<QString> seen;
    int controls = 0;
    for (QWidget* w : m_rig->form->findChildren<QWidget*>()) {
        // A line edit counts only when it is not the inner editor of a spin box or combo box, so
        // each compound control is counted once.
        const bool control = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
                             || qobject_cast<QAbstractButton*>(w)
                             || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parent())
                                 && !qobject_cast<QComboBox*>(w->parent()));
        if (!control)
            continue;
        ++controls;
        const QString name = w->accessibleName();
        QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
    }
    // The total pins the set of controls: adding or removing one changes it, and the test then has
    // to be updated.
    QCOMPARE(controls, 45);
    QCOMPARE(m_rig->child<QDoubleSpinBox>("spHighT")->accessibleName(), QStringLiteral("High Temperature threshold"));
    QCOMPARE(m_rig->child<QSpinBox>("spIntvH")->accessibleName(), QStringLiteral("Interval hours"));
}

void SetformLayout::tabVisitsTheChainInOrder()
{
    // dateEditBespoke takes focus only while Appointment is chosen; edtSN never (disabled).
    m_rig->child<QComboBox>("cbbStartMode")->setCurrentIndex(1);
    m_rig->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->form));

    // The widget Tab moves to (Tab inside a date-time edit walks its sections, so follow the
    // focus chain as the dialog does).
    auto next = [this](QWidget* w) {
        // A widget is skipped if it takes no Tab focus, is hidden within the form, is disabled, or
        // hands focus to a proxy.
        do {
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(m_rig->form) || !w->isEnabled()
                 || w->focusProxy());
        return w;
    };
    const QStringList chain = {"edtModel", "cbbUnit", "spinDeviceID", "edtDeviceDesc", "dateEdtPC", "dateEdtDevice",
                               "cbUpdateTime", "cbbLTMode", "spLowT", "cbbLHMode", "spLowH", "spTAdjust",
                               "spHAdjust", "spDelayM", "cbbStartMode", "dateEditBespoke", "cbStopMode", "btnSaveProfile", "btnLoadProfile", "btnWrite",
                               "btnRead", "btnClose"};
    // Each consecutive pair is checked, so the 22 names give 21 steps; there is no step from
    // btnClose back to the start.
    for (int i = 0; i + 1 < chain.size(); ++i)
        QCOMPARE(next(m_rig->child<QWidget>(qPrintable(chain.at(i))))->objectName(), chain.at(i + 1));
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(SetformLayout)
#include "tst_setformlayout.moc"
