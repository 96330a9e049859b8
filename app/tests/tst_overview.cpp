// The overview in the main window's central area, against simulated loggers in this process:
// what it says of a logger in each state, of its clock, and with none connected.
#include <loggeroverview.h>
#include <mainwindow.h>

#include <download.h>
#include <historystore.h>
#include <loglink.h>
#include <simulatedlogger.h>
#include <simwire.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <memory>

namespace {

// An upper bound only: QSignalSpy::wait returns as soon as the signal arrives, so the full 8 s
// pass only when a read fails.
constexpr int kWaitMs = 8000;

// With LOGDESK_SHOT_DIR set, the window is saved there as PNG (LOGDESK_SHOT_LANG=CN: in Chinese;
// the checks of English texts then fail).
void shoot(QWidget* widget, const QString& name)
{
    // The file is named "<dir>/<lang>-overview-<name>.png". For example, LOGDESK_SHOT_LANG=CN with
    // the name "recording" gives "cn-overview-recording.png". Here the variable only names the
    // file; initTestCase installs the translator.
    const QString dir = qEnvironmentVariable("LOGDESK_SHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    const QString lang = qEnvironmentVariable("LOGDESK_SHOT_LANG", QStringLiteral("EN"));
    // New lines are shown by a queued call, and laid out after that: a few rounds, so the picture
    // is the card as the user sees it, not squeezed half-way.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    widget->grab().save(QStringLiteral("%1/%2-overview-%3.png").arg(dir, lang.toLower(), name));
}

// Matches a part anywhere in any line, while QStringList::contains below needs a whole line to
// match exactly.
bool containsLine(const QStringList& lines, const QString& part)
{
    for (const QString& line : lines)
        if (line.contains(part))
            return true;
    return false;
}

} // namespace

class TestOverview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saysWhatTheLoggerDoes_data();
    void saysWhatTheLoggerDoes();
    void notConnectedTellsWhatToDoAndOpensALatestDownload();
    void clockWords_data();
    void clockWords();

private:
    SimulatedLogger* addLogger(const QString& state);
    bool connectWindow();
    // Looks the overview up again on each call and gives null when there is none; the tests
    // dereference it directly.
    LoggerOverview* overview() const { return m_window->findChild<LoggerOverview*>(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimulatedLogger> m_logger;
    std::unique_ptr<MainWindow> m_window;
};

// Test mode points QStandardPaths at test locations, so the window never touches the user's real
// settings or data.
void TestOverview::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariable("LOGDESK_SHOT_LANG") == QLatin1String("CN")) {
        // The translator is parented to the test object, so it stays installed for the whole run.
        auto* translator = new QTranslator(this);
        if (translator->load(QStringLiteral(LOGDESK_CN_QM)))
            QCoreApplication::installTranslator(translator);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }
}

void TestOverview::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestOverview::cleanup()
{
    // Teardown runs in reverse order of creation: first the window, which reads from the logger,
    // then the logger, then the folder that holds the logger's volume.
    m_window.reset();
    m_logger.reset();
    m_dir.reset();
}

// Builds one simulated logger for a named state, with serial OV-1, a 600 s interval and a
// description containing markup; the expected texts below are derived from these values.
SimulatedLogger* TestOverview::addLogger(const QString& state)
{
    SimulatorConfig config;
    // Only "recording" and "stopped" get 20 past records, giving "20 samples stored"; every other
    // state stores none, so "appointment" shows "0 samples stored".
    config.pastRecords = state == QLatin1String("recording") || state == QLatin1String("stopped") ? 20 : 0;
    config.intervalSeconds = 600;
    config.recording = state == QLatin1String("recording") ? 1 : 0;
    config.serialNumber = QStringLiteral("OV-1");
    config.description = QStringLiteral("Cold room <b>2</b>");
    config.volumeDir = m_dir->filePath(QStringLiteral("volume"));
    m_logger = std::make_unique<SimulatedLogger>(config);
    // The settings are changed after construction but before plugIn, so the window's first read
    // already sees them.
    LoggerSettings& s = m_logger->state().settings();
    s.deviceId = 7;
    // The recording flag is set with start mode 2 and a start two hours ahead, which the overview
    // shows as "Waiting to start at". The key rows use start mode 3, with the flag clear or set.
    if (state == QLatin1String("appointment")) {
        s.recording = 1;
        s.startMode = 2;
        s.appointTime = m_logger->state().now() + 2 * 3600;
    } else if (state == QLatin1String("key")) {
        s.startMode = 3;
    } else if (state == QLatin1String("key armed")) {
        s.recording = 1;
        s.startMode = 3;
    } else if (state == QLatin1String("clock")) {
        // The logger's clock runs 600 s ahead, which the overview words as "10 min ahead of this
        // PC".
        m_logger->state().setClock(m_logger->state().now() + 600);
    }
    // A failed plug-in is only warned about; the test then fails through the wait in
    // connectWindow.
    if (!m_logger->plugIn())
        qWarning() << m_logger->errorString();
    return m_logger.get();
}

