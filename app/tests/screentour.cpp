// logdesk-screens DIR [EN|CN]: walks the program's screens against a simulated logger and saves
// each as a PNG in DIR, and the PDF report and the comparison report beside them. For looking at
// the screens in both languages and toolkit versions (scripts/screens.sh runs it under Xvfb at
// two scale factors). The language goes through the options file, as in the program.
#include <comparewindow.h>
#include <demologger.h>
#include <historystore.h>
#include <loglink.h>
#include <mainwindow.h>
#include <optionsreader.h>
#include <reportexporter.h>
#include <viewpane.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The longest wait, 30 seconds, for any step that needs the program or the simulated logger to
// respond.
constexpr int kWaitMs = 30000;
// A pause before each grab so that layout and painting can finish.
constexpr int kSettleMs = 400;

// The output folder from the first argument; save() writes into it.
QString g_dir;
// Counts unsaved screens and failed steps; main returns 1 when there is any.
int g_failures = 0;

void save(QWidget* widget, const QString& name)
{
    QTest::qWait(kSettleMs);
    const QString path = QDir(g_dir).filePath(name + QStringLiteral(".png"));
    // A null widget or a failed write counts as a failure instead of stopping the tour.
    if (widget && widget->grab().save(path, "PNG")) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "logdesk-screens: %s not saved\n", qPrintable(path));
        ++g_failures;
    }
}

void fail(const char* what)
{
    std::fprintf(stderr, "logdesk-screens: %s\n", what);
    ++g_failures;
}

// Modal dialogs run their own loops: the step in progress hands each new one to a handler from
// inside that loop.
class ModalWatcher : public QObject
{
public:
    // Called with the active modal widget on each tick until it returns true for that widget;
    // false leaves the widget to be offered again.
    std::function<bool(QWidget*)> handler; // true once it dealt with the widget

