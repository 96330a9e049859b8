/*
 * Turns the process arguments into LaunchOptions with Qt's command-line parser, tolerating unknown
 * options that belong to the toolkit. It then checks what the parser cannot: a --port with no
 * path, a language other than EN or CN, and --demo together with --port. Only the first failing
 * check sets error and clears ok, because each later check runs only while ok holds. Help and
 * version are reported back, not acted on here.
 */
#include "launchoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

LaunchOptions LaunchOptions::parse(const QStringList& args)
{
    LaunchOptions result;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads, sets and downloads USB temperature and humidity data loggers."));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Start with a simulated logger plugged in, "
                                                 "with options and History kept apart from the real ones."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Use this serial device instead of searching for the logger."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption volume(QStringLiteral("volume"),
                                    QStringLiteral("Take the samples from this folder instead of the logger's volume."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the window once the logger is connected "
                                                       "(or after 20 seconds without one), then end."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("Show the program in this language for this run: EN (English) "
                                                     "or CN (Chinese). The language chosen in the Options dialog "
                                                     "stays as it is."),
                                      QStringLiteral("CODE"));
    parser.addOption(demo);
    parser.addOption(screenshot);
    parser.addOption(port);
    parser.addOption(volume);
    parser.addOption(language);
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption helpOption = parser.addHelpOption();

    // Unknown options belong to the toolkit (-platform, -style, ...): they are not an error here.
    parser.parse(args);
    const QStringList unknown = parser.unknownOptionNames();
    if (!parser.errorText().isEmpty()) {
        // The parser reports unknown options as errors as well; only a missing value counts.
        const bool onlyUnknown = !unknown.isEmpty() && parser.errorText().startsWith(QLatin1String("Unknown option"));
        if (!onlyUnknown) {
            result.ok = false;
            result.error = parser.errorText();
        }
    }
    result.demo = parser.isSet(demo);
    result.port = parser.value(port);
    result.volume = parser.value(volume);
    result.screenshot = parser.value(screenshot);
    // Upper-cased first, so --language cn is taken as CN.
    result.language = parser.value(language).toUpper();
    result.version = parser.isSet(versionOption);
    // The help option and help-all both count as a request for help.
    result.help = parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"));
    // The parser names the program from the application object.
    if (QCoreApplication::instance())
        result.helpText = parser.helpText();
    // isSet tells a --port given with an empty value apart from no --port at all; only the first
    // is refused.
    if (result.ok && parser.isSet(port) && result.port.isEmpty()) {
        result.ok = false;
        result.error = QStringLiteral("--port needs a path");
    }
    // Compared after upper-casing; a --language that was not given stays empty and passes.
    if (result.ok && parser.isSet(language) && result.language != QLatin1String("EN")
        && result.language != QLatin1String("CN")) {
        result.ok = false;
        result.error = QStringLiteral("--language takes EN or CN");
    }
    // Any non-empty port is refused together with demo; an empty one was already refused by the
    // port check.
    if (result.ok && result.demo && !result.port.isEmpty()) {
        result.ok = false;
        result.error = QStringLiteral("--demo and --port cannot be combined");
    }
    // Returned even when ok is false, with every flag that was parsed already filled in.
    return result;
}
