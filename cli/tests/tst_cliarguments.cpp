/*
 * Checks the command-line parser and one volume message helper with table-driven Qt tests. Each
 * valid row feeds parseArguments a word list and compares the parsed command, port, volume, CSV
 * file, verbosity and write assignments against the row. Each bad row expects a failed parse whose
 * error text contains the word at fault, or, where that word is empty, a successful parse with
 * help set. A last test makes a temporary folder and a file in it, then checks that
 * CliRunner::namedVolumeProblem gives a different message for an existing folder, a file and a
 * missing path.
 */
#include "cliargs.h"
#include "clirunner.h"

#include <QTemporaryDir>
#include <QtTest>

// The command line: options anywhere, commands and their arguments, and the usage errors.
class TestCliArguments : public QObject
{
    Q_OBJECT
private slots:
    void acceptsValidCommandLines_data();
    void acceptsValidCommandLines();
    void rejectsBadCommandLinesNamingTheCulprit_data();
    void rejectsBadCommandLinesNamingTheCulprit();
    void namedVolumeProblemSaysWhatIsThere();
};

using Cmd = CliOptions::Command;

// The command column is an int so that the row can hold any Cmd value and the test compares it
// through an int cast; empty strings and false are what an absent option must leave behind.
void TestCliArguments::acceptsValidCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QStringList>("assignments");

    QTest::newRow("read") << QStringList{"read"} << int(Cmd::Read) << "" << "" << "" << false << QStringList();
    // Both the "--opt value" and "--opt=value" forms set a value, and options are accepted before
    // or after the command word.
    QTest::newRow("options before") << QStringList{"--port", "/dev/pts/3", "--volume=/tmp/v", "read"}
                                    << int(Cmd::Read) << "/dev/pts/3" << "/tmp/v" << "" << false << QStringList();
    QTest::newRow("options after") << QStringList{"download", "--csv", "out.csv", "--verbose", "--port=/dev/x"}
                                   << int(Cmd::Download) << "/dev/x" << "" << "out.csv" << true << QStringList();
    // Write arguments are kept verbatim and in their given order, including a space inside a value
    // and a leading minus sign.
    QTest::newRow("write keeps its arguments in order")
        << QStringList{"write", "interval=600", "description=a b", "lowTemp=-20.4"} << int(Cmd::Write) << ""
        << "" << "" << false << QStringList{"interval=600", "description=a b", "lowTemp=-20.4"};
    // The -- word ends option parsing, so "description=--x" becomes an assignment instead of an
    // unknown option, and -- itself is not kept among the assignments.
    QTest::newRow("after -- a value may start with dashes")
        << QStringList{"write", "--", "description=--x"} << int(Cmd::Write) << "" << "" << "" << false
        << QStringList{"description=--x"};
    QTest::newRow("ports") << QStringList{"ports"} << int(Cmd::Ports) << "" << "" << "" << false << QStringList();
    QTest::newRow("start") << QStringList{"start"} << int(Cmd::Start) << "" << "" << "" << false << QStringList();
    QTest::newRow("stop") << QStringList{"stop"} << int(Cmd::Stop) << "" << "" << "" << false << QStringList();
    // The history subcommand and its file take no part in assignments, while --csv after them
    // still fills csvFile.
    QTest::newRow("history export") << QStringList{"history", "export", "a.d", "--csv", "a.csv"} << int(Cmd::History)
                                    << "" << "" << "a.csv" << false << QStringList();
    // --download and --save pass here only because the command is watch; the bad rows refuse both
    // elsewhere.
    QTest::newRow("watch downloading and saving")
        << QStringList{"watch", "--download", "--save", "--volume", "/v"} << int(Cmd::Watch) << "" << "/v" << ""
        << false << QStringList();
}

void TestCliArguments::acceptsValidCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(int, command);
    QFETCH(QString, port);
    QFETCH(QString, volume);
    QFETCH(QString, csv);
    QFETCH(bool, verbose);
    QFETCH(QStringList, assignments);

    const CliParseResult r = parseArguments(args);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(int(r.options.command), command);
    QCOMPARE(r.options.port, port);
    QCOMPARE(r.options.volume, volume);
    QCOMPARE(r.options.csvFile, csv);
    QCOMPARE(r.options.verbose, verbose);
    QCOMPARE(r.options.assignments, assignments);
    // No valid row asks for help, so help must stay false.
    QVERIFY(!r.options.help);
}