    ModalWatcher()
    {
        // Polls every 50 ms; the timer also fires inside a modal dialog's own loop, because that
        // loop processes timers too.
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // The "handled" property sits on the widget itself, so a dialog is handed over only
            // until a handler accepts it, and a new dialog starts unmarked.
            if (w && handler && !w->property("handled").toBool() && handler(w))
                w->setProperty("handled", true);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// A stored download of a cold room, n samples ten minutes apart from the given day, its
// temperature a slow wave with one excursion.
Download storedDownload(int n, const QDate& day, const QString& serial, const QString& description, int id)
{
    Download d;
    d.device.model = 1;
    d.device.serialNumber = serial;
    d.device.description = description;
    d.device.deviceId = quint8(id);
    d.device.interval = d.data.interval = 600;
    d.device.highTemp = d.data.highTemp = 8;
    d.device.lowTemp = d.data.lowTemp = 2;
    d.device.highHum = d.data.highHum = 70;
    d.device.lowHum = d.data.lowHum = 30;
    d.device.htAlarmMode = d.data.alarmMode1 = 1;
    d.device.htAlarmTime = d.data.alarmTime1 = 900;
    d.device.ltAlarmMode = d.data.alarmMode2 = 1;
    d.device.ltAlarmTime = d.data.alarmTime2 = 900;
    d.announcedCount = n;
    // The download time is n / 144 + 1 days after the first sample's day at 09:00. For n = 432
    // (144 ten-minute samples make a day) that is day + 4, after the last sample at day + 3,
    // 07:50.
    d.downloadedAt = QDateTime(day.addDays(n / 144 + 1), QTime(9, 0)).toSecsSinceEpoch();
    const qint64 t0 = QDateTime(day, QTime(8, 0)).toSecsSinceEpoch();
    for (int i = 0; i < n; ++i) {
        d.times.append(t0 + qint64(i) * 600);
        // A wave of ±2 around 5, shifted by id so each recording differs.
        double t = 5 + 2 * std::sin(i / 40.0 + id);
        // Six samples, one hour, from the middle on are raised by 4.5; for n = 432 these are
        // samples 216 to 221.
        if (i >= n / 2 && i < n / 2 + 6)
            t += 4.5;
        // Rounded to one decimal: 5.347 gives 5.3.
        d.temperatures.append(std::round(t * 10) / 10);
        d.humidities.append(std::round((50 + 12 * std::sin(i / 70.0 + id)) * 10) / 10);
    }
    return d;
}

template <typename T>
T* child(QWidget* parent, const char* name)
{
    // Finds a descendant by object name; null when none matches.
    return parent->findChild<T*>(QLatin1String(name));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("logdesk-screens"));
    // Test mode sends QStandardPaths to test-only locations, keeping the user's own data out of
    // the tour.
    QStandardPaths::setTestModeEnabled(true);
    // Silences the program's debug output, so the output shows only the saved paths and the
    // failures.
    QLoggingCategory::setFilterRules(QStringLiteral("logdesk.*.debug=false"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: logdesk-screens DIR [EN|CN]\n");
        // Exit code 2 for a usage error; a failed step gives 1.
        return 2;
    }
    g_dir = args.at(1);
    QDir().mkpath(g_dir);
    // Upper-cased so that "cn" works as "CN"; EN when no language is given.
    const QString language = args.size() > 2 ? args.at(2).toUpper() : QStringLiteral("EN");

    QTemporaryDir work;
    const QString options = work.filePath(QStringLiteral("options.xml"));
    QFile file(options);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("<?xml version=\"1.0\"?><options><Language>%1</Language></options>\n")
                   .arg(language)
                   .toUtf8());
    file.close();
    // Read back through OptionsReader before any window exists, so every widget is built with the
    // chosen translations.
    OptionsReader(options).loadTranslators(&app, QStringLiteral("Language"));

    const QString history = work.filePath(QStringLiteral("History"));
    // Two recordings are stored in advance, three and four days long, starting 25 and 18 days ago;
    // they give the History list and the comparison something to show.
    HistoryStore::save(storedDownload(3 * 144, QDate::currentDate().addDays(-25), QStringLiteral("SN-2041"),
                                      QStringLiteral("Pharmacy fridge"), 3),
                       history);
    HistoryStore::save(storedDownload(4 * 144, QDate::currentDate().addDays(-18), QStringLiteral("SN-2042"),
                                      QStringLiteral("Vaccine store, shelf 2"), 4),
                       history);

    ReportExporter exporter;
    Viewpane::setExporter(&exporter);
    // Created before the window, so it is already polling when the first modal dialog opens.
    ModalWatcher watcher;
    MainWindow window(options);
    window.setHistoryDir(history);
    window.resize(1200, 760);
    window.show();
    QTest::qWait(1500);
    save(&window, QStringLiteral("01-overview-notconnected"));

    DemoLogger demo;
    // The spy's wait returns once the window has read the demo logger's parameters, which the tour
    // takes as connected.
    QSignalSpy reads(window.loglink(), &Loglink::ReadParamCompleted);
    demo.plugInAfter(0);
    if (!reads.wait(kWaitMs))
        fail("the demo logger was not connected");
    save(&window, QStringLiteral("02-overview-connected"));

    // The Parameters dialog, once it is filled.
    bool done = false;
    watcher.handler = [&](QWidget* w) {
        // The dialog is grabbed only once it is enabled; until then false lets the watcher offer
        // it again.
        if (!w->isEnabled())
            return false;
        save(w, QStringLiteral("03-parameters"));
        // Deferred so that the reject runs after the handler returns and the watcher marks the
        // dialog; with w as context, the call is dropped if the dialog is already gone.
        QTimer::singleShot(0, w, [w] { qobject_cast<QDialog*>(w)->reject(); });
        done = true;
        return true;
    };
    // Opened from a queued call so this function moves on to qWaitFor, whose event loop then runs
    // the modal dialog and the watcher.
    QTimer::singleShot(0, &window, [&] { QMetaObject::invokeMethod(&window, "on_actionSetParameters_triggered"); });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
        fail("no Parameters dialog");

    // Options.
    done = false;
    watcher.handler = [&](QWidget* w) {
        save(w, QStringLiteral("04-options"));
        QTimer::singleShot(0, w, [w] { qobject_cast<QDialog*>(w)->reject(); });
        done = true;
        return true;
    };
    QTimer::singleShot(0, &window, [&] { QMetaObject::invokeMethod(&window, "on_actionOptions_triggered"); });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
        fail("no Options dialog");

    // A download: its progress, the box at its end, then the data view.
    done = false;
    bool progressSeen = false;
    watcher.handler = [&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            save(box, QStringLiteral("05-download-done"));
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            done = true;
            return true;
        }
        // The progress dialog is grabbed once, straight away without the settle pause, and never
        // marked, so the handler keeps seeing it until the message box appears.
        if (!progressSeen) {
            progressSeen = true;
            w->grab().save(QDir(g_dir).filePath(QStringLiteral("05-download-progress.png")), "PNG");
        }
        return false;
    };
    QTimer::singleShot(0, &window, [&] { QMetaObject::invokeMethod(&window, "on_actionDownloadData_triggered"); });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
        fail("the download did not end");
    save(&window, QStringLiteral("06-dataview"));

