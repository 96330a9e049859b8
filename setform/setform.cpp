#include "setform.h"

#include "setform_log.h"
#include "ui_setform.h"

#include <loglink.h>
#include <profile.h>

#include <QCloseEvent>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int kClockMs = 500;
constexpr int kAppointmentLeadSecs = 600;
constexpr unsigned int kIntervalStep = 5;
constexpr unsigned int kIntervalMin = 10;
constexpr unsigned int kIntervalMax = 86400; // 24 hours
constexpr unsigned int kAlarmDelayMax = 36000; // 10 hours
constexpr quint8 kStartSoftware = 1;
constexpr quint8 kStartAppointment = 2;
constexpr quint8 kAlarmAccumulate = 2;
constexpr int kStartAppointmentIndex = 1;

bool isFahrenheit(int unit)
{
    return unit != 0;
}

double toFahrenheit(double c)
{
    return c * 1.8 + 32;
}

double toCelsius(double f)
{
    return (f - 32) / 1.8;
}

// A value of a one-decimal spin box in tenths, free of binary noise.
int tenths(double value)
{
    return qRound(value * 10);
}

// Only what the logger can keep: characters of its encoding, up to its byte limit. Typing beyond
// is refused rather than the end of the text lost on writing.
class DescriptionValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        int bytes = 0;
        return Loglink::canStoreDescription(input, &bytes) && bytes <= Loglink::kDescriptionBytes ? Acceptable
                                                                                                   : Invalid;
    }
};

// An offset from UTC as the zone list writes it: "UTC+8", "UTC-3", "UTC+5:30".
QString utcOffsetText(int seconds)
{
    const int minutes = std::abs(seconds) / 60;
    QString text = QStringLiteral("UTC%1%2").arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(minutes / 60);
    if (minutes % 60)
        text += QStringLiteral(":%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

Setform::Setform(Loglink* loglink, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(new Ui::Setform)
{
    ui->setupUi(this);

    m_loglink = loglink;
    m_param = m_loglink->getDeviceParam();

    m_clockTimer = startTimer(kClockMs, Qt::CoarseTimer);
    // Right from the start, not after the first tick: a write or an appointment check made
    // before it would take the edit's default date as the PC time.
    ui->dateEdtPC->setDateTime(QDateTime::currentDateTime());

    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);

    ui->edtSN->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), this));
    ui->edtDeviceDesc->setValidator(new DescriptionValidator(this));

    // A fresh read starts as soon as the dialog exists; its completion fills the form.
    m_loglink->readParam();

    // While the logger records, its settings cannot be written. Decided once, here.
    ui->btnWrite->setEnabled(m_param.recording == 0);

    // Model 3 measures temperature only. Also decided once, here.
    const bool humidity = unsigned(m_param.model) < 3;
    const QList<QWidget*> humidityControls = {
        ui->lblHHMode, ui->cbbHHMode, ui->spHighH, ui->spHHTimeH, ui->spHHTimeM, ui->spHHTimeS, ui->lblHHTimeH,
        ui->lblHHTimeM, ui->lblHHTimeS, ui->lblLHMode, ui->cbbLHMode, ui->spLowH, ui->spLHTimeH, ui->spLHTimeM,
        ui->spLHTimeS, ui->lblLHTimeH, ui->lblLHTimeM, ui->lblLHTimeS, ui->lblHAdjust, ui->spHAdjust,
    };
    for (QWidget* w : humidityControls)
        w->setVisible(humidity);

    ui->edtSN->setEnabled(false);
    ui->label_13->setVisible(true);
    ui->cbbRecordingMode->setVisible(true);

    setWordWrap(this);
    fitTexts();

    for (int h = 12; h >= 0; --h)
        ui->cbbUTC->addItem(tr("UTC+%1").arg(h), h);
    for (int h = -1; h >= -11; --h)
        ui->cbbUTC->addItem(tr("UTC%1").arg(h), h); // h carries its minus sign
    m_standardZones = ui->cbbUTC->count();

    ui->spDelayM->setRange(0, 240);

    for (QSpinBox* box : {ui->spIntvH, ui->spIntvM, ui->spIntvS2})
        connect(box, &QSpinBox::editingFinished, this, &Setform::on_spIntvS_editingFinished);
    for (QSpinBox* box : {ui->spHTTimeH, ui->spHTTimeM, ui->spHTTimeS})
        connect(box, &QSpinBox::editingFinished, this, &Setform::on_spHTTime_editingFinished);
    for (QSpinBox* box : {ui->spLTTimeH, ui->spLTTimeM, ui->spLTTimeS})
        connect(box, &QSpinBox::editingFinished, this, &Setform::on_spLTTime_editingFinished);
    for (QSpinBox* box : {ui->spHHTimeH, ui->spHHTimeM, ui->spHHTimeS})
        connect(box, &QSpinBox::editingFinished, this, &Setform::on_spHHTime_editingFinished);
    for (QSpinBox* box : {ui->spLHTimeH, ui->spLHTimeM, ui->spLHTimeS})
        connect(box, &QSpinBox::editingFinished, this, &Setform::on_spLHTime_editingFinished);
}

