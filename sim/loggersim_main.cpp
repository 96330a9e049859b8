// logger-sim: a simulated logger on a pseudo-terminal, for trying the program and the
// command-line tool without hardware.

#include "console.h"
#include "faultscript.h"
#include "simulatedlogger.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

namespace {

void say(const QString& text)
{
    // Each line is flushed at once, so a process reading the pipe sees "port:" without waiting for
    // the buffer to fill.
    QTextStream out(stdout);
    out << text << '\n';
    out.flush();
}

void complain(const QString& text)
{
    QTextStream err(stderr);
    err << "logger-sim: " << text << '\n';
    err.flush();
}

// An absent option leaves *value at its default and counts as success; a non-number or a value out
// of range is reported and fails.
bool readInt(const QCommandLineParser& p, const QString& name, int min, int max, int* value)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < min || v > max) {
        complain(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                     .arg(name).arg(min).arg(max).arg(p.value(name)));
        return false;
    }
    *value = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("logger-sim"));
    // Quiet unless asked: frames on stderr only with QT_LOGGING_RULES=logdesk.sim.debug=true.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("logdesk.*.debug=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated temperature and humidity logger on a pseudo-terminal, with its storage volume.\n"
        "Prints \"port: <pseudo-terminal>\" and \"volume: <directory>\", then runs until stopped.\n"
        "Commands on standard input: unplug, plug, start, stop, state, quit.\n\n"
        "Fault syntax (--fault, repeatable):\n")
        + FaultScript::syntax());
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("model"), QStringLiteral("Model code 0..3 (3 measures no humidity). Default 1."), QStringLiteral("code")},
        {QStringLiteral("unit"), QStringLiteral("Display unit: c or f. Default c."), QStringLiteral("unit")},
        {QStringLiteral("records"), QStringLiteral("Samples already stored at start (the logger is then recording). Default 0."), QStringLiteral("n")},
        {QStringLiteral("interval"), QStringLiteral("Sample interval in seconds, a multiple of 5. Default 60."), QStringLiteral("s")},
        {QStringLiteral("fault"), QStringLiteral("A reply fault, see above. Repeatable."), QStringLiteral("rule")},
        {QStringLiteral("volume-delay"), QStringLiteral("The volume appears this many seconds after plugging in."), QStringLiteral("s")},
        {QStringLiteral("no-volume"), QStringLiteral("The volume never appears.")},
        {QStringLiteral("volume"), QStringLiteral("Use this directory as the volume (default: a temporary one)."), QStringLiteral("dir")},
        {QStringLiteral("csv-name"), QStringLiteral("Name of the sample file (default: <serial number>.csv)."), QStringLiteral("name")},
        {QStringLiteral("serial"), QStringLiteral("Serial number (at most 32 characters)."), QStringLiteral("text")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the sample generator. Default 1."), QStringLiteral("n")},
    });
    // process handles --help and unknown options itself and exits for them.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        complain(QStringLiteral("unexpected argument \"%1\"; see --help").arg(parser.positionalArguments().first()));
        return 2;
    }

    SimulatorConfig config;
    int model = config.model, delay = 0, seed = 1;
    // The checks stop at the first bad option; the interval limit, 0xFFFF * 5, keeps the interval
    // divided by 5 within 16 bits.
    if (!readInt(parser, QStringLiteral("model"), 0, 3, &model) || !readInt(parser, QStringLiteral("records"), 0, 10000000, &config.pastRecords)
        || !readInt(parser, QStringLiteral("interval"), 5, 0xFFFF * 5, &config.intervalSeconds)
        || !readInt(parser, QStringLiteral("volume-delay"), 0, 86400, &delay) || !readInt(parser, QStringLiteral("seed"), 0, 0x7FFFFFFF, &seed))
        return 2;
    // For example, --interval 62 is within range but is refused here.
    if (config.intervalSeconds % 5) {
        complain(QStringLiteral("--interval must be a multiple of 5 seconds"));
        return 2;
    }
    config.model = quint8(model);
    config.seed = quint32(seed);
    config.volumeDelayMs = delay * 1000;
    if (parser.isSet(QStringLiteral("unit"))) {
        const QString unit = parser.value(QStringLiteral("unit")).toLower();
        if (unit != QLatin1String("c") && unit != QLatin1String("f")) {
            complain(QStringLiteral("--unit takes c or f"));
            return 2;
        }
        config.unit = unit == QLatin1String("f") ? 1 : 0;
    }
    // Faults keep their command-line order, which decides the outcome, because the first matching
    // rule applies.
    for (const QString& text : parser.values(QStringLiteral("fault"))) {
        FaultRule rule;
        QString error;
        if (!FaultRule::parse(text, &rule, &error)) {
            complain(error);
            return 2;
        }
        config.faults.append(rule);
    }
    config.volume = !parser.isSet(QStringLiteral("no-volume"));
    config.volumeDir = parser.value(QStringLiteral("volume"));
    config.csvName = parser.value(QStringLiteral("csv-name"));
    if (parser.isSet(QStringLiteral("serial"))) {
        config.serialNumber = parser.value(QStringLiteral("serial"));
        // --serial with an empty value is refused as well as one over 32 characters.
        if (config.serialNumber.isEmpty() || config.serialNumber.size() > 32) {
            complain(QStringLiteral("--serial takes 1 to 32 characters"));
            return 2;
        }
    }

    // Catch the stop signals before anything is announced, so a stop right after start is clean.
    Console console;
    // Failing to catch the signals is not fatal; the quit command still works.
    if (!console.start())
        complain(QStringLiteral("cannot catch the stop signals; stop with the quit command"));
    QObject::connect(&console, &Console::stopRequested, &app, &QCoreApplication::quit);

    SimulatedLogger logger(config);
    // Failing to plug in exits with 1, while bad options exit with 2; a message left after a
    // successful plugIn is reported only as a warning.
    if (!logger.plugIn()) {
        complain(logger.errorString());
        return 1;
    }
    if (!logger.errorString().isEmpty())
        complain(logger.errorString());
    say(QStringLiteral("port: %1").arg(logger.portPath()));
    say(QStringLiteral("volume: %1").arg(logger.volumePath()));
    QObject::connect(&logger, &SimulatedLogger::volumeChanged, &app, [&logger](bool present) {
        say(QStringLiteral("volume %1: %2").arg(present ? QStringLiteral("appeared") : QStringLiteral("gone"),
                                                logger.volumePath()));
    });

    // Blank lines are ignored, and commands must match exactly; Console has already trimmed the
    // line.
    QObject::connect(&console, &Console::lineReceived, &app, [&logger](const QString& command) {
        if (command.isEmpty())
            return;
        if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else if (command == QLatin1String("unplug")) {
            logger.unplug();
            say(QStringLiteral("unplugged"));
        } else if (command == QLatin1String("plug")) {
            // The port is printed again after plugging back in, so a reader of standard output
            // gets it anew.
            if (logger.plugIn())
                say(QStringLiteral("port: %1").arg(logger.portPath()));
            else
                complain(logger.errorString());
        } else if (command == QLatin1String("start")) {
            logger.startRecording();
            say(QStringLiteral("recording"));
        } else if (command == QLatin1String("stop")) {
            logger.stopRecording();
            say(QStringLiteral("stopped"));
        } else if (command == QLatin1String("state")) {
            say(logger.describe());
        } else {
            complain(QStringLiteral("unknown command \"%1\"; commands: unplug, plug, start, stop, state, quit").arg(command));
        }
    });
    // Every path that ends the loop, whether quit, a stop signal or end of the event loop, reaches
    // the unplug below.
    const int rc = app.exec();
    logger.unplug();
    return rc;
}
