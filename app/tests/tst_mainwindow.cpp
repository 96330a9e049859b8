// The main window against simulated loggers in this process: the states of the commands,
// arrival and removal, the parameters dialog, Stop and writes with their boxes, the port
// chooser, the language dialog and the options kept at exit.
#include <mainwindow.h>
#include <optiondialog.h>

#include <loglink.h>
#include <simulatedlogger.h>
#ifdef LOGDESK_HAVE_SETFORM
#include <setform.h>
#endif

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <unistd.h>
#include <memory>

namespace {

constexpr int kWaitMs = 8000;

// For looking at the windows: with LOGDESK_SHOT_DIR set, the states below are saved there as PNG
// (LOGDESK_SHOT_LANG=CN runs the tests' windows in Chinese; the checks of English texts then fail).
void shoot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("LOGDESK_SHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    const QString lang = qEnvironmentVariable("LOGDESK_SHOT_LANG", QStringLiteral("EN"));
    QApplication::processEvents();
    widget->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, lang.toLower(), name));
}

struct Box
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithDeviceCommandsOff();
    void statesFollowTheLogger_data();
    void statesFollowTheLogger();
    void arrivalConnectsAndRemovalDisconnects();
    void unplugDuringAReadLeavesNotConnected();
    void disconnectionClosesTheParametersDialog();
    void parametersRoundTripThroughTheDialog();
    void stopEndsRecordingWithoutTheSuccessBox();
    void writeShowsTheSuccessBoxOnce();
    void failedRequestsSaySo_data();
    void failedRequestsSaySo();
    void chooserOpensThePortOfTheChosenLine_data();
    void chooserOpensThePortOfTheChosenLine();
    void givenPortIsOpenedWithoutSearching();
    void givenPortIsOpenedAgainWhenItComesBack();
    void languageDialog_data();
    void languageDialog();
    void languageForThisRunIsNotStored_data();
    void languageForThisRunIsNotStored();
    void optionsAreWrittenAtExitAndRestored();
    void centralStorePasswordIsNeverWrittenOrShown();
    void missingManualIsReported();
    void portWithoutPermissionSaysHowToGetAccess();

private:
    SimulatedLogger* addLogger(bool recording, quint8 deviceId = 7);
    void makeWindow();
    bool waitConnected();
    QToolButton* button(const char* name) const;
    QString labelText(const char* name) const;
    // Called with each modal dialog that opens; boxes are recorded and answered when no handler
    // takes them.
    void onModal(std::function<bool(QWidget*)> handler) { m_handler = std::move(handler); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<SimulatedLogger>> m_loggers;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QSignalSpy> m_reads;
    QList<Box> m_boxes;
    std::function<bool(QWidget*)> m_handler;
    QTimer m_watcher;
    QPointer<QWidget> m_lastModal;
};

void TestMainWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariable("LOGDESK_SHOT_LANG") == QLatin1String("CN")) {
        auto* translator = new QTranslator(this);
        if (translator->load(QStringLiteral(LOGDESK_CN_QM)))
            QCoreApplication::installTranslator(translator);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }
    // Modal dialogs run their own loops; this timer looks at them from inside.
    m_watcher.setInterval(20);
    connect(&m_watcher, &QTimer::timeout, this, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_lastModal)
            return;
        if (m_handler && m_handler(modal)) {
            m_lastModal = modal;
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_lastModal = modal;
            shoot(box, QStringLiteral("box-%1").arg(m_boxes.size() + 1) + QTest::currentTestFunction());
            m_boxes.append({box->windowTitle(), box->text(), box->icon()});
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        }
    });
    m_watcher.start();
}

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_boxes.clear();
    m_handler = nullptr;
}

void TestMainWindow::cleanup()
{
    m_reads.reset();
    m_window.reset();
    m_loggers.clear();
    m_dir.reset();
}

SimulatedLogger* TestMainWindow::addLogger(bool recording, quint8 deviceId)
{
    SimulatorConfig config;
    config.pastRecords = 20;
    config.recording = recording ? 1 : 0;
    config.serialNumber = QStringLiteral("TW-%1").arg(m_loggers.size());
    config.volumeDir = m_dir->filePath(config.serialNumber);
    auto logger = std::make_unique<SimulatedLogger>(config);
    logger->state().settings().deviceId = deviceId;
    if (!logger->plugIn())
        qWarning() << logger->errorString();
    m_loggers.push_back(std::move(logger));
    return m_loggers.back().get();
}

