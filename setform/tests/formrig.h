#pragma once

// A parameters dialog opened the way the main window opens it, on a Loglink talking to a
// simulated logger over a pseudo-terminal: the settings shown come from the logger's replies and
// what a write sends is what the simulator takes from the bytes it receives.

#include "setform.h"

#include <loglink.h>
#include <simulatedlogger.h>
#include <simwire.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class FormRig
{
public:
    ~FormRig()
    {
        delete form;
        link.reset();
        sim.reset();
    }

    // Plugs in a simulated logger with the settings as tweak leaves them and connects to it.
    bool start(const std::function<void(LoggerSettings&)>& tweak = {}, quint8 model = 1)
    {
        if (!dir.isValid())
            return false;
        SimulatorConfig config;
        config.model = model;
        config.serialNumber = QStringLiteral("0123456789");
        config.volumeDir = dir.filePath(QStringLiteral("vol"));
        config.recording = 0;
        sim.reset(new SimulatedLogger(config));
        if (tweak)
            tweak(sim->state().settings());
        if (!sim->plugIn()) {
            qWarning() << "cannot plug in:" << sim->errorString();
            return false;
        }
        link.reset(new Loglink);
        if (!link->openDevice(sim->portPath(), QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                              QSerialPort::OneStop)) {
            qWarning() << "cannot open" << sim->portPath() << link->lastOpenError();
            return false;
        }
        return true;
    }

    // As the main window: the dialog is built disabled, and on the read it starts it is enabled
    // and filled. The model and the recording state that the dialog takes at construction come
    // from the read the main window makes on connecting (readFirst); without it they are
    // Loglink's defaults (model 1, stopped), as the simulator's.
    bool open(bool readFirst = false)
    {
        if (readFirst && !read())
            return false;
        form = new Setform(link.get(), nullptr, Qt::Dialog | Qt::WindowCloseButtonHint);
        form->setEnabled(false);
        QSignalSpy done(link.get(), &Loglink::ReadParamCompleted);
        if (!done.wait(10000))
            return false;
        completeRead();
        return true;
    }

    bool read()
    {
        QSignalSpy done(link.get(), &Loglink::ReadParamCompleted);
        link->readParam();
        return done.wait(10000) && link->lastSequenceOk();
    }

    // What the main window does on ReadParamCompleted.
    void completeRead()
    {
        form->setEnabled(true);
        form->displayParameters();
    }

    // Presses Write and waits for the write to finish at the logger; then enables the dialog again.
    bool write()
    {
        QSignalSpy done(link.get(), &Loglink::WriteParamCompleted);
        child<QPushButton>("btnWrite")->click();
        if (!done.wait(10000)) {
            qWarning() << "FormRig::write" << "no completion";
            return false;
        }
        if (!link->lastSequenceOk()) {
            qWarning() << "FormRig::write" << "the logger did not answer every request";
            return false;
        }
        // What the main window does on WriteParamCompleted.
        form->setEnabled(true);
        return true;
    }

    template <class T>
    T* child(const char* name) const
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }

    const LoggerSettings& settings() const { return sim->state().settings(); }

    QTemporaryDir dir;
    std::unique_ptr<SimulatedLogger> sim;
    std::unique_ptr<Loglink> link;
    Setform* form = nullptr;
};

// Watches for the next modal message box, keeps its text and presses its OK button.
class MessageBoxCloser
{
public:
    MessageBoxCloser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.append(box->text());
            icons.append(box->icon());
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start();
    }

    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    QTimer m_timer;
};

inline qint64 naiveOf(const QDateTime& t)
{
    return SimWire::toNaive({t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                             t.time().second()});
}
