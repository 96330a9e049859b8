// logger-sim as a process: what it prints, its commands, its options and a clean stop.

#include "ptyclient.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the process's output until a line starts with the prefix; false if none comes.
bool waitForLine(QProcess& p, QByteArray& seen, const QString& prefix, QString* rest = nullptr)
{
    // Gives up after 10 s in total, however many lines arrive in that time. Each pass takes at
    // most one complete line off the front of seen.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        // Bytes that do not yet end in a newline stay in seen. The next call, even one for another
        // prefix, starts from them, so no output is lost between calls.
        seen += p.readAllStandardOutput();
        const int nl = seen.indexOf('\n');
        if (nl < 0) {
            // With no complete line yet, this waits up to 50 ms for more output instead of
            // spinning, and the loop then rechecks the 10 s budget.
            p.waitForReadyRead(50);
            continue;
        }
        const QByteArray line = seen.left(nl);
        // Lines that do not match are consumed and gone, so callers must look for prefixes in the
        // order the tool prints them.
        seen.remove(0, nl + 1);
        if (line.startsWith(prefix.toUtf8())) {
            if (rest)
                *rest = QString::fromUtf8(line.mid(prefix.size())).trimmed();
            return true;
        }
    }
    return false;
}

// Returns an empty string both when no matching line came and when the line held nothing after the
// prefix. Callers test isEmpty to catch either case.
QString lineAfter(QProcess& p, QByteArray& seen, const QString& prefix)
{
    QString rest;
    return waitForLine(p, seen, prefix, &rest) ? rest : QString();
}

} // namespace

class LoggerSimTool : public QObject
{
    Q_OBJECT

private slots:
    void printsPortAndVolumeAndObeysCommands();
    void stopsCleanlyOnTerminate();
    void badOptionsAreRefused_data();
    void badOptionsAreRefused();
    void helpDocumentsTheFaultSyntax();
};

void LoggerSimTool::printsPortAndVolumeAndObeysCommands()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString volume = dir.filePath(QStringLiteral("stick"));
    QProcess p;
    // Starts with three past records, unit f, a fixed serial, an explicit volume directory and CSV
    // name, and one fault that leaves only the first b2 request unanswered.
    p.start(QStringLiteral(LOGGER_SIM_PATH),
            {QStringLiteral("--records"), QStringLiteral("3"), QStringLiteral("--unit"), QStringLiteral("f"),
             QStringLiteral("--serial"), QStringLiteral("CLI42"), QStringLiteral("--volume"), volume,
             QStringLiteral("--csv-name"), QStringLiteral("log.csv"), QStringLiteral("--fault"),
             QStringLiteral("b2@1=none")});
    QVERIFY(p.waitForStarted());
    QByteArray seen;
    const QString port = lineAfter(p, seen, QStringLiteral("port: "));
    QVERIFY2(!port.isEmpty(), seen.constData());
    QCOMPARE(lineAfter(p, seen, QStringLiteral("volume: ")), volume);
    // The CSV file is already on the volume once the volume line has been printed.
    QVERIFY(QFileInfo::exists(volume + QStringLiteral("/log.csv")));

    // Another process opens the port and is answered.
    PtyClient client;
    QVERIFY(client.open(port));
    QCOMPARE(client.ask(QByteArray::fromHex("5aa501a1a101"), 13), frameOf("a10005" "434c493432"));
    // The client keeps every byte it receives, so the serial reply is cleared away before checking
    // that the next request brings nothing.
    client.clear();
    QVERIFY(client.send(frameOf("b2")));
    QCOMPARE(client.idle(300), QByteArray()); // the scripted fault
    // The second b2 attempt is past the @1 rule and gets its full 44-byte reply.
    QCOMPARE(client.ask(frameOf("b2"), 44).size(), 44);

    p.write("state\n");
    // The state command reports the three samples asked for with --records.
    QCOMPARE(lineAfter(p, seen, QStringLiteral("samples: ")), QStringLiteral("3"));
    p.write("stop\n");
    QVERIFY(waitForLine(p, seen, QStringLiteral("stopped")));
    p.write("unplug\n");
    QVERIFY(waitForLine(p, seen, QStringLiteral("unplugged")));
    // Unplugging takes the volume's file away. Plugging in prints a fresh port line and brings the
    // file back.
    QVERIFY(!QFileInfo::exists(volume + QStringLiteral("/log.csv")));
    p.write("plug\n");
    QVERIFY(!lineAfter(p, seen, QStringLiteral("port: ")).isEmpty());
    QVERIFY(QFileInfo::exists(volume + QStringLiteral("/log.csv")));
    // The unknown command does not end the process. Its message on standard error is checked only
    // after quit has let the process exit.
    p.write("bogus\n");
    p.write("quit\n");
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardError().contains("unknown command \"bogus\""));
    // The volume is gone with the logger; the directory given stays.
    QVERIFY(!QFileInfo::exists(volume + QStringLiteral("/log.csv")));
}

void LoggerSimTool::stopsCleanlyOnTerminate()
{
    QProcess p;
    // Without --volume, the tool picks the volume path itself and reports it on the volume line.
    p.start(QStringLiteral(LOGGER_SIM_PATH), {QStringLiteral("--records"), QStringLiteral("10")});
    QVERIFY(p.waitForStarted());
    QByteArray seen;
    QVERIFY(!lineAfter(p, seen, QStringLiteral("port: ")).isEmpty());
    const QString volume = lineAfter(p, seen, QStringLiteral("volume: "));
    QVERIFY(QFileInfo::exists(volume));
    // A normal exit with code 0 shows that the signal is handled and the tool shuts down by itself
    // rather than being killed.
    p.terminate(); // SIGTERM
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // The temporary volume is cleaned up.
    QVERIFY(!QFileInfo::exists(volume));
}

void LoggerSimTool::badOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row gives the bad arguments and a text that standard error must contain. For interval,
    // the value 7 is refused with a hint about multiples of 5.
    QTest::newRow("model") << QStringList{"--model", "7"} << "--model";
    QTest::newRow("interval") << QStringList{"--interval", "7"} << "multiple of 5";
    QTest::newRow("unit") << QStringList{"--unit", "k"} << "--unit";
    QTest::newRow("fault") << QStringList{"--fault", "01=explode"} << "explode";
    QTest::newRow("records") << QStringList{"--records", "many"} << "--records";
}

void LoggerSimTool::badOptionsAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(QStringLiteral(LOGGER_SIM_PATH), args);
    QVERIFY(p.waitForFinished(10000));
    // Every bad option ends the process with code 2 without any input on standard input.
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(p.readAllStandardError().contains(message.toUtf8()), qPrintable(message));
}

void LoggerSimTool::helpDocumentsTheFaultSyntax()
{
    QProcess p;
    p.start(QStringLiteral(LOGGER_SIM_PATH), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(10000));
    const QByteArray help = p.readAllStandardOutput();
    // Each phrase is checked on its own, so a failure names the one the help text lacks.
    for (const char* word : {"<id>[@<attempt>]=<kind>", "garbage", "truncate", "split", "delay", "checksum", "--volume-delay",
                             "--no-volume", "unplug, plug, start, stop, state, quit"})
        QVERIFY2(help.contains(word), word);
}

QTEST_GUILESS_MAIN(LoggerSimTool)
#include "tst_loggersim.moc"