Setform::~Setform() = default;

void Setform::fitTexts()
{
    ensurePolished();
    // A wrapping label sizes itself narrower than its text (at its minimum width, or at a quarter
    // of a long line), so short names ("Start with", "Temperature Adjusting") would break in two
    // where the dialog has room. Labels keep their text on one line; the dialog grows instead.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            continue;
        label->ensurePolished();
        const int text = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin()
                         + label->contentsMargins().left() + label->contentsMargins().right() + 2;
        label->setMinimumWidth(std::max(label->minimumWidth(), text));
    }
    // A date-time edit sizes itself for its earliest date (1752/9/14 0:00:00), which is narrower
    // than the dates it shows: make room for the widest.
    for (QDateTimeEdit* edit : findChildren<QDateTimeEdit*>()) {
        edit->ensurePolished();
        const QFontMetrics fm = edit->fontMetrics();
        const QString earliest = edit->locale().toString(edit->minimumDateTime(), edit->displayFormat());
        const QString widest = edit->locale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)),
                                                       edit->displayFormat());
        const int extra = fm.horizontalAdvance(widest) - fm.horizontalAdvance(earliest);
        if (extra > 0)
            edit->setMinimumWidth(std::max(edit->minimumWidth(), edit->sizeHint().width() + extra));
    }
}

void Setform::setTemperatureRanges(bool fahrenheit)
{
    if (fahrenheit) {
        ui->spLowT->setRange(-22.0, 158.0);
        ui->spHighT->setRange(-22.0, 158.0);
        // The adjustment is an offset: whole degrees Celsius, 1.8 degrees Fahrenheit a step.
        ui->spTAdjust->setRange(-10.8, 10.8);
        ui->spTAdjust->setSingleStep(1.8);
    } else {
        ui->spLowT->setRange(-30.0, 70.0);
        ui->spHighT->setRange(-30.0, 70.0);
        ui->spTAdjust->setRange(-6.0, 6.0);
        ui->spTAdjust->setSingleStep(1.0);
    }
    ui->spHAdjust->setRange(-6.0, 6.0);
}

void Setform::showTimeZone(int hours)
{
    const int found = ui->cbbUTC->findData(hours);
    if (found >= 0 && found < m_standardZones) {
        ui->cbbUTC->setCurrentIndex(found);
        // A zone of an earlier read that no standard item carried is gone now.
        while (ui->cbbUTC->count() > m_standardZones)
            ui->cbbUTC->removeItem(m_standardZones);
        return;
    }
    // None of the standard items carries the logger's zone. Keep it as an item of its own, so
    // that a write sends the logger's value back unless the user picks another zone.
    const QString text = tr("UTC%1 (unchanged)").arg(QString::asprintf("%+d", hours));
    if (ui->cbbUTC->count() == m_standardZones)
        ui->cbbUTC->addItem(text, hours);
    else {
        ui->cbbUTC->setItemText(m_standardZones, text);
        ui->cbbUTC->setItemData(m_standardZones, hours);
    }
    ui->cbbUTC->setCurrentIndex(m_standardZones);
    qCDebug(lcSetform) << "Setform::showTimeZone" << "zone outside the list kept:" << hours;
}

