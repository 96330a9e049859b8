#include "cliargs.h"
#include "clirunner.h"
#include "watchstation.h"
#include "logdesk_version.h"

#include <audittrail.h>
#include <fileops.h>

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cstdio>

namespace {

bool g_verbose = false;
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

// The debug log of the libraries is for support: on with --verbose, off otherwise, whatever
// the environment's logging rules say.
void categoryFilter(QLoggingCategory* category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrncmp(category->categoryName(), "logdesk.", 8) == 0)
        category->setEnabled(QtDebugMsg, g_verbose);
}

QtMessageHandler g_previousHandler = nullptr;

// A headless box (a nightly job, a service) has no per-user runtime directory; Qt's remark
// about it says nothing to the user of the tool, so it is shown only with --verbose.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!g_verbose && type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    g_previousHandler(type, context, message);
}

// Only the commands that reach a logger (its transport and volume finder are widgets) or draw a
// PDF need the whole application; the History's other commands and the audit trail's start without
// the window system's plugin and its fonts, which cost more than listing a large History. The
// command line is read once before the application exists only to decide this; a line that does
// not parse gets the whole application, as before.
bool needsWidgets(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CliParseResult parsed = parseArguments(args);
    if (!parsed.ok)
        return true;
    const CliOptions& o = parsed.options;
    if (o.help || o.version || o.command == CliOptions::Command::Audit)
        return false;
    return !(o.command == CliOptions::Command::History && o.historyAction != CliOptions::HistoryAction::Compare
             && o.pdfFile.isEmpty());
}

} // namespace

int main(int argc, char* argv[])
{
    // The transport and the volume finder are widgets; they need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_verbose = std::find_if(argv + 1, argv + argc, [](const char* a) { return qstrcmp(a, "--verbose") == 0; })
                != argv + argc;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    // A closed standard output (a pipe into head) or the file size limit: the outputs that can
    // still be written are, and each failure is told, with the documented exit code.
    fileops::failWritesInsteadOfSignals();

    std::unique_ptr<QCoreApplication> application;
    if (needsWidgets(argc, argv))
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("logdesk-cli"));
    AuditTrail::setProgram(QStringLiteral("logdesk-cli " LOGDESK_VERSION));

    QFile out;
    QFile err;
    out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered);

    const CliParseResult parsed = parseArguments(app.arguments().mid(1));
    if (!parsed.ok) {
        err.write(QStringLiteral("logdesk-cli: %1\nTry \"logdesk-cli --help\".\n").arg(parsed.error).toUtf8());
        return ExitUsage;
    }
    if (parsed.options.help || parsed.options.version) {
        const QByteArray text = parsed.options.help ? cliHelpText().toUtf8()
                                                    : QByteArrayLiteral("logdesk-cli " LOGDESK_VERSION "\n");
        if (out.write(text) != text.size()) {
            err.write("logdesk-cli: cannot write the standard output\n");
            return ExitUsage;
        }
        return ExitOk;
    }

    g_verbose = parsed.options.verbose;
    if (g_verbose)
        qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
    g_previousFilter = QLoggingCategory::installFilter(categoryFilter);

    if (parsed.options.command == CliOptions::Command::Watch) {
        WatchStation station(parsed.options, &out, &err);
        installStopHandler(&station);
        QObject::connect(&station, &WatchStation::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
        QTimer::singleShot(0, &station, &WatchStation::start);
        return app.exec();
    }

    CliRunner runner(parsed.options, &out, &err);
    QObject::connect(&runner, &CliRunner::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    QTimer::singleShot(0, &runner, &CliRunner::start);
    return app.exec();
}
