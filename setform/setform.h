#pragma once

#include "setform_global.h"

#include <records.h>

#include <QDialog>

#include <memory>

class Loglink;
class QCloseEvent;
class QSpinBox;
class QTimerEvent;

namespace Ui {
class Setform;
}

// The modal dialog in which the user reads, edits, checks and writes a logger's settings. It
// works on its own copy of the logger's DeviceParam and talks to the logger only through
// Loglink; the window that opens it forwards ReadParamCompleted and WriteParamCompleted by
// enabling it (and calling displayParameters after a read).
class SETFORM_EXPORT Setform : public QDialog
{
    Q_OBJECT
public:
    Setform(Loglink* loglink, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Setform() override;

    // Copies the settings from the Loglink and shows them.
    void displayParameters();

    // Profiles: the form's settings saved to a profile file, or a profile's settings shown in the
    // form (fields the profile lacks keep the form's values; Write gives them to the logger).
    // False with an English sentence naming the fault.
    bool saveProfile(const QString& path, QString* error);
    bool loadProfile(const QString& path, QString* error);
    // The folder the profile file dialogs open in; the window keeps it in its options.
    void setProfileFolder(const QString& folder) { m_profileFolder = folder; }
    QString profileFolder() const { return m_profileFolder; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Turns word wrap on for every plain QLabel below parent.
    void setWordWrap(QObject* parent);

private slots:
    void on_btnRead_clicked();
    void on_btnWrite_clicked();
    void on_btnSaveProfile_clicked();
    void on_btnLoadProfile_clicked();
    void on_cbbStartMode_currentIndexChanged(int index);
    void on_spIntvS_editingFinished();
    void on_cbbUnit_currentIndexChanged(int index);
    void on_spLTTime_editingFinished();
    void on_spHTTime_editingFinished();
    void on_spLHTime_editingFinished();
    void on_spHHTime_editingFinished();

private:
    // Takes the form into m_param and, with write, hands it to the logger.
    bool doWriteParameters(bool write = true);
    void showParameters();
    static void secondToTime(unsigned int s, unsigned char* hours, unsigned char* minutes, unsigned char* seconds);
    static unsigned int timeToSecond(unsigned char hours, unsigned char minutes, unsigned char seconds);
    static unsigned int joined(const QSpinBox* h, const QSpinBox* m, const QSpinBox* s);
    static void split(unsigned int t, QSpinBox* h, QSpinBox* m, QSpinBox* s);
    static unsigned int foldInterval(unsigned int t);
    static void foldAlarmDelay(QSpinBox* h, QSpinBox* m, QSpinBox* s);
    static quint16 alarmDelay(const QSpinBox* h, const QSpinBox* m, const QSpinBox* s);
    void fitTexts();
    void setTemperatureRanges(bool fahrenheit);
    void showTimeZone(int hours);
    void showAlarmDelay(unsigned int alarmTime, quint8 mode, QSpinBox* h, QSpinBox* m, QSpinBox* s);

    std::unique_ptr<Ui::Setform> ui;
    Loglink* m_loglink = nullptr;
    DeviceParam m_param;
    bool parametersShown = false;
    int m_clockTimer = 0;
    int m_standardZones = 0; // items of cbbUTC before any zone kept from the logger
    QString m_profileFolder;
};