// Returns true once the window has read the logger's parameters. The spy exists before show, so a
// read that completes during showing is still counted.
bool TestOverview::connectWindow()
{
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_window->setHistoryDir(m_dir->filePath(QStringLiteral("History")));
    QSignalSpy reads(m_window->loglink(), &Loglink::ReadParamCompleted);
    m_window->resize(1200, 760);
    m_window->show();
    return reads.wait(kWaitMs);
}

void TestOverview::saysWhatTheLoggerDoes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("notExpected");
    // The header as its state table has it: Stop exactly while the logger's recording flag is set,
    // waiting for its start included (Stop cancels that start), Parameters exactly while it is not.
    QTest::addColumn<bool>("stop");
    // The 600 s interval becomes ", every 10 min" and the 20 past records become "20 samples
    // stored".
    QTest::newRow("recording") << "recording"
                               << QStringList{"Recording since ", ", every 10 min", "20 samples stored",
                                              "Stop ends the recording"}
                               << "Stopped" << true;
    QTest::newRow("stopped") << "stopped" << QStringList{"Stopped", "20 samples stored", "Parameters changes"}
                             << "Recording" << false;
    QTest::newRow("appointment") << "appointment"
                                 << QStringList{"Waiting to start at ", "0 samples stored", "Stop cancels the waiting start"}
                                 << "Recording" << true;
    QTest::newRow("key") << "key" << QStringList{"Waiting for the key", "Parameters changes"} << "Recording" << false;
    QTest::newRow("key, armed") << "key armed" << QStringList{"Waiting for the key", "Stop cancels the waiting start"}
                                << "Recording" << true;
    // The clock row has an empty notExpected, so no text is checked as absent.
    QTest::newRow("clock ahead") << "clock" << QStringList{"10 min ahead of this PC", "open Parameters"} << ""
                                 << false;
}

