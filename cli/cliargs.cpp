/*
 * Turns the argument list into a CliOptions or an error message, in one pass over the arguments
 * followed by a chain of checks. The pass sorts each argument into either a long option, stored in
 * its field, or a positional word. The first positional word picks the command from kCommands, and
 * that command reads the rest: write assignments, profile save FILE, and the history and audit
 * actions. Then each option is checked against the commands it belongs to, and the first mismatch
 * ends the parse. --help and --version skip every check after the pass.
 */
#include "cliargs.h"

namespace {

// Maps a command word to its enum; commandName uses the same table in the other direction.
struct CommandEntry
{
    const char* name;
    CliOptions::Command command;
};

constexpr CommandEntry kCommands[] = {
    {"ports", CliOptions::Command::Ports},
    {"read", CliOptions::Command::Read},
    {"write", CliOptions::Command::Write},
    {"start", CliOptions::Command::Start},
    {"stop", CliOptions::Command::Stop},
    {"download", CliOptions::Command::Download},
    {"history", CliOptions::Command::History},
    {"watch", CliOptions::Command::Watch},
    {"profile", CliOptions::Command::Profile},
    {"audit", CliOptions::Command::Audit},
};

struct HistoryActionEntry
{
    const char* name;
    CliOptions::HistoryAction action;
    // When set, the action must be followed by exactly one FILE, which goes to historyFile.
    bool takesFile;
};

// Verify and compare do not take a single FILE; they collect their files as a list after the
// action.
constexpr HistoryActionEntry kHistoryActions[] = {
    {"list", CliOptions::HistoryAction::List, false},
    {"show", CliOptions::HistoryAction::Show, true},
    {"export", CliOptions::HistoryAction::Export, true},
    {"delete", CliOptions::HistoryAction::Delete, true},
    {"verify", CliOptions::HistoryAction::Verify, false},
    {"sign", CliOptions::HistoryAction::Sign, true},
    {"compare", CliOptions::HistoryAction::Compare, false},
    {"sync", CliOptions::HistoryAction::Sync, false},
};

// Only the error text is filled in; the success paths set ok explicitly.
CliParseResult failure(const QString& message)
{
    CliParseResult result;
    result.error = message;
    return result;
}

} // namespace

QString commandName(CliOptions::Command command)
{
    // A linear scan; a command that is not in the table, such as None, gives an empty string.
    for (const CommandEntry& entry : kCommands)
        if (entry.command == command)
            return QString::fromLatin1(entry.name);
    return QString();
}

