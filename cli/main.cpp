#include "cliargs.h"
#include "clirunner.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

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

} // namespace

int main(int argc, char* argv[])
{
    // The transport and the volume finder are widgets; they need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("logdesk-cli"));

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

    const CliParseResult parsed = parseArguments(app.arguments().mid(1));
    if (!parsed.ok) {
        err.write(QStringLiteral("logdesk-cli: %1\nTry \"logdesk-cli --help\".\n").arg(parsed.error).toUtf8());
        return ExitUsage;
    }
    if (parsed.options.help) {
        out.write(cliHelpText().toUtf8());
        return ExitOk;
    }

    g_verbose = parsed.options.verbose;
    if (g_verbose)
        qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
    g_previousFilter = QLoggingCategory::installFilter(categoryFilter);

    CliRunner runner(parsed.options, &out, &err);
    QObject::connect(&runner, &CliRunner::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    QTimer::singleShot(0, &runner, &CliRunner::start);
    return app.exec();
}
