// The main window's side of the data view against a simulated logger: the messages at the end of
// a download, Export following the view, the one view reused, Cancel, and the History command.
#include <centralupload.h>
#include <historylistmodel.h>
#include <mainwindow.h>

#include <loglink.h>
#include <simulatedlogger.h>
#include <viewpane.h>

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <memory>

namespace {

// Upper bound in milliseconds for every wait in these tests: the box at the end of a download, the
// first parameter read, the upload's end. At 20000 a hung download fails after 20 s.
constexpr int kWaitMs = 20000;

// For looking at the boxes and the progress: with LOGDESK_SHOT_DIR set they are saved there as PNG
// (LOGDESK_SHOT_LANG=CN runs them in Chinese; the checks of English texts then fail).
void shoot(QWidget* widget, const QString& name)
{
    // Screenshots are opt-in. With LOGDESK_SHOT_DIR unset, or with no widget, nothing is grabbed,
    // so a normal run writes no files.
    const QString dir = qEnvironmentVariable("LOGDESK_SHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    const QString lang = qEnvironmentVariable("LOGDESK_SHOT_LANG", QStringLiteral("EN"));
    // Lets pending events run first, so the grab shows the widget as laid out. Example: dir
    // "/tmp/s", no language set, name "dataview-window" gives "/tmp/s/en-dataview-window.png".
    QApplication::processEvents();
    widget->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, lang.toLower(), name));
}

bool writeFile(const QString& path, const QByteArray& content)
{
    // Creates the parent folders first. This lets paths such as "History/old/a.d" be written in
    // one call. If mkpath fails, open fails and false is returned.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // True only when the file opened and every byte was written. A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Drives a real MainWindow against a SimulatedLogger. Message boxes are seen and closed by a
// timer, and their text is recorded in m_boxes. Each test function, and each data row, gets a
// fresh temporary folder holding the options, the History and the logger's volume.
class TestMainWindowDataView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endOfDownloadTellsWhatCame_data();
    void endOfDownloadTellsWhatCame();
    void downloadTheHistoryCannotTakeIsNoPlainSuccess();
    void secondDownloadReusesTheView();
    void cancelDuringTheVolumeWait();
    void cancelKeepsStoppingUpThenDownloadAgain();
    void unplugDuringTheVolumeWait();
    void loggerTextsShownAsPlainText();
    void closingTheViewDisablesExport();
    void historyIsEmpty_data();
    void historyIsEmpty();
    void historyReopensAfterARestart();
    void downloadWaitsForAnUnreachableCentralStore();

private:
    SimulatedLogger* addLogger(int records, const QList<FaultRule>& faults = {});
    void makeWindow(const QString& volumeOverride = QString());
    bool download();
    // Header buttons are named "btn" and their (translated) text.
    QToolButton* button(const char* name) const
    {
        // Skips the first three characters ("btn") of name, translates the rest in the MainWindow
        // context and puts "btn" back. So "btnDownload" finds "btnDownload" in English and "btn"
        // plus the translated word in Chinese. Every name passed must start with that
        // three-character prefix.
        return m_window->findChild<QToolButton*>(QStringLiteral("btn")
                                                 + QCoreApplication::translate("MainWindow", name + 3));
    }
    // Counts only files matching "*.d" directly in the History folder, not in sub-folders. A
    // missing folder gives an empty list.
    QStringList historyFiles() const { return QDir(m_history).entryList({QStringLiteral("*.d")}, QDir::Files); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_history;
    std::unique_ptr<SimulatedLogger> m_logger;
    std::unique_ptr<MainWindow> m_window;
    // One entry per message box seen, as "title|text", for example "Tempora|The data is empty.".
    QStringList m_boxes;
    // Answers modal message boxes. It is started once for the whole run, not per test.
    QTimer m_watcher;
};

void TestMainWindowDataView::initTestCase()
{
    // Qt's test mode sends standard paths to test locations, so the user's own settings are left
    // alone.
    QStandardPaths::setTestModeEnabled(true);
#ifdef LOGDESK_CN_QM
    if (qEnvironmentVariable("LOGDESK_SHOT_LANG") == QLatin1String("CN")) {
        // Parented to the test object, so the translator lives for the whole run.
        auto* translator = new QTranslator(this);
        if (translator->load(QStringLiteral(LOGDESK_CN_QM)))
            QCoreApplication::installTranslator(translator);
    }
#endif
    // Message boxes run their own loops; this timer notes and answers them from inside.
    m_watcher.setInterval(20);
    // The timer keeps firing every 20 ms while a box stays open. The "seen" property makes sure
    // each box is shot and recorded once.
    connect(&m_watcher, &QTimer::timeout, this, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            // Spaces in the data tag become underscores to make a file name. The number is the
            // box's place in m_boxes, counted from 1, because it is taken before the append below.
            shoot(box, QStringLiteral("dataview-box-%1-%2-%3").arg(QTest::currentTestFunction()).arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))).arg(m_boxes.size() + 1));
            m_boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            // Closes the box on the next turn of the box's own event loop, not inside this
            // timeout. Because the box is the context, the call is dropped if the box is already
            // gone.
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        }
    });
    m_watcher.start();
}