CliParseResult parseArguments(const QStringList& args)
{
    CliOptions options;
    QStringList positional;
    // Set by a bare --; every argument after it is positional, even one that starts with a dash.
    bool optionsEnded = false;

    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Anything that is not a long option ends up in this branch: words after --, words without
        // a leading --, and -- itself.
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) || arg.size() == 2) {
            if (arg == QLatin1String("--") && !optionsEnded) {
                optionsEnded = true;
                continue;
            }
            // -h is the only short option.
            if (!optionsEnded && arg == QLatin1String("-h")) {
                options.help = true;
                continue;
            }
            // A dash word is rejected only before the command word; after the command a word like
            // -5 passes through as an argument, and a lone - is always positional.
            if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1
                && positional.isEmpty())
                return failure(QStringLiteral("unknown option \"%1\"").arg(arg));
            positional.append(arg);
            continue;
        }

        // Both --name=value and --name value are accepted. The split is at the first =, so
        // --comment=a=b gives the comment "a=b".
        QString name = arg.mid(2);
        QString value;
        bool hasValue = false;
        const int eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            hasValue = true;
        }

        // Flags reject an attached value, so --save=yes is an error rather than silently true.
        if (name == QLatin1String("save") || name == QLatin1String("download")) {
            if (hasValue)
                return failure(QStringLiteral("option --%1 takes no value").arg(name));
            (name == QLatin1String("save") ? options.save : options.watchDownload) = true;
            continue;
        }
        if (name == QLatin1String("with-id") || name == QLatin1String("start")) {
            if (hasValue)
                return failure(QStringLiteral("option --%1 takes no value").arg(name));
            (name == QLatin1String("start") ? options.startAfter : options.withId) = true;
            continue;
        }
        if (name == QLatin1String("help") || name == QLatin1String("verbose") || name == QLatin1String("version")) {
            if (hasValue)
                return failure(QStringLiteral("option --%1 takes no value").arg(name));
            if (name == QLatin1String("help"))
                options.help = true;
            else if (name == QLatin1String("verbose"))
                options.verbose = true;
            else
                options.version = true;
            continue;
        }

        // Each option that takes a value writes a QString field; when an option is given twice,
        // the later value wins.
        QString* target = nullptr;
        if (name == QLatin1String("port"))
            target = &options.port;
        else if (name == QLatin1String("volume"))
            target = &options.volume;
        else if (name == QLatin1String("csv"))
            target = &options.csvFile;
        else if (name == QLatin1String("xlsx"))
            target = &options.xlsxFile;
        else if (name == QLatin1String("pdf"))
            target = &options.pdfFile;
        else if (name == QLatin1String("history-dir"))
            target = &options.historyDir;
        else if (name == QLatin1String("profile"))
            target = &options.profileFile;
        else if (name == QLatin1String("db"))
            target = &options.database;
        else if (name == QLatin1String("configure"))
            target = &options.configureFile;
        else if (name == QLatin1String("since"))
            target = &options.since;
        else if (name == QLatin1String("action"))
            target = &options.actionFilter;
        else if (name == QLatin1String("meaning"))
            target = &options.meaning;
        else if (name == QLatin1String("comment"))
            target = &options.comment;
        else
            return failure(QStringLiteral("unknown option \"--%1\"").arg(name));

        // Without =, the next argument is the value whatever it looks like, so --comment --verbose
        // stores "--verbose" as the comment.
        if (!hasValue) {
            if (i + 1 >= args.size())
                return failure(QStringLiteral("option --%1 needs a value").arg(name));
            value = args.at(++i);
        }
        // An empty value is refused in both forms, --db= and --db "".
        if (value.isEmpty())
            return failure(QStringLiteral("option --%1 needs a non-empty value").arg(name));
        *target = value;
    }

    CliParseResult result;
    // Returns before any command check, so --version needs no command and options given to the
    // wrong command are not reported; unknown options have already failed above.
    if (options.help || options.version) {
        result.ok = true;
        result.options = options;
        return result;
    }
    if (positional.isEmpty())
        return failure(QStringLiteral("no command given"));

    const QString name = positional.takeFirst();
    // There is no break; the names are unique, so at most one entry matches.
    for (const CommandEntry& entry : kCommands)
        if (name == QLatin1String(entry.name))
            options.command = entry.command;
    if (options.command == CliOptions::Command::None)
        return failure(QStringLiteral("unknown command \"%1\"").arg(name));

    // --profile is the write's input; "profile save FILE" names the file to write.
    const bool profileOption = !options.profileFile.isEmpty();
    // write accepts FIELD=VALUE words, a --profile file, or both; the words themselves are not
    // checked here.
    if (options.command == CliOptions::Command::Write) {
        if (positional.isEmpty() && !profileOption)
            return failure(QStringLiteral("write needs at least one FIELD=VALUE, or --profile FILE"));
        options.assignments = positional;
    } else if (options.command == CliOptions::Command::Profile) {
        // For profile the file comes from save FILE, so --profile is refused here and the field is
        // filled from the positional word.
        if (profileOption)
            return failure(QStringLiteral("option --profile belongs to the write command"));
        if (positional.size() != 2 || positional.first() != QLatin1String("save"))
            return failure(QStringLiteral("profile needs save FILE"));
        // profileFile therefore holds the input of write but the output of profile save.
        options.profileFile = positional.at(1);
        if (options.profileFile.isEmpty())
            return failure(QStringLiteral("profile save needs a non-empty FILE"));
    } else if (options.command == CliOptions::Command::History) {
        if (positional.isEmpty())
            return failure(QStringLiteral("history needs one of list, show FILE, export FILE, delete FILE, "
                                          "verify [FILE...], sign FILE, compare FILE..., sync"));
        const QString action = positional.takeFirst();
        bool takesFile = false;
        // The action must match a table entry exactly; takesFile then decides whether one FILE is
        // taken before any list.
        for (const HistoryActionEntry& entry : kHistoryActions) {
            if (action == QLatin1String(entry.name)) {
                options.historyAction = entry.action;
                takesFile = entry.takesFile;
            }
        }
        if (options.historyAction == CliOptions::HistoryAction::None)
            return failure(QStringLiteral("unknown history command \"%1\"").arg(action));
        if (takesFile) {
            if (positional.isEmpty())
                return failure(QStringLiteral("history %1 needs a FILE").arg(action));
            options.historyFile = positional.takeFirst();
        }
        // compare needs at least one file in its list; verify may have none.
        if (options.historyAction == CliOptions::HistoryAction::Compare && positional.isEmpty())
            return failure(QStringLiteral("history compare needs at least one FILE"));
        if (options.historyAction == CliOptions::HistoryAction::Verify
            || options.historyAction == CliOptions::HistoryAction::Compare) {
            // Verify and compare take every remaining word as a file.
            options.historyFiles = positional;
            positional.clear();
        }
        // Any word left over is an error; for example, history show a b fails on "b".
        if (!positional.isEmpty())
            return failure(QStringLiteral("history %1 takes no further argument, got \"%2\"").arg(action, positional.first()));
        if (options.historyAction == CliOptions::HistoryAction::Sign) {
            // The value is checked only for sign; the later check keeps --meaning and --comment
            // away from every other command.
            const QStringList meanings{QStringLiteral("reviewed"), QStringLiteral("approved"), QStringLiteral("rejected")};
            if (options.meaning.isEmpty())
                return failure(QStringLiteral("history sign needs --meaning reviewed, approved or rejected"));
            if (!meanings.contains(options.meaning))
                return failure(QStringLiteral("--meaning must be reviewed, approved or rejected, not \"%1\"")
                                   .arg(options.meaning));
        }
    } else if (options.command == CliOptions::Command::Audit) {
        // A missing action becomes an empty string, which is reported apart from an unknown word.
        const QString action = positional.isEmpty() ? QString() : positional.takeFirst();
        if (action == QLatin1String("list"))
            options.auditAction = CliOptions::AuditAction::List;
        else if (action == QLatin1String("verify"))
            options.auditAction = CliOptions::AuditAction::Verify;
        else if (action.isEmpty())
            return failure(QStringLiteral("audit needs one of list, verify"));
        else
            return failure(QStringLiteral("unknown audit command \"%1\"").arg(action));
        if (!positional.isEmpty())
            return failure(QStringLiteral("audit %1 takes no further argument, got \"%2\"").arg(action, positional.first()));
    } else if (!positional.isEmpty()) {
        // No other command takes a positional word.
        return failure(QStringLiteral("%1 takes no argument, got \"%2\"").arg(name, positional.first()));
    }

    // The outputs belong to the commands that have samples to write.
    const bool download = options.command == CliOptions::Command::Download;
    // historyAction stays None outside the history command, so these flags are false there.
    const bool historyExport = options.historyAction == CliOptions::HistoryAction::Export;
    const bool historyCompare = options.historyAction == CliOptions::HistoryAction::Compare;
    // Holds references to the three output fields, each paired with its option name, so one loop
    // checks them all and names the option in the message.
    const struct {
        const QString& value;
        const char* option;
    } outputs[] = {{options.csvFile, "--csv"}, {options.xlsxFile, "--xlsx"}, {options.pdfFile, "--pdf"}};
    for (const auto& output : outputs) {
        // CSV, XLSX and PDF outputs are allowed for download and history export; history compare
        // allows only --pdf. For example, history compare a b --csv x fails while --pdf x passes.
        if (!output.value.isEmpty() && !download && !historyExport
            && !(historyCompare && QLatin1String(output.option) == QLatin1String("--pdf")))
            return failure(QStringLiteral("option %1 belongs to the download and history export commands")
                               .arg(QLatin1String(output.option)));
    }
    // history export must name at least one output.
    if (historyExport && options.csvFile.isEmpty() && options.xlsxFile.isEmpty() && options.pdfFile.isEmpty())
        return failure(QStringLiteral("history export needs at least one of --xlsx FILE, --pdf FILE, --csv FILE"));
    const bool watch = options.command == CliOptions::Command::Watch;
    if (options.watchDownload && !watch)
        return failure(QStringLiteral("option --download belongs to the watch command"));
    // --save is valid for download, and for watch only when --download is also given.
    if (options.save && !download && !(watch && options.watchDownload))
        return failure(QStringLiteral("option --save belongs to the download and watch --download commands"));
    const bool acts = download || watch || options.command == CliOptions::Command::History
        || options.command == CliOptions::Command::Audit || options.command == CliOptions::Command::Write
        || options.command == CliOptions::Command::Start || options.command == CliOptions::Command::Stop;
    if (!options.historyDir.isEmpty() && !acts)
        return failure(QStringLiteral("option --history-dir belongs to the write, start, stop, download, watch, history "
                                      "and audit commands"));
    const bool auditList = options.auditAction == CliOptions::AuditAction::List;
    // auditAction stays None outside the audit command, so --since or --action with any other
    // command fails here.
    if ((!options.since.isEmpty() || !options.actionFilter.isEmpty()) && !auditList)
        return failure(QStringLiteral("options --since and --action belong to the audit list command"));
    const bool sign = options.historyAction == CliOptions::HistoryAction::Sign;
    if ((!options.meaning.isEmpty() || !options.comment.isEmpty()) && !sign)
        return failure(QStringLiteral("options --meaning and --comment belong to the history sign command"));
    // --db is accepted with any history action, or with any command that set --save; the --save
    // check above limits those to download and watch --download.
    if (!options.database.isEmpty() && !options.save && options.command != CliOptions::Command::History)
        return failure(QStringLiteral("option --db belongs to download --save, watch --download --save and history"));
    if (profileOption && options.command != CliOptions::Command::Write && options.command != CliOptions::Command::Profile)
        return failure(QStringLiteral("option --profile belongs to the write command"));
    if (options.withId && options.command != CliOptions::Command::Profile)
        return failure(QStringLiteral("option --with-id belongs to the profile save command"));
    // --configure requires watch and --start requires --configure, so --start is in effect limited
    // to watch as well.
    if (!options.configureFile.isEmpty() && !watch)
        return failure(QStringLiteral("option --configure belongs to the watch command"));
    if (options.startAfter && options.configureFile.isEmpty())
        return failure(QStringLiteral("option --start belongs to watch --configure"));
    // For watch, loggers are found by USB identity, so --port is rejected even though other
    // commands accept it.
    if (watch && !options.port.isEmpty())
        return failure(QStringLiteral("watch finds every logger by its USB identity and takes no --port"));

    result.ok = true;
    result.options = options;
    return result;
}