    // The PDF report of what the data view shows.
    const QString report = QDir(g_dir).filePath(QStringLiteral("report.pdf"));
    QFile::remove(report);
    done = false;
    watcher.handler = [&](QWidget* w) {
        // The file dialog is given the report path and accepted; done waits for the message box
        // that follows the export.
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            save(dialog, QStringLiteral("07-export-dialog"));
            QTimer::singleShot(0, dialog, [dialog, report] {
                dialog->selectFile(report);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            save(box, QStringLiteral("07-export-done"));
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            done = true;
            return true;
        }
        return false;
    };
    QTimer::singleShot(0, &window, [&] { QMetaObject::invokeMethod(&window, "on_actionPDF_triggered"); });
    (void)QTest::qWaitFor([&] { return done; }, kWaitMs);
    // The file dialog may keep the proposed name in the chosen folder.
    for (const QString& name : QDir(g_dir).entryList({QStringLiteral("ID*.pdf")}, QDir::Files))
        QFile::rename(QDir(g_dir).filePath(name), report);
    // The wait's result is ignored; the report file on disk decides whether this step failed.
    if (!QFile::exists(report))
        fail("no PDF report");

    // The History list, then a comparison of every stored download.
    QMetaObject::invokeMethod(&window, "on_actionHistory_triggered");
    save(&window, QStringLiteral("08-history"));
    // Looked up by object name; a missing widget fails the step, but the tour goes on.
    auto* list = child<QAbstractItemView>(&window, "tblHistory");
    auto* compare = child<QPushButton>(&window, "btnCompareHistory");
    if (!list || !compare) {
        fail("no History list");
    } else {
        // Selecting every row compares all listed downloads at once.
        list->selectAll();
        compare->click();
        QTest::qWait(kSettleMs);
        auto* comparison = window.findChild<CompareWindow*>();
        if (!comparison) {
            fail("no comparison");
        } else {
            // Handles the message box that the comparison's PDF export may show.
            watcher.handler = [&](QWidget* w) {
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    save(box, QStringLiteral("09-compare-export-done"));
                    QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
                    return true;
                }
                return false;
            };
            comparison->resize(1100, 720);
            save(comparison, QStringLiteral("09-compare"));
            comparison->exportPdf(QDir(g_dir).filePath(QStringLiteral("compare.pdf")));
            comparison->close();
        }
    }
    // The third tab of the view pane; skipped when that widget is not found.
    if (auto* tabs = child<QTabWidget>(&window, "tabViewpane")) {
        tabs->setCurrentIndex(2);
        save(&window, QStringLiteral("10-audit"));
    }
    // Non-zero when any screen or step failed, so a script can stop on it.
    return g_failures == 0 ? 0 : 1;
}