void TestMainWindowDataView::init()
{
    // A fresh folder per test, so no History, volume or options carry over between data rows.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_history = m_dir->filePath(QStringLiteral("History"));
    m_boxes.clear();
}

void TestMainWindowDataView::cleanup()
{
    // The window goes first, then the logger, then the temporary folder. The window's options and
    // History, and the logger's volume, all live inside that folder.
    m_window.reset();
    m_logger.reset();
    m_dir.reset();
}

SimulatedLogger* TestMainWindowDataView::addLogger(int records, const QList<FaultRule>& faults)
{
    SimulatorConfig config;
    config.pastRecords = records;
    // Recording is set to 0, so the logger holds only the past records given here.
    config.recording = 0;
    config.serialNumber = QStringLiteral("DV-1");
    config.volumeDir = m_dir->filePath(QStringLiteral("VOLUME"));
    config.faults = faults;
    m_logger = std::make_unique<SimulatedLogger>(config);
    // A failed plug-in is only logged as a warning. It is not reported as a test failure here.
    if (!m_logger->plugIn())
        qWarning() << m_logger->errorString();
    return m_logger.get();
}

void TestMainWindowDataView::makeWindow(const QString& volumeOverride)
{
    // The options file lives in the temporary folder, so every window starts from that folder's
    // own options.
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_window->setHistoryDir(m_history);
    // Points the window at another folder as the logger's drive. It uses m_logger, so addLogger
    // must be called first.
    if (!volumeOverride.isEmpty())
        m_window->setDeviceOverride(m_logger->portPath(), volumeOverride);
    m_window->resize(1200, 800);
    m_window->show();
    QSignalSpy reads(m_window->loglink(), &Loglink::ReadParamCompleted);
    // Waits until the window has read the logger's parameters. If the wait fails, QVERIFY returns
    // only from this helper; the calling test goes on.
    QVERIFY(reads.wait(kWaitMs));
}

// Presses Download and waits for the box at its end.
bool TestMainWindowDataView::download()
{
    // Counts the boxes before the click, so only a new box ends the wait, not one already
    // recorded. Returns false after kWaitMs with no new box.
    const int before = m_boxes.size();
    button("btnDownload")->click();
    return QTest::qWaitFor([&] { return m_boxes.size() > before; }, kWaitMs);
}

void TestMainWindowDataView::endOfDownloadTellsWhatCame_data()
{
    QTest::addColumn<int>("records");
    // Besides content, two markers are used: "-" makes an empty drive folder with no LOG.CSV, and
    // "unreadable" makes a LOG.CSV without read permission.
    QTest::addColumn<QByteArray>("csv");  // the volume's file instead of the logger's own; empty: its own
    QTest::addColumn<int>("silentId");    // a request the logger never answers, 0 for none
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("viewOpen");
    // Number of .d files expected in the History after the download.
    QTest::addColumn<int>("stored");
    // The box starts with this text; a failure goes on with its reason.
    QTest::newRow("nothing recorded") << 0 << QByteArray() << 0 << "Tempora|The data is empty." << false << 0;
    QTest::newRow("records announced, no file on the volume")
        << 20 << QByteArray("-") << 0 << "Tempora|Failed to download data. There is no sample file (CSV) on the logger's drive "
        << false << 0;
    // The store information never came, so the count reads 0: still a failure, not "empty".
    QTest::newRow("store information unanswered")
        << 20 << QByteArray() << 0xB2
        << "Tempora|Failed to download data. The logger did not answer the request for its store information" << false
        << 0;
    QTest::newRow("sample file unreadable")
        << 20 << QByteArray("unreadable") << 0 << "Tempora|Failed to download data. The sample file " << false << 0;
    // Two sample lines against 20 records announced. The view still opens with what came, and one
    // download is stored.
    QTest::newRow("fewer samples than announced")
        << 20 << QByteArray("Time,Temperature(C),Humidity\n2026/01/02  03:04:05,5.0,50\n2026/01/02  03:14:05,5.1,51\n")
        << 0 << "Tempora|Downloaded 2 of the 20 samples the logger announced." << true << 1;
    // Only the mark went unanswered: the box names it.
    QTest::newRow("mark unanswered")
        << 20 << QByteArray() << 0xB3
        << "Tempora|Successful to download data: 20 samples. It could not be saved in the History: The logger did not "
           "answer the requests for: mark."
        << true << 0;
    // The logger's own volume and no fault: all 20 samples come, the view opens and one file is
    // stored.
    QTest::newRow("everything") << 20 << QByteArray() << 0 << "Tempora|Successful to download data: 20 samples." << true
                                << 1;
}