void TestOverview::saysWhatTheLoggerDoes()
{
    QFETCH(QString, state);
    QFETCH(QStringList, expected);
    QFETCH(QString, notExpected);
    QFETCH(bool, stop);
    addLogger(state);
    QVERIFY(connectWindow());
    QTRY_VERIFY(overview()->isVisible());
    // The header buttons are named after their (translated) texts.
    auto* stopButton = m_window->findChild<QToolButton*>(QStringLiteral("btn") + MainWindow::tr("Stop"));
    auto* parametersButton = m_window->findChild<QToolButton*>(QStringLiteral("btn") + MainWindow::tr("Parameters"));
    QVERIFY(stopButton && parametersButton);
    // Stop is shown and enabled only when the row expects it, and Parameters is enabled in exactly
    // the opposite case.
    QCOMPARE(stopButton->isVisible(), stop);
    QCOMPARE(stopButton->isEnabled(), stop);
    QCOMPARE(parametersButton->isEnabled(), !stop);
    const QStringList lines = overview()->texts();
    shoot(m_window.get(), state);
    for (const QString& part : expected)
        QVERIFY2(containsLine(lines, part), qPrintable(part + QLatin1String(" not in:\n") + lines.join('\n')));
    if (!notExpected.isEmpty())
        QVERIFY2(!containsLine(lines, notExpected), qPrintable(lines.join('\n')));
    // Who it is, with the logger's own text shown as text; its limits with modes and delays.
    QVERIFY(lines.contains(QStringLiteral("Serial number OV-1")));
    QVERIFY(lines.contains(QStringLiteral("Cold room <b>2</b>")));
    QVERIFY2(containsLine(lines, QStringLiteral("High temperature: 30.0 °C, Single, after 5 min")),
             qPrintable(lines.join('\n')));
    QVERIFY(containsLine(lines, QStringLiteral("Low humidity: 25.0 %RH, Accumulation, after 10 min")));
    // "open Parameters" may appear only for the clock row.
    if (state != QLatin1String("clock"))
        QVERIFY2(!containsLine(lines, QStringLiteral("open Parameters")), qPrintable(lines.join('\n')));
    // Every text is announced.
    for (QLabel* label : overview()->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            QVERIFY2(!label->accessibleName().isEmpty() || label->buddy(), qPrintable(label->text()));

    // The data view takes the area; closing it brings the overview back.
    m_window->findChild<QMdiArea*>()->setVisible(true);
    // Closing the link, not unplugging the logger, is enough; the overview returns asynchronously,
    // hence the QTRY.
    m_window->loglink()->close();
    QTRY_VERIFY(containsLine(overview()->texts(), QStringLiteral("No logger connected")));
}

void TestOverview::notConnectedTellsWhatToDoAndOpensALatestDownload()
{
    // Two downloads in the History: the newer comes first.
    const QString history = m_dir->filePath(QStringLiteral("History"));
    QVERIFY(QDir().mkpath(history));
    for (int i = 0; i < 2; ++i) {
        Download d;
        d.device.serialNumber = QStringLiteral("SN-%1").arg(i);
        // The second download (i = 1) is an hour newer, so it is listed first, as "ID 004 · SN-1":
        // device id 3 + 1 written with three digits.
        d.device.deviceId = quint8(3 + i);
        d.downloadedAt = 1700000000 + i * 3600;
        d.device.interval = 600;
        // Ten samples, 600 s apart, from 6000 s before the base time up to k = 9 at 600 s before
        // it, with temperatures 20 to 29.
        for (int k = 0; k < 10; ++k) {
            d.times << 1700000000 - 6000 + k * 600;
            d.temperatures << 20 + k;
            d.humidities << 50;
        }
        QVERIFY(HistoryStore::save(d, history).ok);
    }
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("options.xml")));
    m_window->setHistoryDir(history);
    m_window->show();
    // The history is listed after showing, so the test waits for the first download button to
    // appear.
    QTRY_VERIFY(overview()->findChild<QPushButton*>(QStringLiteral("btnOverviewDownload0")));
    shoot(m_window.get(), QStringLiteral("notconnected"));
    const QStringList lines = overview()->texts();
    QVERIFY(lines.contains(QStringLiteral("No logger connected")));
    QVERIFY(containsLine(lines, QStringLiteral("Plug the logger")));
#ifdef Q_OS_LINUX
    QVERIFY(lines.contains(QStringLiteral("sudo adduser $USER dialout")));
#endif
    auto* first = overview()->findChild<QPushButton*>(QStringLiteral("btnOverviewDownload0"));
    QVERIFY(first);
    QVERIFY2(first->text().startsWith(QStringLiteral("ID 004 · SN-1")), qPrintable(first->text()));
    QVERIFY(first->accessibleName().startsWith(QStringLiteral("Open the download")));
    // Opening a download replaces the overview with a Normal data view.
    first->click();
    QTRY_VERIFY(!overview()->isVisible());
    QVERIFY(m_window->findView(Global::Normal));
}

void TestOverview::clockWords_data()
{
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<QString>("text");
    // The rows show the wording rules: -1 s still counts as in step while 2 s ahead is reported,
    // 90 s stays in seconds, 3600 s reads as "60 min", and 259205 s reads as "3 days" with the
    // extra 5 s dropped.
    QTest::newRow("in step") << qint64(0) << "in step with this PC";
    QTest::newRow("a second off: within the read's resolution") << qint64(-1) << "in step with this PC";
    QTest::newRow("2 s ahead") << qint64(2) << "2 s ahead of this PC";
    QTest::newRow("90 s behind") << qint64(-90) << "90 s behind this PC";
    QTest::newRow("an hour behind") << qint64(-3600) << "60 min behind this PC";
    QTest::newRow("days ahead") << qint64(3 * 86400 + 5) << "3 days ahead of this PC";
}

void TestOverview::clockWords()
{
    QFETCH(qint64, ahead);
    QFETCH(QString, text);
    // clockText is static, so no window or logger is needed.
    QCOMPARE(LoggerOverview::clockText(ahead), text);
}

// QTEST_MAIN creates a full QApplication, because windows and widgets are shown.
QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
