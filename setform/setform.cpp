#include "setform.h"

#include "setform_log.h"
#include "ui_setform.h"

#include <loglink.h>

#include <QCloseEvent>
#include <QTimerEvent>

Setform::Setform(Loglink* loglink, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(new Ui::Setform)
    , m_loglink(loglink)
{
    ui->setupUi(this);
    m_param = m_loglink->getDeviceParam();
    m_clockTimer = startTimer(500, Qt::CoarseTimer);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    m_loglink->readParam();
    ui->btnWrite->setEnabled(m_param.recording == 0);
}

Setform::~Setform() = default;

void Setform::displayParameters()
{
    m_param = m_loglink->getDeviceParam();
    parametersShown = true;
}

void Setform::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void Setform::timerEvent(QTimerEvent*) {}

void Setform::setWordWrap(QObject*) {}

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

void Setform::on_cbbStartMode_currentIndexChanged(int) {}
void Setform::on_spIntvS_editingFinished() {}
void Setform::on_cbbUnit_currentIndexChanged(int) {}
void Setform::on_spLTTime_editingFinished() {}
void Setform::on_spHTTime_editingFinished() {}
void Setform::on_spLHTime_editingFinished() {}
void Setform::on_spHHTime_editingFinished() {}

bool Setform::doWriteParameters()
{
    return m_loglink->writeParam(m_param);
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