void Setform::showAlarmDelay(unsigned int alarmTime, quint8 mode, QSpinBox* h, QSpinBox* m, QSpinBox* s)
{
    unsigned int t = alarmTime;
    // In Accumulate mode the logger counts the delay in whole intervals: it is never shorter than one.
    if (mode == kAlarmAccumulate)
        t = std::max(t, unsigned(m_param.interval));
    split(t, h, m, s);
}

void Setform::displayParameters()
{
    m_param = m_loglink->getDeviceParam();
    showParameters();
}

void Setform::showParameters()
{
    qCDebug(lcSetform) << "Setform::displayParameters" << "model" << m_param.model << "unit" << m_param.unit;

    ui->cbbLanguage->setCurrentIndex(m_param.language);
    ui->edtModel->setText(Loglink::modelToStr(m_param.model));
    ui->cbbUnit->setCurrentIndex(m_param.unit);

    const bool f = isFahrenheit(m_param.unit);
    setTemperatureRanges(f);

    ui->spinDeviceID->setValue(m_param.deviceId);
    showTimeZone(m_param.timeZone);
    ui->edtDeviceDesc->setText(m_param.description);
    ui->edtSN->setText(m_param.serialNumber);

    ui->spHighT->setValue(f ? toFahrenheit(m_param.highTemp) : m_param.highTemp);
    ui->spLowT->setValue(f ? toFahrenheit(m_param.lowTemp) : m_param.lowTemp);
    ui->spHighH->setValue(m_param.highHum);
    ui->spLowH->setValue(m_param.lowHum);
    ui->cbbHTMode->setCurrentIndex(m_param.htAlarmMode - 1);
    ui->cbbLTMode->setCurrentIndex(m_param.ltAlarmMode - 1);
    ui->cbbHHMode->setCurrentIndex(m_param.hhAlarmMode - 1);
    ui->cbbLHMode->setCurrentIndex(m_param.lhAlarmMode - 1);

    m_param.interval = m_param.interval / int(kIntervalStep) * int(kIntervalStep);
    split(unsigned(std::max(m_param.interval, 0)), ui->spIntvH, ui->spIntvM, ui->spIntvS2);

    showAlarmDelay(m_param.htAlarmTime, m_param.htAlarmMode, ui->spHTTimeH, ui->spHTTimeM, ui->spHTTimeS);
    showAlarmDelay(m_param.ltAlarmTime, m_param.ltAlarmMode, ui->spLTTimeH, ui->spLTTimeM, ui->spLTTimeS);
    showAlarmDelay(m_param.hhAlarmTime, m_param.hhAlarmMode, ui->spHHTimeH, ui->spHHTimeM, ui->spHHTimeS);
    showAlarmDelay(m_param.lhAlarmTime, m_param.lhAlarmMode, ui->spLHTimeH, ui->spLHTimeM, ui->spLHTimeS);

    // An offset, not a temperature: no adjustment is 0.0 in either unit.
    ui->spTAdjust->setValue(f ? m_param.tempAdjust * 1.8 : m_param.tempAdjust);
    ui->spHAdjust->setValue(m_param.humAdjust);
    ui->spDelayM->setValue(m_param.startDelay);
    ui->cbbRecordingMode->setCurrentIndex(m_param.recordingMode);
    ui->dateEdtDevice->setDateTime(m_param.deviceTime);
    ui->cbUpdateTime->setChecked(m_param.updateTime);
    ui->cbStopMode->setChecked(m_param.stopMode != 1);
    int startIndex = 2;
    if (m_param.startMode == kStartSoftware)
        startIndex = 0;
    else if (m_param.startMode == kStartAppointment)
        startIndex = 1;
    ui->cbbStartMode->setCurrentIndex(startIndex);

    ui->dateEditBespoke->setDateTime(QDateTime::currentDateTime().addSecs(kAppointmentLeadSecs));

    parametersShown = true;
}

void Setform::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void Setform::timerEvent(QTimerEvent*)
{
    ui->dateEdtPC->setDateTime(QDateTime::currentDateTime());
}

void Setform::setWordWrap(QObject* parent)
{
    for (QObject* child : parent->children()) {
        // Plain labels only: subclasses keep their own wrapping.
        if (child->metaObject() == &QLabel::staticMetaObject)
            static_cast<QLabel*>(child)->setWordWrap(true);
        setWordWrap(child);
    }
}