void TestMainWindow::makeWindow()
{
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_reads = std::make_unique<QSignalSpy>(m_window->loglink(), &Loglink::ReadParamCompleted);
    m_window->show();
}

bool TestMainWindow::waitConnected()
{
    return m_reads->count() > 0 || m_reads->wait(kWaitMs);
}

QToolButton* TestMainWindow::button(const char* name) const
{
    // Header buttons are named "btn" and their (translated) text.
    const QString text = QCoreApplication::translate("MainWindow", name + 3);
    auto* found = m_window->findChild<QToolButton*>(QStringLiteral("btn") + text);
    if (!found)
        qFatal("no header button %s", name);
    return found;
}

QString TestMainWindow::labelText(const char* name) const
{
    auto* label = m_window->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

void TestMainWindow::startsWithDeviceCommandsOff()
{
    makeWindow();
    // Before the event loop has run: nothing is connected yet.
    QVERIFY(!button("btnDownload")->isEnabled());
    QVERIFY(!button("btnParameters")->isEnabled());
    QVERIFY(!button("btnExport")->isEnabled());
    QVERIFY(button("btnStop")->isHidden());
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("actionStop"))->isVisible());
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("actionExport"))->isEnabled());
    for (const char* name : {"btnHistory", "btnLanguage", "btnManual", "btnExit"})
        QVERIFY2(button(name)->isEnabled(), name);
    QCOMPARE(labelText("lblId"), QString());
    QCOMPARE(labelText("lblConnection"), QString());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tempora V2.00"));
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    // Every header button is announced by its visible text, and they stand 120 by 62.
    const QStringList texts{"Stop", "Download", "History", "Export", "Parameters", "Language", "Manual", "Exit"};
    for (const QString& text : texts) {
        auto* b = m_window->findChild<QToolButton*>(QStringLiteral("btn") + text);
        QVERIFY2(b, qPrintable(text));
        QCOMPARE(b->text(), text);
        QCOMPARE(b->accessibleName(), text);
        QCOMPARE(b->minimumWidth(), 120);
        QCOMPARE(b->height(), 62);
    }
}

void TestMainWindow::statesFollowTheLogger_data()
{
    QTest::addColumn<int>("logger"); // -1 none, 0 idle, 1 recording
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("parameters");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("id");
    QTest::newRow("not connected") << -1 << false << false << false << "";
    QTest::newRow("connected, idle") << 0 << true << true << false << "ID:007 ";
    QTest::newRow("connected, recording") << 1 << true << false << true << "ID:007 ";
}

void TestMainWindow::statesFollowTheLogger()
{
    QFETCH(int, logger);
    QFETCH(bool, download);
    QFETCH(bool, parameters);
    QFETCH(bool, stop);
    QFETCH(QString, id);
    if (logger >= 0)
        addLogger(logger == 1);
    makeWindow();
    if (logger >= 0)
        QVERIFY(waitConnected());
    else
        QTest::qWait(100);
    shoot(m_window.get(), QStringLiteral("window-%1").arg(logger < 0 ? "notconnected" : logger ? "recording" : "idle"));
    if (logger >= 0) {
        QCOMPARE(labelText("lblConnection"), QStringLiteral("Connected"));
    } else {
        QCOMPARE(m_boxes.size(), 0);
    }
    QCOMPARE(button("btnDownload")->isEnabled(), download);
    QCOMPARE(button("btnParameters")->isEnabled(), parameters);
    QCOMPARE(button("btnStop")->isVisible(), stop);
    QCOMPARE(button("btnStop")->isEnabled(), stop);
    QCOMPARE(labelText("lblId"), id);
    QVERIFY(!button("btnExport")->isEnabled());
}

