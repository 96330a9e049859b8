#include "apppaths.h"
#include "demologger.h"
#include "launchoptions.h"
#include "mainwindow.h"
#include "optionsreader.h"
#include "platform.h"
#include "quitsignals.h"
#include "singleapplication.h"
#include "windowsnapshot.h"

#include <fileops.h>
#include <logdesk_version.h>
#include <reportexporter.h>
#include <viewpane.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

const char kAppId[] = "myAppID";
const char kRaiseMessage[] = "raise_window_noop";
constexpr int kMessageTimeoutMs = 3000;
// The demo logger is plugged in this long after start, so the program meets it as it would
// meet a logger plugged in while it runs.
constexpr int kDemoPlugDelayMs = 1000;
constexpr int kSnapshotLimitMs = 20000;

QStringList rawArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// --help, --version and a refused command line are answered without a window (and without a
// display).
int answerWithoutWindow(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("logdesk"));
    const LaunchOptions options = LaunchOptions::parse(QCoreApplication::arguments());
    if (!options.ok) {
        std::fprintf(stderr, "logdesk: %s\nTry \"logdesk --help\".\n", qPrintable(options.error));
        return 2;
    }
    if (options.help)
        std::fputs(qPrintable(options.helpText), stdout);
    else
        std::printf("logdesk %s\n", LOGDESK_VERSION);
    return 0;
}

QtMessageHandler g_previousHandler = nullptr;

// Qt's remarks about a missing per-user runtime folder (a headless box) and about what the
// offscreen platform cannot do tell the user nothing.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")) ||
                                 message == QLatin1String("This plugin does not support propagateSizeHints()")))
        return;
    g_previousHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    const LaunchOptions options = LaunchOptions::parse(rawArguments(argc, argv));
    if (!options.ok || options.help || options.version)
        return answerWithoutWindow(argc, argv);

    // The debug log is for support: QT_LOGGING_RULES="logdesk.*.debug=true" turns it on.
    QLoggingCategory::setFilterRules(QStringLiteral("logdesk.*.debug=false"));
    g_previousHandler = qInstallMessageHandler(messageHandler);
    QCoreApplication::setApplicationName(QStringLiteral("logdesk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LOGDESK_VERSION));
    // Desktop shells match the window to its menu entry and icon by the entry's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.logdesk.logdesk"));
    AppPaths::setDemoMode(options.demo);

    // Crisp icons and text on high-density screens (always so on Qt 6).
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif

    leaveOpenGLUnloaded();

    // A demo runs beside a real instance: it has its own options and History.
    const QString id = options.demo ? QStringLiteral("%1-demo").arg(QLatin1String(kAppId)) : QLatin1String(kAppId);
    holdTerminationSignals();
    SingleApplication app(id, argc, argv);
    quitOnTerminationSignals(&app);
    if (app.isRunning()) {
        app.sendMessage(QLatin1String(kRaiseMessage), kMessageTimeoutMs);
        return 0;
    }

    // An export beyond the file size limit fails and says so, instead of closing the window.
    fileops::failWritesInsteadOfSignals();

    const AppPaths paths = AppPaths::current();
    // --language shows this run in another language without changing the stored choice.
    if (options.language.isEmpty())
        OptionsReader(paths.optionsFile()).loadTranslators(&app, QStringLiteral("Language"));
    else
        OptionsReader::installLanguage(&app, options.language);

    // The data view's XLS and PDF exports; it outlives every view.
    ReportExporter exporter;
    Viewpane::setExporter(&exporter);

    std::unique_ptr<DemoLogger> demo;
    MainWindow window;
    window.setDeviceOverride(options.port, options.volume);
    if (!options.language.isEmpty())
        window.setLanguageForThisRun(options.language);
    app.setActivationWindow(&window, true);

    if (options.demo) {
        demo = std::make_unique<DemoLogger>();
        demo->plugInAfter(kDemoPlugDelayMs);
    }

    std::unique_ptr<WindowSnapshot> snapshot;
    if (!options.screenshot.isEmpty()) {
        snapshot = std::make_unique<WindowSnapshot>(&window, options.screenshot, kSnapshotLimitMs);
        QObject::connect(snapshot.get(), &WindowSnapshot::finished, &app, [&](bool connected, bool saved) {
            if (saved)
                std::printf("%s\n", qPrintable(options.screenshot));
            else
                std::fprintf(stderr, "logdesk: cannot write %s\n", qPrintable(options.screenshot));
            if (!connected)
                std::fprintf(stderr, "logdesk: no logger was connected\n");
            QCoreApplication::exit(saved && connected ? 0 : 1);
        });
    }

    window.show();
    return app.exec();
}