void TestMainWindowDataView::endOfDownloadTellsWhatCame()
{
    QFETCH(int, records);
    QFETCH(QByteArray, csv);
    QFETCH(int, silentId);
    QFETCH(QString, box);
    QFETCH(bool, viewOpen);
    QFETCH(int, stored);
    QList<FaultRule> faults;
    if (silentId) {
        // Only the id is set; the rest of the rule keeps its defaults. The logger then never
        // answers that request.
        FaultRule rule;
        rule.id = silentId;
        faults << rule;
    }
    addLogger(records, faults);
    QString volume;
    if (!csv.isEmpty()) {
        volume = m_dir->filePath(QStringLiteral("OTHER"));
        QDir().mkpath(volume);
        if (csv == "unreadable") {
            QVERIFY(writeFile(volume + QStringLiteral("/LOG.CSV"), "Time\n"));
            // Leaves only write permission for the owner, so the window's read of LOG.CSV fails.
            QVERIFY(QFile::setPermissions(volume + QStringLiteral("/LOG.CSV"), QFileDevice::WriteOwner));
            // If the file can still be opened, for example when running as root, the row cannot
            // show an unreadable file.
            if (QFile(volume + QStringLiteral("/LOG.CSV")).open(QIODevice::ReadOnly))
                QSKIP("the file stays readable (running as root)");
        } else if (csv != "-") {
            QVERIFY(writeFile(volume + QStringLiteral("/LOG.CSV"), csv));
        }
    }
    makeWindow(volume);
    // Export has nothing to export before any download.
    QVERIFY(!button("btnExport")->isEnabled());
    QVERIFY(download());
    // Compares only the start, because failure texts go on with a reason. The full text is printed
    // when the check fails.
    QVERIFY2(m_boxes.last().startsWith(box), qPrintable(m_boxes.last()));
    QCOMPARE(m_window->findView(Global::Normal) != nullptr, viewOpen);
    QVERIFY(button("btnDownload")->isEnabled());
    QCOMPARE(button("btnExport")->isEnabled(), viewOpen);
    QCOMPARE(m_window->findChild<QAction*>(QStringLiteral("actionExport"))->isEnabled(), viewOpen);
    QCOMPARE(historyFiles().size(), stored);
    // A null override cursor means every busy cursor set during the download was restored.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (viewOpen) {
        Viewpane* view = m_window->findView(Global::Normal);
        QVERIFY(view->isVisible());
        QVERIFY(view->isEnabled());
        QVERIFY(view->isMaximized());
    }
}

// The History folder's place is taken by a file: the samples are shown, and the box says both
// that they came and that they were not saved.
void TestMainWindowDataView::downloadTheHistoryCannotTakeIsNoPlainSuccess()
{
    // A plain file where the History folder should be means the folder cannot be created.
    QVERIFY(writeFile(m_history, "not a folder"));
    addLogger(20);
    makeWindow();
    QVERIFY(download());
    QVERIFY(m_window->findView(Global::Normal));
    QVERIFY2(m_boxes.last().startsWith(QStringLiteral("Tempora|Successful to download data: 20 samples. It could not be saved in the History: ")),
             qPrintable(m_boxes.last()));
    QVERIFY(m_boxes.last().size() > 80); // the reason follows
}