void TestMainWindow::arrivalConnectsAndRemovalDisconnects()
{
    makeWindow();
    QTest::qWait(50);
    QVERIFY(!button("btnDownload")->isEnabled());

    QElapsedTimer sincePlug;
    sincePlug.start();
    SimulatedLogger* logger = addLogger(false, 42);
    QVERIFY(waitConnected());
    // The window waits a second for the system before it opens the new port.
    QVERIFY(sincePlug.elapsed() >= 900);
    QVERIFY(button("btnDownload")->isEnabled());
    QVERIFY(button("btnParameters")->isEnabled());
    QCOMPARE(labelText("lblId"), QStringLiteral("ID:042 "));

    QSignalSpy closed(m_window->loglink(), &Instrum::closed);
    logger->unplug();
    QVERIFY(closed.count() > 0 || closed.wait(kWaitMs));
    QCOMPARE(labelText("lblConnection"), QStringLiteral("Disconnected"));
    QCOMPARE(labelText("lblId"), QString());
    QVERIFY(!button("btnDownload")->isEnabled());
    QVERIFY(!button("btnParameters")->isEnabled());
    QVERIFY(button("btnStop")->isHidden());
}

// The read a connection starts is cut short by pulling the logger out: its end comes after the
// disconnection and must not bring back the ID or the Parameters button.
void TestMainWindow::unplugDuringAReadLeavesNotConnected()
{
    SimulatedLogger* logger = addLogger(false, 7);
    connect(logger, &SimulatedLogger::requestReceived, logger, [logger](const QByteArray& frame) {
        if (frame.size() > 3 && quint8(frame.at(3)) == 0xA1) // the serial number, halfway through
            QTimer::singleShot(0, logger, &SimulatedLogger::unplug);
    });
    makeWindow();
    QVERIFY(waitConnected());
    QCOMPARE(labelText("lblConnection"), QStringLiteral("Disconnected"));
    QTest::qWait(100);
    QCOMPARE(labelText("lblId"), QString());
    QVERIFY(!button("btnParameters")->isEnabled());
    QVERIFY(!button("btnDownload")->isEnabled());
    QVERIFY(button("btnStop")->isHidden());
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("actionSetParameters"))->isEnabled());
}

void TestMainWindow::disconnectionClosesTheParametersDialog()
{
#ifndef LOGDESK_HAVE_SETFORM
    QSKIP("built without the parameters dialog");
#else
    SimulatedLogger* logger = addLogger(false);
    makeWindow();
    QVERIFY(waitConnected());

    QPointer<Setform> dialog;
    bool wasDisabledFirst = false;
    bool enabledByRead = false;
    onModal([&](QWidget* modal) {
        auto* form = qobject_cast<Setform*>(modal);
        if (!form)
            return false;
        dialog = form;
        wasDisabledFirst = !form->isEnabled();
        // Once the dialog's own read has filled it, pull the logger out.
        auto* poll = new QTimer(form);
        connect(poll, &QTimer::timeout, form, [&, form, logger] {
            if (form->isEnabled() && !enabledByRead) {
                enabledByRead = true;
                shoot(form, QStringLiteral("parameters"));
                logger->unplug();
            }
        });
        poll->start(20);
        return true;
    });
    QTimer::singleShot(0, button("btnParameters"), &QToolButton::click);
    QTRY_VERIFY_WITH_TIMEOUT(enabledByRead, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kWaitMs);
    QVERIFY(wasDisabledFirst);
    QCOMPARE(labelText("lblConnection"), QStringLiteral("Disconnected"));
    QCOMPARE(labelText("lblId"), QString());
    QVERIFY(!button("btnParameters")->isEnabled());
    QVERIFY(!button("btnDownload")->isEnabled());
    QCOMPARE(m_boxes.size(), 0);
#endif
}

void TestMainWindow::parametersRoundTripThroughTheDialog()
{
#ifndef LOGDESK_HAVE_SETFORM
    QSKIP("built without the parameters dialog");
#else
    SimulatedLogger* logger = addLogger(false);
    makeWindow();
    QVERIFY(waitConnected());

    QPointer<Setform> dialog;
    enum { Filling, Written, Done } step = Filling;
    onModal([&](QWidget* modal) {
        auto* form = qobject_cast<Setform*>(modal);
        if (!form || dialog)
            return form != nullptr;
        dialog = form;
        auto* poll = new QTimer(form);
        connect(poll, &QTimer::timeout, form, [&, form] {
            if (!form->isEnabled() || QApplication::activeModalWidget() != form)
                return;
            auto* id = form->findChild<QSpinBox*>(QStringLiteral("spinDeviceID"));
            if (step == Filling) {
                id->setValue(12);
                step = Written;
                form->findChild<QPushButton*>(QStringLiteral("btnWrite"))->click();
            } else if (step == Written && m_boxes.size() == 1) {
                step = Done;
                form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            }
        });
        poll->start(20);
        return true;
    });
    QTimer::singleShot(0, button("btnParameters"), &QToolButton::click);
    QTRY_VERIFY_WITH_TIMEOUT(step == Done && dialog.isNull(), kWaitMs);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.at(0).text, QStringLiteral("Successful to write parameters."));
    QCOMPARE(logger->state().settings().deviceId, quint8(12));
    // The read after the write shows what the logger now holds.
    QTRY_COMPARE_WITH_TIMEOUT(labelText("lblId"), QStringLiteral("ID:012 "), kWaitMs);