void Setform::on_btnRead_clicked()
{
    setEnabled(false);
    m_loglink->readParam();
}

void Setform::on_btnWrite_clicked()
{
    setEnabled(false);
    doWriteParameters();
}

bool Setform::saveProfile(const QString& path, QString* error)
{
    const DeviceParam shown = m_param;
    doWriteParameters(false);
    const DeviceParam form = m_param;
    m_param = shown;
    return Profile::save(path, form, false, error);
}

bool Setform::loadProfile(const QString& path, QString* error)
{
    const Profile::ParseResult profile = Profile::read(path);
    const AssignmentResult parsed =
        profile.ok ? Profile::assignments(profile.arguments, {}, QDateTime::currentDateTime()) : AssignmentResult();
    if (!profile.ok || !parsed.ok) {
        if (error)
            *error = profile.ok ? parsed.error : profile.error;
        return false;
    }
    // The form as it stands, then the profile over it; the logger's clock stays as read.
    const DeviceParam shown = m_param;
    doWriteParameters(false);
    applyAssignments(parsed.assignments, m_param);
    m_param.deviceTime = shown.deviceTime;
    m_param.updateTime = shown.updateTime;
    m_param.serialNumber = shown.serialNumber;
    showParameters();
    return true;
}

void Setform::on_btnSaveProfile_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save profile"),
                                                      QDir(m_profileFolder).filePath(tr("profile.json")),
                                                      tr("Logger profiles (*.json)"));
    if (path.isEmpty())
        return;
    m_profileFolder = QFileInfo(path).absolutePath();
    QString error;
    if (!saveProfile(path, &error))
        QMessageBox::warning(this, QString(), tr("The profile could not be saved.") + QLatin1Char('\n') + error);
}

void Setform::on_btnLoadProfile_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Load profile"), m_profileFolder, tr("Logger profiles (*.json)"));
    if (path.isEmpty())
        return;
    m_profileFolder = QFileInfo(path).absolutePath();
    QString error;
    if (!loadProfile(path, &error))
        QMessageBox::warning(this, QString(),
                             tr("The profile could not be loaded; the form is unchanged.") + QLatin1Char('\n') + error);
}

void Setform::on_cbbStartMode_currentIndexChanged(int index)
{
    ui->dateEditBespoke->setEnabled(index == kStartAppointmentIndex);
    if (index == kStartAppointmentIndex) {
        ui->dateEditBespoke->setDateTime(QDateTime::currentDateTime().addSecs(kAppointmentLeadSecs));
        // The logger needs the right time to start on its appointment.
        ui->cbUpdateTime->setChecked(true);
    }
}

unsigned int Setform::joined(const QSpinBox* h, const QSpinBox* m, const QSpinBox* s)
{
    return timeToSecond(static_cast<unsigned char>(h->value()), static_cast<unsigned char>(m->value()),
                        static_cast<unsigned char>(s->value()));
}

void Setform::split(unsigned int t, QSpinBox* h, QSpinBox* m, QSpinBox* s)
{
    unsigned char hh, mm, ss;
    secondToTime(t, &hh, &mm, &ss);
    h->setValue(hh);
    m->setValue(mm);
    s->setValue(ss);
}

unsigned int Setform::foldInterval(unsigned int t)
{
    t = t / kIntervalStep * kIntervalStep;
    return std::min(std::max(t, kIntervalMin), kIntervalMax);
}

void Setform::on_spIntvS_editingFinished()
{
    split(foldInterval(joined(ui->spIntvH, ui->spIntvM, ui->spIntvS2)), ui->spIntvH, ui->spIntvM, ui->spIntvS2);
}

void Setform::foldAlarmDelay(QSpinBox* h, QSpinBox* m, QSpinBox* s)
{
    split(std::min(joined(h, m, s), kAlarmDelayMax), h, m, s);
}

void Setform::on_cbbUnit_currentIndexChanged(int index)
{
    if (!parametersShown)
        return;
    const double low = ui->spLowT->value();
    const double high = ui->spHighT->value();
    const double adjust = ui->spTAdjust->value();
    const bool f = isFahrenheit(index);
    setTemperatureRanges(f);
    ui->spLowT->setValue(f ? toFahrenheit(low) : toCelsius(low));
    ui->spHighT->setValue(f ? toFahrenheit(high) : toCelsius(high));
    ui->spTAdjust->setValue(f ? adjust * 1.8 : adjust / 1.8);
}