void TestMainWindowDataView::secondDownloadReusesTheView()
{
    addLogger(30);
    makeWindow();
    QVERIFY(download());
    // A QPointer becomes null if the view is deleted, so the later comparison cannot use a
    // dangling pointer.
    QPointer<Viewpane> first = m_window->findView(Global::Normal);
    QVERIFY(first);
    // Export is off while the next download runs, on again at its end.
    QSignalSpy completed(m_window->loglink(), &Loglink::ReadStoreDataCompleted);
    button("btnDownload")->click();
    // Checked right after the click, before the download has run; the first view is hidden at once
    // as well.
    QVERIFY(!button("btnExport")->isEnabled());
    QVERIFY(!first->isVisible());
    // The count is 2 because m_boxes is cleared for each test: one box for each download.
    QVERIFY(QTest::qWaitFor([&] { return m_boxes.size() == 2; }, kWaitMs));
    QCOMPARE(m_window->findView(Global::Normal), first.data());
    // Exactly one Viewpane exists, so the second download did not make another.
    QCOMPARE(m_window->findChildren<Viewpane*>().size(), 1);
    QVERIFY(button("btnExport")->isEnabled());
    QCOMPARE(historyFiles().size(), 1); // the same recording: the newer download replaced the older
    m_window->resize(1280, 860);
    shoot(m_window.get(), QStringLiteral("dataview-window"));
}

void TestMainWindowDataView::cancelDuringTheVolumeWait()
{
    addLogger(20);
    // That folder never exists, so the download keeps waiting for the drive until it is cancelled.
    makeWindow(m_dir->filePath(QStringLiteral("NEVER")));
    connect(m_window->loglink(), &Loglink::volumeWait, this, [this](int attempt) {
        if (attempt == 1) // reachable by name only, as a progress dialog of old would call it
            QMetaObject::invokeMethod(m_window.get(), "slotDownloadProgressCanceled");
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(download());
    // Well below kWaitMs, which shows the cancel ended the wait rather than a timeout.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(m_boxes.last(), QStringLiteral("Tempora|The download was cancelled."));
    QVERIFY(!m_window->findView(Global::Normal));
    QVERIFY(historyFiles().isEmpty());
}

// Cancel leaves the progress up, saying it stops, until the download has ended; meanwhile a
// second Download does nothing. Then a Download runs as usual.
void TestMainWindowDataView::cancelKeepsStoppingUpThenDownloadAgain()
{
    addLogger(20);
    // Missing at first, so the first download waits and can be cancelled. Later it is linked to
    // the real volume.
    const QString later = m_dir->filePath(QStringLiteral("LATER"));
    makeWindow(later);
    bool stoppingShown = false;
    bool downloadOff = false;
    // Kept so it can be disconnected below. The lambda holds references to locals of this
    // function, and the signal outlives them.
    QMetaObject::Connection once = connect(m_window->loglink(), &Loglink::volumeWait, this, [&](int attempt) {
        if (attempt != 1)
            return;
        auto* dialog = m_window->findChild<QProgressDialog*>(QStringLiteral("dlgDownloadProgress"));
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>()->click();
        // Read while still inside the volumeWait handler, right after Cancel, so the download has
        // not ended yet.
        stoppingShown = dialog->isVisible() && dialog->labelText().contains(QStringLiteral("Stopping"));
        downloadOff = !button("btnDownload")->isEnabled();
        shoot(dialog, QStringLiteral("dataview-stopping"));
        // Pressed again while it stops (the button is off; the command is reached by name).
        QMetaObject::invokeMethod(m_window.get(), "on_actionDownloadData_triggered");
    });
    QVERIFY(download());
    disconnect(once);
    QVERIFY(stoppingShown);
    QVERIFY(downloadOff);
    QCOMPARE(m_boxes.last(), QStringLiteral("Tempora|The download was cancelled."));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!m_window->findChild<QProgressDialog*>(QStringLiteral("dlgDownloadProgress")));
    QVERIFY(button("btnDownload")->isEnabled());

    // Makes the awaited folder a link to the logger's drive, so the second download finds its
    // file.
    QVERIFY(QFile::link(m_logger->volumePath(), later));
    QVERIFY(download());
    QCOMPARE(m_boxes.last(), QStringLiteral("Tempora|Successful to download data: 20 samples."));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(historyFiles().size(), 1);
}

// Pulled out while the download waits for the drive: it ends at once and says why, and the
// window is not connected.
void TestMainWindowDataView::unplugDuringTheVolumeWait()
{
    addLogger(20);
    makeWindow(m_dir->filePath(QStringLiteral("NEVER")));
    QElapsedTimer clock;
    connect(m_window->loglink(), &Loglink::volumeWait, this, [&](int attempt) {
        if (attempt == 1) {
            clock.start();
            // Queued with the logger as context, so the unplug happens after this handler returns,
            // not during the signal.
            QTimer::singleShot(0, m_logger.get(), &SimulatedLogger::unplug);
        }
    });
    QVERIFY(download());
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_boxes.last(),
             QStringLiteral("Tempora|Failed to download data. The logger was disconnected during the download."));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // After the unplug, the download, parameter and export buttons are off, and the id label is
    // empty.
    QVERIFY(!button("btnDownload")->isEnabled());
    QVERIFY(!button("btnParameters")->isEnabled());
    QVERIFY(!button("btnExport")->isEnabled());
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("lblId"))->text(), QString());
}