#endif
}

void TestMainWindow::stopEndsRecordingWithoutTheSuccessBox()
{
    SimulatedLogger* logger = addLogger(true);
    makeWindow();
    QVERIFY(waitConnected());
    QVERIFY(button("btnStop")->isVisible());

    QSignalSpy written(m_window->loglink(), &Loglink::WriteParamCompleted);
    const int readsBefore = m_reads->count();
    QTest::mouseClick(button("btnStop"), Qt::LeftButton);
    QVERIFY(written.wait(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_reads->count() > readsBefore, kWaitMs);
    QCOMPARE(logger->state().settings().recording, quint8(0));
    QVERIFY(button("btnStop")->isHidden());
    QVERIFY(button("btnParameters")->isEnabled());
    QTest::qWait(50);
    QCOMPARE(m_boxes.size(), 0);
}

void TestMainWindow::writeShowsTheSuccessBoxOnce()
{
    SimulatedLogger* logger = addLogger(false);
    makeWindow();
    QVERIFY(waitConnected());

    DeviceParam param = m_window->loglink()->getDeviceParam();
    param.deviceId = 99;
    const int readsBefore = m_reads->count();
    QVERIFY(m_window->loglink()->writeParam(param));
    QTRY_VERIFY_WITH_TIMEOUT(m_reads->count() > readsBefore && m_boxes.size() == 1, kWaitMs);
    QTest::qWait(100);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.at(0).text, QStringLiteral("Successful to write parameters."));
    QCOMPARE(m_boxes.at(0).title, QString());
    QCOMPARE(m_boxes.at(0).icon, QMessageBox::Information);
    QCOMPARE(logger->state().settings().deviceId, quint8(99));
    // The re-read after the write shows the new ID.
    QCOMPARE(labelText("lblId"), QStringLiteral("ID:099 "));
}

void TestMainWindow::failedRequestsSaySo_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("text");
    QTest::newRow("write") << false << "Failed to write parameters!";
    QTest::newRow("stop") << true << "Failed to stop recording!";
}

void TestMainWindow::failedRequestsSaySo()
{
    QFETCH(bool, stop);
    QFETCH(QString, text);
    SimulatedLogger* logger = addLogger(stop);
    makeWindow();
    QVERIFY(waitConnected());

    // Every attempt of the next device-parameter write is answered with a damaged reply.
    logger->faults().resetAttempts();
    for (int attempt = 1; attempt <= Instrum::kMaxAttempts; ++attempt) {
        FaultRule rule;
        rule.id = 0x01;
        rule.attempt = attempt;
        rule.kind = FaultRule::Truncated;
        logger->faults().add(rule);
    }
    const int readsBefore = m_reads->count();
    if (stop)
        QTest::mouseClick(button("btnStop"), Qt::LeftButton);
    else
        QVERIFY(m_window->loglink()->writeParam(m_window->loglink()->getDeviceParam()));
    QTRY_VERIFY_WITH_TIMEOUT(m_reads->count() > readsBefore && m_boxes.size() == 1, kWaitMs);
    QCOMPARE(m_boxes.at(0).text, text);
    QCOMPARE(m_boxes.at(0).icon, QMessageBox::Warning);

    // A read that fails says so in the status bar; the next good one clears it.
    for (int attempt = 1; attempt <= Instrum::kMaxAttempts; ++attempt) {
        FaultRule rule;
        rule.id = 0x02;
        rule.kind = FaultRule::Truncated;
        logger->faults().add(rule);
    }
    m_window->loglink()->readParam();
    QVERIFY(m_reads->wait(kWaitMs));
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("The logger did not answer. Check the cable and read again."));
    logger->faults().clear();
    m_window->loglink()->readParam();
    QVERIFY(m_reads->wait(kWaitMs));
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
}

