/*
 * Runs the command-line tool's runner inside the test process, since simulated loggers plugged in
 * here are found by USB identity only from this process. runInProcess parses the arguments, hands
 * the runner two in-memory buffers for output and errors, and waits for its finished signal.
 * plugged makes a logger and plugs it in, after which ports, read and download find it without
 * --port or --volume.
 */
#include "clirunner.h"

#include <simulatedlogger.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// Without --port and --volume the tool finds the logger and its volume as the program does: by
// USB identity. Simulated loggers are found that way only inside their own process, so here the
// tool's runner works in the test's process.
class TestCliSearch : public QObject
{
    Q_OBJECT
private slots:
    void portsListsEveryLoggerPort();
    void readFindsTheLoggerByItsIdentity();
    void downloadFindsTheLoggersVolume();
};

namespace {

struct Outcome
{
    // Stays -1 when parsing fails or the runner does not finish within the wait.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome runInProcess(const QStringList& args)
{
    Outcome outcome;
    // A parse error returns at once with its message in err and exitCode -1; no runner is made.
    const CliParseResult parsed = parseArguments(args);
    if (!parsed.ok) {
        outcome.err = parsed.error.toUtf8();
        return outcome;
    }
    QBuffer out(&outcome.out);
    QBuffer err(&outcome.err);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    CliRunner runner(parsed.options, &out, &err);
    // The spy is set up before start, since the runner may emit finished during start itself; the
    // isEmpty check then skips the wait.
    QSignalSpy finished(&runner, &CliRunner::finished);
    runner.start();
    if (finished.isEmpty() && !finished.wait(60000))
        return outcome;
    // The first argument of the first finished signal is the exit code.
    outcome.exitCode = finished.first().first().toInt();
    return outcome;
}

std::unique_ptr<SimulatedLogger> plugged(int records, const QString& serial)
{
    SimulatorConfig config;
    // Past records give download something to fetch from the volume.
    config.pastRecords = records;
    config.recording = 0;
    config.serialNumber = serial;
    auto logger = std::make_unique<SimulatedLogger>(config);
    // Plugging in makes the logger visible to port and volume search; a failed plug-in gives null.
    if (!logger->plugIn())
        return nullptr;
    return logger;
}

} // namespace

void TestCliSearch::portsListsEveryLoggerPort()
{
    auto first = plugged(0, "SEARCH01");
    auto second = plugged(0, "SEARCH02");
    QVERIFY(first && second);

    const Outcome run = runInProcess({"ports"});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    // Each port is one line of two tab-separated fields; only the first, a suffix of a simulated
    // port path, is checked.
    QCOMPARE(lines.size(), 3); // two ports and the empty part after the last line end
    for (int i = 0; i < 2; ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        QCOMPARE(fields.size(), 2);
        QVERIFY(!fields.at(0).isEmpty());
        QVERIFY2(first->portPath().endsWith(QString::fromUtf8(fields.at(0)))
                     || second->portPath().endsWith(QString::fromUtf8(fields.at(0))),
                 lines.at(i));
    }

    second->unplug();
    first->unplug();
    const Outcome none = runInProcess({"ports"});
    // With both unplugged the search finds nothing: exit code 3 and nothing on stdout.
    QCOMPARE(none.exitCode, 3);
    QVERIFY(none.out.isEmpty());
    QVERIFY2(none.err.contains("no logger found"), none.err);
}

void TestCliSearch::readFindsTheLoggerByItsIdentity()
{
    auto logger = plugged(0, "SEARCH03");
    QVERIFY(logger);

    const Outcome run = runInProcess({"read"});
    QVERIFY2(run.exitCode == 0, run.err);
    const QJsonObject device = QJsonDocument::fromJson(run.out).object().value("device").toObject();
    QCOMPARE(device.value("serialNumber").toString(), QStringLiteral("SEARCH03"));
    QVERIFY(run.err.isEmpty());

    // With two loggers the first one found is used, and the user hears of the other.
    auto other = plugged(0, "SEARCH05");
    QVERIFY(other);
    const Outcome two = runInProcess({"read"});
    QVERIFY2(two.exitCode == 0, two.err);
    QVERIFY2(two.err.contains("2 loggers found"), two.err);
    const QString serial =
        QJsonDocument::fromJson(two.out).object().value("device").toObject().value("serialNumber").toString();
    // Which logger is found first is not fixed, so either serial number is accepted.
    QVERIFY2(serial == "SEARCH03" || serial == "SEARCH05", qPrintable(serial));
}

void TestCliSearch::downloadFindsTheLoggersVolume()
{
    auto logger = plugged(40, "SEARCH04");
    QVERIFY(logger);
    QVERIFY(logger->isVolumePresent());

    const Outcome run = runInProcess({"download"});
    QVERIFY2(run.exitCode == 0, run.err);
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    // All 40 past records come from the volume the search found.
    QCOMPARE(json.value("records").toArray().size(), 40);
    QCOMPARE(json.value("device").toObject().value("serialNumber").toString(), QStringLiteral("SEARCH04"));
}

QTEST_MAIN(TestCliSearch)
#include "tst_cli_search.moc"