// A description and serial number are the logger's text: shown as written, never as markup.
void TestMainWindowDataView::loggerTextsShownAsPlainText()
{
    const QString description = QStringLiteral("<b>cold</b> room <img src=\"/etc/x.png\">");
    addLogger(5);
    // Set before the window is made, so the window reads the description with its markup.
    m_logger->state().settings().description = description.toLatin1();
    makeWindow();
    QVERIFY(download());
    Viewpane* view = m_window->findView(Global::Normal);
    QVERIFY(view);
    auto* title = view->findChild<QLabel*>(QStringLiteral("lblViewTitle"));
    // text() returns the string as set whatever the format. The textFormat check below is what
    // shows the markup is not read.
    QVERIFY2(title->text().contains(description), qPrintable(title->text()));
    QCOMPARE(title->textFormat(), Qt::PlainText);

    // The question before deleting names the serial number and the file.
    Qt::TextFormat format = Qt::AutoText;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            box->done(QMessageBox::No);
        }
    });
    // The list is read when it is shown.
    button("btnHistory")->click();
    // The shared watcher would answer Ok and delete the file. While the delete question is open,
    // only the local timer runs, and it answers No.
    m_watcher.stop();
    watch.start(20);
    auto* history = view->findChild<QAbstractItemView*>(QStringLiteral("tblHistory"));
    // Selects the first row, the one download made above.
    history->setCurrentIndex(history->model()->index(0, 0));
    view->findChild<QPushButton*>(QStringLiteral("btnDeleteHistory"))->click();
    m_watcher.start();
    QCOMPARE(format, Qt::PlainText);
    // The answer No keeps the one stored file.
    QCOMPARE(historyFiles().size(), 1);
}

void TestMainWindowDataView::closingTheViewDisablesExport()
{
    addLogger(10);
    makeWindow();
    QVERIFY(download());
    QVERIFY(button("btnExport")->isEnabled());
    QPointer<Viewpane> view = m_window->findView(Global::Normal);
    view->findChild<QPushButton*>(QStringLiteral("btnCloseView"))->click();
    // Keeps processing events until the view is really deleted, which may happen after the click
    // returns.
    QTRY_VERIFY(view.isNull());
    QVERIFY(!m_window->findView(Global::Normal));
    QVERIFY(!button("btnExport")->isEnabled());
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("actionExport"))->isEnabled());
}

void TestMainWindowDataView::historyIsEmpty_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("empty");
    QTest::newRow("no folder") << QStringList() << true;
    // "." stands for an empty History folder with no files.
    QTest::newRow("empty folder") << QStringList{"."} << true;
    QTest::newRow("a download") << QStringList{"a.d"} << false;
    // An upper-case suffix still counts as a download.
    QTest::newRow("upper-case suffix") << QStringList{"A.D"} << false;
    // A file in a sub-folder does not make the History non-empty.
    QTest::newRow("only in a sub-folder") << QStringList{"old/a.d"} << true;
    QTest::newRow("other suffixes") << QStringList{"a.dd", "d", "a.d.txt"} << true;
}