void TestMainWindow::chooserOpensThePortOfTheChosenLine_data()
{
    QTest::addColumn<int>("choice"); // -1 cancels
    QTest::newRow("first line") << 0;
    QTest::newRow("second line") << 1;
    QTest::newRow("cancelled") << -1;
}

void TestMainWindow::chooserOpensThePortOfTheChosenLine()
{
    QFETCH(int, choice);
    addLogger(false, 1);
    addLogger(false, 2);
    QStringList lines;
    onModal([&](QWidget* modal) {
        auto* chooser = qobject_cast<QInputDialog*>(modal);
        if (!chooser)
            return false;
        lines = chooser->comboBoxItems();
        QTimer::singleShot(0, chooser, [chooser, choice, lines] {
            if (choice < 0) {
                chooser->reject();
                return;
            }
            chooser->setTextValue(lines.at(choice));
            chooser->accept();
        });
        return true;
    });
    makeWindow();
    if (choice < 0) {
        QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 2, kWaitMs);
        QTest::qWait(200);
        QVERIFY(!m_window->loglink()->actived());
        QVERIFY(!button("btnDownload")->isEnabled());
        return;
    }
    QVERIFY(waitConnected());
    QCOMPARE(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString portName = m_loggers[i]->portPath().mid(5); // after "/dev/"
        QCOMPARE(lines.at(i), QStringLiteral("KR-55B (%1)").arg(portName));
    }
    QCOMPARE(labelText("lblId"), QStringLiteral("ID:00%1 ").arg(choice + 1));
    QVERIFY(!m_loggers[choice]->receivedFrames().isEmpty());
    QVERIFY(m_loggers[1 - choice]->receivedFrames().isEmpty());
}

void TestMainWindow::givenPortIsOpenedWithoutSearching()
{
    addLogger(false, 1);
    SimulatedLogger* wanted = addLogger(false, 2);
    bool chooserShown = false;
    onModal([&](QWidget* modal) {
        if (auto* chooser = qobject_cast<QInputDialog*>(modal)) {
            chooserShown = true;
            QTimer::singleShot(0, chooser, &QDialog::reject);
            return true;
        }
        return false;
    });
    // As "logdesk --port PATH --volume DIR": set before the event loop first runs.
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_reads = std::make_unique<QSignalSpy>(m_window->loglink(), &Loglink::ReadParamCompleted);
    m_window->setDeviceOverride(wanted->portPath(), wanted->volumePath());
    m_window->show();
    QVERIFY(waitConnected());
    QVERIFY(!chooserShown);
    QCOMPARE(labelText("lblId"), QStringLiteral("ID:002 "));
    QVERIFY(button("btnDownload")->isEnabled());
    QVERIFY(m_loggers[0]->receivedFrames().isEmpty());
}