void Setform::on_spLTTime_editingFinished()
{
    foldAlarmDelay(ui->spLTTimeH, ui->spLTTimeM, ui->spLTTimeS);
}

void Setform::on_spHTTime_editingFinished()
{
    foldAlarmDelay(ui->spHTTimeH, ui->spHTTimeM, ui->spHTTimeS);
}

void Setform::on_spLHTime_editingFinished()
{
    foldAlarmDelay(ui->spLHTimeH, ui->spLHTimeM, ui->spLHTimeS);
}

void Setform::on_spHHTime_editingFinished()
{
    foldAlarmDelay(ui->spHHTimeH, ui->spHHTimeM, ui->spHHTimeS);
}

quint16 Setform::alarmDelay(const QSpinBox* h, const QSpinBox* m, const QSpinBox* s)
{
    // The logger holds 16 bits: a longer delay (an Accumulate delay raised to a long interval,
    // or boxes not folded yet) is sent as the longest it can hold rather than wrapped around.
    return quint16(std::min(joined(h, m, s), 0xFFFFu));
}

bool Setform::doWriteParameters(bool write)
{
    const bool appointment = ui->cbbStartMode->currentIndex() == kStartAppointmentIndex;
    if (write && appointment && ui->dateEditBespoke->dateTime() < ui->dateEdtPC->dateTime()) {
        qCDebug(lcSetform) << "Setform::doWriteParameters" << "appointment before now:"
                           << ui->dateEditBespoke->dateTime() << ui->dateEdtPC->dateTime();
        QMessageBox::information(this, QString(), tr("The bespoke time must be greater than the current time."),
                                 QMessageBox::Ok);
        setEnabled(true);
        ui->dateEditBespoke->setFocus();
        return false;
    }

    // A combo box showing nothing (the logger sent a code it has no item for) keeps the code.
    auto index = [](const QComboBox* box, int offset, quint8 keep) {
        return box->currentIndex() < 0 ? keep : quint8(box->currentIndex() + offset);
    };

    m_param.language = index(ui->cbbLanguage, 0, m_param.language);
    m_param.unit = index(ui->cbbUnit, 0, m_param.unit);
    m_param.description = ui->edtDeviceDesc->text();
    m_param.serialNumber = ui->edtSN->text();
    const bool f = isFahrenheit(m_param.unit);
    m_param.highTemp = f ? toCelsius(ui->spHighT->value()) : ui->spHighT->value();
    m_param.lowTemp = f ? toCelsius(ui->spLowT->value()) : ui->spLowT->value();
    m_param.highHum = ui->spHighH->value();
    m_param.lowHum = ui->spLowH->value();
    m_param.interval = int(foldInterval(joined(ui->spIntvH, ui->spIntvM, ui->spIntvS2)));
    m_param.startDelay = ui->spDelayM->value();
    m_param.recording = 0; // a parameter write leaves the logger stopped
    m_param.recordingMode = index(ui->cbbRecordingMode, 0, m_param.recordingMode);
    m_param.deviceId = quint8(ui->spinDeviceID->value());
    m_param.timeZone = qint8(ui->cbbUTC->currentData().toInt());
    m_param.writeFlag = 1;
    // An appointment needs the logger's clock right, so it sets the clock whatever the check box says.
    if (appointment || ui->cbUpdateTime->isChecked()) {
        m_param.deviceTime = ui->dateEdtPC->dateTime();
        m_param.updateTime = true;
    } else {
        m_param.updateTime = false;
    }
    m_param.stopMode = ui->cbStopMode->isChecked() ? 0 : 1;
    m_param.startMode = quint8(ui->cbbStartMode->currentIndex() + 1);
    if (m_param.startMode == kStartAppointment)
        m_param.appointTime = ui->dateEditBespoke->dateTime();
    m_param.htAlarmMode = index(ui->cbbHTMode, 1, m_param.htAlarmMode);
    m_param.ltAlarmMode = index(ui->cbbLTMode, 1, m_param.ltAlarmMode);
    m_param.hhAlarmMode = index(ui->cbbHHMode, 1, m_param.hhAlarmMode);
    m_param.lhAlarmMode = index(ui->cbbLHMode, 1, m_param.lhAlarmMode);
    m_param.htAlarmTime = alarmDelay(ui->spHTTimeH, ui->spHTTimeM, ui->spHTTimeS);
    m_param.ltAlarmTime = alarmDelay(ui->spLTTimeH, ui->spLTTimeM, ui->spLTTimeS);
    m_param.hhAlarmTime = alarmDelay(ui->spHHTimeH, ui->spHHTimeM, ui->spHHTimeS);
    m_param.lhAlarmTime = alarmDelay(ui->spLHTimeH, ui->spLHTimeM, ui->spLHTimeS);
    // Whole degrees, truncated toward zero. Worked in tenths so that a Fahrenheit offset shown
    // for a whole Celsius adjustment (1.8 for 1) gives that adjustment back exactly.
    const int adjust = tenths(ui->spTAdjust->value());
    m_param.tempAdjust = qint8(f ? adjust / 18 : adjust / 10);
    m_param.humAdjust = qint8(tenths(ui->spHAdjust->value()) / 10);
    m_param.writeFlag = 1;
    if (!write)
        return true;

    // Thresholds the wrong way round: the logger would take them and alarm on every sample. The
    // humidity pair of a logger without humidity is its own, out of the user's reach.
    const Loglink::ThresholdConflict conflict = Loglink::thresholdConflict(m_param);
    const bool humidityShown = ui->spLowH->isVisibleTo(this);
    if (conflict == Loglink::ThresholdConflict::Temperature
        || (conflict == Loglink::ThresholdConflict::Humidity && humidityShown)) {
        const bool temperature = conflict == Loglink::ThresholdConflict::Temperature;
        QDoubleSpinBox* low = temperature ? ui->spLowT : ui->spLowH;
        QDoubleSpinBox* high = temperature ? ui->spHighT : ui->spHighH;
        const QString text = temperature ? tr("The low temperature limit (%1) is above the high one (%2).")
                                         : tr("The low humidity limit (%1) is above the high one (%2).");
        QMessageBox::information(this, QString(), text.arg(low->text(), high->text()), QMessageBox::Ok);
        setEnabled(true);
        low->setFocus();
        return false;
    }

    // The logger keeps one offset from UTC and no daylight saving; its clock set from this PC's
    // clock in another zone would stamp every sample with the wrong instant.
    const bool setsClock = appointment || ui->cbUpdateTime->isChecked();
    const int zoneSeconds = ui->cbbUTC->currentData().toInt() * 3600;
    const int pcSeconds = ui->dateEdtPC->dateTime().offsetFromUtc();
    if (setsClock && zoneSeconds != pcSeconds) {
        QMessageBox box(QMessageBox::Warning, QString(),
                        tr("The logger's clock will be set to this PC's time, which is %1 now, but the logger's time "
                           "zone is set to %2. The times of its samples would then be off by the difference.\n\n"
                           "Choose the time zone %1 for the logger, or write anyway?")
                            .arg(utcOffsetText(pcSeconds), utcOffsetText(zoneSeconds)),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.button(QMessageBox::Ok)->setText(tr("Write anyway"));
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok) {
            setEnabled(true);
            ui->cbbUTC->setFocus();
            return false;
        }
    }

    if (!m_loglink->writeParam(m_param)) {
        qCWarning(lcSetform) << "Setform::doWriteParameters" << "the write could not be queued";
        QMessageBox::warning(this, QString(), tr("Failed to write parameters!"), QMessageBox::Ok);
        setEnabled(true);
        return false;
    }
    // Queued only: whether the logger took it is known when WriteParamCompleted arrives.
    qCDebug(lcSetform) << "Setform::doWriteParameters" << "write queued";
    return true;
}

void Setform::secondToTime(unsigned int s, unsigned char* hours, unsigned char* minutes, unsigned char* seconds)
{
    *hours = static_cast<unsigned char>(s / 3600);
    *minutes = static_cast<unsigned char>(s % 3600 / 60);
    *seconds = static_cast<unsigned char>(s % 60);
}

unsigned int Setform::timeToSecond(unsigned char hours, unsigned char minutes, unsigned char seconds)
{
    return hours * 3600u + minutes * 60u + seconds;
}