void TestMainWindowDataView::historyIsEmpty()
{
    QFETCH(QStringList, files);
    QFETCH(bool, empty);
    for (const QString& f : files) {
        if (f == QLatin1String("."))
            QDir().mkpath(m_history);
        else
            QVERIFY(writeFile(m_history + QLatin1Char('/') + f, "x"));
    }
    // No logger and no show: historyIsEmpty needs neither.
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_window->setHistoryDir(m_history);
    QCOMPARE(m_window->historyIsEmpty(), empty);
    QStringList all;
    // Called with false, findFiles still lists the file in "old". Only in that row does its result
    // differ from historyIsEmpty.
    MainWindow::findFiles(m_history, QStringLiteral("d"), false, &all);
    QCOMPARE(all.isEmpty(), empty && !files.contains(QStringLiteral("old/a.d")));

    button("btnHistory")->click();
    if (empty) {
        QTRY_COMPARE(m_boxes.size(), 1);
        // The box has an empty title, so its record starts with "|".
        QCOMPARE(m_boxes.first(), QStringLiteral("|The history is empty."));
        QVERIFY(!m_window->findView(Global::Normal));
    } else {
        QVERIFY(m_window->findView(Global::Normal));
        // Gives the 20 ms watcher time to catch any box that would appear.
        QTest::qWait(50);
        QVERIFY(m_boxes.isEmpty());
    }
}

void TestMainWindowDataView::historyReopensAfterARestart()
{
    addLogger(25);
    makeWindow();
    QVERIFY(download());
    // Destroys the first window before a new one is made on the same options and History.
    m_window.reset();
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_window->setHistoryDir(m_history);
    m_window->show();
    button("btnHistory")->click();
    Viewpane* view = m_window->findView(Global::Normal);
    QVERIFY(view);
    QSignalSpy updated(view, &Viewpane::updateParam);
    // The first stored file is opened in the view made by History. It must emit updateParam
    // exactly once.
    QVERIFY(view->openHistoryFile(QDir(m_history).filePath(historyFiles().first())));
    QCOMPARE(updated.count(), 1);
    QVERIFY(button("btnExport")->isEnabled());
    // 25 rows, one per record the logger was given.
    QCOMPARE(view->findChild<QAbstractItemView*>(QStringLiteral("tblSamples"))->model()->rowCount(), 25);
}

// A central store that cannot be reached: the download is stored and shown at once, the History
// list marks it "not yet sent" and the status bar says it stays for a later try.
void TestMainWindowDataView::downloadWaitsForAnUnreachableCentralStore()
{
#ifndef LOGDESK_CLI_PATH
    QSKIP("needs the command-line tool");
#else
    // Written before the window is made, so it reads a database entry. The host is a path in the
    // temporary folder, port 1, and connect_timeout=2 keeps the failed attempt short.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("options.xml")),
                      "<options><Database>host=" + m_dir->filePath(QStringLiteral("nothing")).toUtf8()
                          + " port=1 dbname=logs connect_timeout=2</Database></options>"));
    addLogger(40);
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_window->setHistoryDir(m_history);
    // Makes the upload use the command-line tool given at build time.
    m_window->centralUpload()->setProgram(QStringLiteral(LOGDESK_CLI_PATH));
    m_window->resize(1200, 800);
    m_window->show();
    QSignalSpy reads(m_window->loglink(), &Loglink::ReadParamCompleted);
    QVERIFY(reads.wait(kWaitMs));
    QSignalSpy uploaded(m_window->centralUpload(), &CentralUpload::finished);
    QVERIFY(download());
    QCOMPARE(historyFiles().size(), 1);
    // finished may already have come while download() waited, so the count is checked before
    // waiting.
    QVERIFY(uploaded.count() > 0 || uploaded.wait(kWaitMs));
    QCOMPARE(uploaded.first().at(1).toInt(), 1);
    button("btnHistory")->click();
    shoot(m_window.get(), QStringLiteral("dataview-history-central"));
    auto* status = m_window->findChild<QStatusBar*>(QStringLiteral("statusBar"));
    QVERIFY2(status->currentMessage().startsWith(QStringLiteral("Not yet sent to the central store: 1 download")), qPrintable(status->currentMessage()));
    auto* list = m_window->findChild<QTableView*>(QStringLiteral("tblHistory"));
    // The central-store column must be shown, not hidden, once a download is recorded there.
    QVERIFY(list && !list->isColumnHidden(HistoryListModel::ColCentral));
    QCOMPARE(list->model()->index(0, HistoryListModel::ColCentral).data().toString(), QStringLiteral("Not yet sent"));
#endif
}

// Creates the QApplication the widgets need and runs every private slot as a test. The moc include
// is required because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainWindowDataView)
#include "tst_mainwindow_dataview.moc"