// "--port" names a path (here a link, as udev's by-id links are): pulled out and plugged in
// again, the logger behind it is connected again without a restart.
void TestMainWindow::givenPortIsOpenedAgainWhenItComesBack()
{
    SimulatedLogger* logger = addLogger(false, 3);
    const QString link = m_dir->filePath(QStringLiteral("logger-port"));
    QVERIFY(QFile::link(logger->portPath(), link));
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_reads = std::make_unique<QSignalSpy>(m_window->loglink(), &Loglink::ReadParamCompleted);
    m_window->setDeviceOverride(link, logger->volumePath());
    m_window->show();
    QVERIFY(waitConnected());

    logger->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(labelText("lblConnection"), QStringLiteral("Disconnected"), kWaitMs);
    QVERIFY(!button("btnDownload")->isEnabled());
    // Counted before the logger comes back: a new port may reuse the old number, and the window
    // may connect through the old link before it is replaced.
    const int reads = m_reads->count();
    QVERIFY(logger->plugIn());
    QFile::remove(link);
    QVERIFY(QFile::link(logger->portPath(), link));
    QTRY_VERIFY_WITH_TIMEOUT(m_reads->count() > reads, kWaitMs);
    // A read through the old link may come first; replacing the link then ends that connection
    // and the window connects once more through the new one.
    QTRY_COMPARE_WITH_TIMEOUT(labelText("lblConnection"), QStringLiteral("Connected"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(labelText("lblId"), QStringLiteral("ID:003 "), kWaitMs);
    QVERIFY(button("btnDownload")->isEnabled());
}

void TestMainWindow::languageDialog_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("preselected");
    QTest::addColumn<int>("choice"); // -1 cancels
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("box");
    QTest::newRow("EN kept") << "EN" << 0 << 0 << "EN" << false;
    QTest::newRow("en shows English, accepted as EN") << "en" << 0 << 0 << "EN" << true;
    QTest::newRow("CN to EN") << "CN" << 1 << 0 << "EN" << true;
    QTest::newRow("empty to CN") << "" << 0 << 1 << "CN" << true;
    QTest::newRow("unknown shows English") << "de" << 0 << 0 << "EN" << true;
    QTest::newRow("cancelled") << "CN" << 1 << -1 << "CN" << false;
}

void TestMainWindow::languageDialog()
{
    QFETCH(QString, stored);
    QFETCH(int, preselected);
    QFETCH(int, choice);
    QFETCH(QString, result);
    QFETCH(bool, box);
    QFile file(m_dir->filePath(QStringLiteral("options.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<options><Language>" + stored.toUtf8() + "</Language></options>");
    file.close();
    makeWindow();
    QCOMPARE(m_window->optionParam().language, stored);

    int seenIndex = -2;
    QString seenTitle;
    onModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<OptionDialog*>(modal);
        if (!dialog)
            return false;
        seenIndex = dialog->cbbLanguage->currentIndex();
        seenTitle = dialog->windowTitle();
        shoot(dialog, QStringLiteral("language"));
        QTimer::singleShot(0, dialog, [dialog, choice] {
            if (choice < 0) {
                dialog->btnCancel->click();
                return;
            }
            dialog->cbbLanguage->setCurrentIndex(choice);
            dialog->btnOk->click();
        });
        return true;
    });
    QTest::mouseClick(button("btnLanguage"), Qt::LeftButton);
    QCOMPARE(seenIndex, preselected);
    QCOMPARE(seenTitle, QStringLiteral("Options"));
    QCOMPARE(m_window->optionParam().language, result);
    QTest::qWait(50);
    QCOMPARE(m_boxes.size(), box ? 1 : 0);
    if (box) {
        QCOMPARE(m_boxes.at(0).title, QStringLiteral("Tempora"));
        QCOMPARE(m_boxes.at(0).text, QStringLiteral("Changes will take effect when you restart application."));
    }
    // The choice reaches the file at exit only.
    m_window.reset();
    const QByteArray saved = [&] {
        QFile f(m_dir->filePath(QStringLiteral("options.xml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY2(saved.contains("<Language>" + result.toUtf8() + "</Language>"), saved.constData());
}

// --language: the run shows the given language; the file keeps the stored one unless the user
// chooses another in the dialog meanwhile.
void TestMainWindow::languageForThisRunIsNotStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("choice"); // in the dialog; -1: not opened
    QTest::addColumn<QString>("written");
    QTest::newRow("not opened") << "EN" << -1 << "EN";
    QTest::newRow("the run's language confirmed") << "EN" << 1 << "EN";
    QTest::newRow("none stored, English chosen") << "" << 0 << "EN";
}

void TestMainWindow::languageForThisRunIsNotStored()
{
    QFETCH(QString, stored);
    QFETCH(int, choice);
    QFETCH(QString, written);
    const QString path = m_dir->filePath(QStringLiteral("options.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<options><Language>" + stored.toUtf8() + "</Language></options>");
    file.close();
    makeWindow();
    m_window->setLanguageForThisRun(QStringLiteral("CN"));
    QCOMPARE(m_window->optionParam().language, QStringLiteral("CN"));
    if (choice >= 0) {
        onModal([choice](QWidget* modal) {
            auto* dialog = qobject_cast<OptionDialog*>(modal);
            if (!dialog)
                return false;
            QTimer::singleShot(0, dialog, [dialog, choice] {
                dialog->cbbLanguage->setCurrentIndex(choice);
                dialog->btnOk->click();
            });
            return true;
        });
        QTest::mouseClick(button("btnLanguage"), Qt::LeftButton);
    }
    m_window.reset();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(saved.contains("<Language>" + written.toUtf8() + "</Language>"), saved.constData());
}

void TestMainWindow::optionsAreWrittenAtExitAndRestored()
{
    const QString path = m_dir->filePath(QStringLiteral("options.xml"));
    makeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->setGeometry(120, 90, 1250, 640);
    QTest::qWait(50);
    const QRect placed = m_window->geometry();
    m_window.reset();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(text.contains("<Language></Language>") || text.contains("<Language/>"));
    const QRegularExpression hex(QStringLiteral("<Geometry>([0-9a-f]+)</Geometry>\\s*<State>([0-9a-f]+)</State>"));
    QVERIFY2(hex.match(QString::fromLatin1(text)).hasMatch(), text.constData());

    makeWindow();
    QCOMPARE(m_window->geometry(), placed);
    // The layout follows the restored size (the title bar takes the window's resize events).
    auto* header = m_window->findChild<QWidget*>(QStringLiteral("wgtHeader"));
    QTRY_COMPARE(header->width(), placed.width());
    shoot(m_window.get(), QStringLiteral("window-restored"));
}

// The central store's address reaches the options file without its password, whether the password
// came in the address, in its own field, or in LOGDESK_DB (which is not written at all); a password
// given earlier is never shown back.
void TestMainWindow::centralStorePasswordIsNeverWrittenOrShown()
{
    const QString path = m_dir->filePath(QStringLiteral("options.xml"));
    qputenv("LOGDESK_DB", "postgresql://env:EnvSecret9@db.example/logs");
    makeWindow();
    qunsetenv("LOGDESK_DB");
    QCOMPARE(m_window->optionParam().database, QStringLiteral("postgresql://env@db.example/logs"));

    const QString secret = QStringLiteral("Typed-Secret-7");
    QString shownAddress;
    QString shownPassword;
    int round = 0;
    onModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<OptionDialog*>(modal);
        if (!dialog)
            return false;
        shownAddress = dialog->edtDatabase->text();
        shownPassword = dialog->edtDatabasePassword->text();
        if (round == 0)
            shoot(dialog, QStringLiteral("options"));
        const int now = round++;
        QTimer::singleShot(0, dialog, [dialog, now, secret] {
            if (now == 0)
                dialog->edtDatabase->setText(QStringLiteral("postgresql://qa:%1@db.example:5432/logs").arg(secret));
            dialog->btnOk->click();
        });
        return true;
    });
    QTest::mouseClick(button("btnLanguage"), Qt::LeftButton);
    QCOMPARE(shownAddress, QStringLiteral("postgresql://env@db.example/logs"));
    QCOMPARE(m_window->optionParam().database, QStringLiteral("postgresql://qa@db.example:5432/logs"));
    // Opened again: the address without the password, the password field empty.
    QTest::mouseClick(button("btnLanguage"), Qt::LeftButton);
    QCOMPARE(shownAddress, QStringLiteral("postgresql://qa@db.example:5432/logs"));
    QVERIFY(shownPassword.isEmpty());

    m_window.reset();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("<Database>postgresql://qa@db.example:5432/logs</Database>"), text.constData());
    QVERIFY2(!text.contains(secret.toUtf8()) && !text.contains("EnvSecret9"), text.constData());
    file.close();
    makeWindow();
    QCOMPARE(m_window->optionParam().database, QStringLiteral("postgresql://qa@db.example:5432/logs"));
}

void TestMainWindow::missingManualIsReported()
{
    makeWindow();
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QTest::mouseClick(button("btnManual"), Qt::LeftButton);
    QDir::setCurrent(cwd);
    QTRY_COMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.at(0).text.contains(QStringLiteral("\"Software User Manual.pdf\" was not found")),
             qPrintable(m_boxes.at(0).text));
}

void TestMainWindow::portWithoutPermissionSaysHowToGetAccess()
{
    if (geteuid() == 0)
        QSKIP("root may open any device");
    SimulatedLogger* logger = addLogger(false);
    QVERIFY(QFile::setPermissions(logger->portPath(), QFileDevice::ReadOwner));
    makeWindow();
    m_window->setDeviceOverride(logger->portPath(), logger->volumePath());

    QTRY_VERIFY(m_window->statusBar()->currentMessage().contains(QStringLiteral("No permission")));
    QVERIFY2(m_window->statusBar()->currentMessage().contains(logger->portPath()),
             qPrintable(m_window->statusBar()->currentMessage()));
    QTRY_COMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.at(0).text.contains(QStringLiteral("udev rule"))
                 && m_boxes.at(0).text.contains(QStringLiteral("dialout")),
             qPrintable(m_boxes.at(0).text));
    QVERIFY(!button("btnDownload")->isEnabled());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