void TestCliArguments::rejectsBadCommandLinesNamingTheCulprit_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named"); // empty: the help was asked for, which is no error

    // With no words at all the error must say "no command".
    QTest::newRow("nothing") << QStringList() << "no command";
    QTest::newRow("unknown command") << QStringList{"erase"} << "erase";
    QTest::newRow("unknown option") << QStringList{"--baud", "9600", "read"} << "--baud";
    QTest::newRow("unknown short option") << QStringList{"-x", "read"} << "-x";
    // An option at the very end with no value word and --volume= with an empty value are both
    // refused, each naming the option.
    QTest::newRow("option without value") << QStringList{"read", "--port"} << "--port";
    QTest::newRow("empty option value") << QStringList{"read", "--volume="} << "--volume";
    QTest::newRow("csv with read") << QStringList{"read", "--csv", "x.csv"} << "--csv";
    // Where something is missing, the error names a placeholder for it, such as FIELD=VALUE, FILE,
    // list or --xlsx.
    QTest::newRow("write without fields") << QStringList{"write"} << "FIELD=VALUE";
    QTest::newRow("read with an argument") << QStringList{"read", "now"} << "now";
    // Flags take no value even in the --flag=value form, so --verbose=1 and --version=2 are
    // refused.
    QTest::newRow("verbose with a value") << QStringList{"--verbose=1", "read"} << "--verbose";
    QTest::newRow("version with a value") << QStringList{"--version=2"} << "--version";
    QTest::newRow("pdf with read") << QStringList{"read", "--pdf", "r.pdf"} << "--pdf";
    QTest::newRow("save with history") << QStringList{"history", "list", "--save"} << "--save";
    QTest::newRow("history-dir with read") << QStringList{"read", "--history-dir", "h"} << "--history-dir";
    QTest::newRow("history alone") << QStringList{"history"} << "list";
    // --download and --save are refused outside watch and on a watch without --download; watch
    // also refuses --port.
    QTest::newRow("download flag without watch") << QStringList{"read", "--download"} << "--download";
    QTest::newRow("save with a plain watch") << QStringList{"watch", "--save"} << "--save";
    QTest::newRow("watch with a port") << QStringList{"watch", "--port", "/dev/ttyACM0"} << "--port";
    QTest::newRow("unknown history command") << QStringList{"history", "purge"} << "purge";
    QTest::newRow("history show without file") << QStringList{"history", "show"} << "FILE";
    QTest::newRow("history export without output") << QStringList{"history", "export", "a.d"} << "--xlsx";
    QTest::newRow("xlsx with history list") << QStringList{"history", "list", "--xlsx", "a.xlsx"} << "--xlsx";
    QTest::newRow("history list with a file") << QStringList{"history", "list", "a.d"} << "a.d";
    // --help wins over an unknown command: the parse succeeds with help set instead of naming
    // erase.
    QTest::newRow("help wins") << QStringList{"erase", "--help"} << "";
    QTest::newRow("short help") << QStringList{"-h"} << "";
}

void TestCliArguments::rejectsBadCommandLinesNamingTheCulprit()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);

    const CliParseResult r = parseArguments(args);
    if (named.isEmpty()) {
        QVERIFY(r.ok);
        QVERIFY(r.options.help);
        return;
    }
    QVERIFY(!r.ok);
    // A substring match lets the error wrap the culprit in any wording.
    QVERIFY2(r.error.contains(named), qPrintable(r.error));
}

// main is expanded here; the slot defined below it still runs, because moc registers every slot
// declared in the class.
QTEST_GUILESS_MAIN(TestCliArguments)
// The volume of --volume missing when the wait ended: a folder that is there now came late, and
// is no file.
void TestCliArguments::namedVolumeProblemSaysWhatIsThere()
{
    // Three paths, one per message: the temporary folder that exists, a file made inside it, and a
    // name inside it that was never created.
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(CliRunner::namedVolumeProblem(dir.path()).contains("appeared only after the wait"));
    QVERIFY(CliRunner::namedVolumeProblem(file.fileName()).contains("is a file, not a folder"));
    QVERIFY(CliRunner::namedVolumeProblem(dir.filePath("none")).contains("does not exist"));
}

#include "tst_cliarguments.moc"
