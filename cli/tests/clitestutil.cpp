/*
 * Test helpers that run the command-line tool as a child process and take apart the request frames
 * a simulated logger received. runProgram drives a local event loop until the child exits, fails
 * to start or times out, so a simulated logger living in this process keeps answering meanwhile.
 * runCli and runCliUnder only choose what to start. A frame holds its payload length at index 2
 * and the payload from index 3.
 */
#include "clitestutil.h"

#include <simulatedlogger.h>
#include <simwire.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

QJsonObject CliRun::json() const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    // Empty output, a syntax error or a top-level array all give an empty object, so a test's
    // later value checks fail instead of crashing.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning() << "not a JSON object:" << error.errorString() << out.left(400);
        return QJsonObject();
    }
    return doc.object();
}

QByteArray CliRun::describe() const
{
    return QByteArray("exit ") + QByteArray::number(exitCode) + (finished ? "" : " (killed)") + " after "
           + QByteArray::number(elapsedMs) + " ms; stderr: " + err.left(2000) + " stdout: " + out.left(600);
}

namespace {

CliRun runProgram(const QString& program, const QStringList& args, int timeoutMs, const QString& stdoutFile)
{
    CliRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the tool start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Under LeakSanitizer the list of suppressions used would end up in the tool's error output.
    if (env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"), env.value(QStringLiteral("LSAN_OPTIONS")) + QStringLiteral(":print_suppressions=0"));
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments(args);
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);

    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    // After other errors, such as a crash, QProcess also emits finished, which already ends the
    // loop. Only a failure to start never emits finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&] { run.out += process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [&] { run.err += process.readAllStandardError(); });

    QElapsedTimer clock;
    clock.start();
    timeout.start(timeoutMs);
    process.start();
    // A quit sent before exec() is lost. If start already failed, the loop is skipped instead of
    // waiting out the whole timeout.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec();
    run.elapsedMs = clock.elapsed();

    // Still running here means the timeout fired: the child is killed, and finished and exitCode
    // keep their defaults, false and -1.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    } else {
        run.finished = process.exitStatus() == QProcess::NormalExit && process.error() != QProcess::FailedToStart;
        run.exitCode = process.exitCode();
    }
    run.out += process.readAllStandardOutput();
    run.err += process.readAllStandardError();
    return run;
}

} // namespace

CliRun runCli(const QStringList& args, int timeoutMs, const QString& stdoutFile)
{
    return runProgram(QStringLiteral(LOGDESK_CLI_PATH), args, timeoutMs, stdoutFile);
}

CliRun runCliUnder(const QString& shellCommand, const QStringList& args, int timeoutMs)
{
    // sh -c takes the argument after the command as $0 and the rest as $@. The tool path therefore
    // becomes $0, and the tool's arguments follow it.
    return runProgram(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), shellCommand, QStringLiteral(LOGDESK_CLI_PATH)} + args,
                      timeoutMs, QString());
}

QString loggerSimPath()
{
    return QStringLiteral(LOGGER_SIM_PATH);
}

std::unique_ptr<SimulatedLogger> makeLogger(const SimulatorConfig& config)
{
    auto logger = std::make_unique<SimulatedLogger>(config);
    if (!logger->plugIn()) {
        qWarning() << "cannot plug in the simulated logger:" << logger->errorString();
        return nullptr;
    }
    return logger;
}

QStringList requestNames(const QList<QByteArray>& frames)
{
    QStringList names;
    for (const QByteArray& frame : frames) {
        const QByteArray payload = payloadOf(frame);
        if (payload.isEmpty()) {
            names.append(QStringLiteral("?"));
            continue;
        }
        const quint8 id = quint8(payload.at(0));
        // The id becomes two lowercase hex digits, so a payload starting A1 gives a1 and one
        // starting 01 00 gives 01/00.
        QString name = QString::fromLatin1(payload.left(1).toHex());
        // These ids carry a sub-code: 00 read, 01 write.
        if ((id <= 0x03 || id == 0xA2) && payload.size() > 1)
            name += QLatin1Char('/') + QString::fromLatin1(payload.mid(1, 1).toHex());
        names.append(name);
    }
    return names;
}

QByteArray payloadOf(const QByteArray& frame)
{
    // Frames shorter than five bytes give an empty payload, which requestNames lists as ?. The
    // length byte is read unsigned, and a length past the end yields only the bytes that are
    // there.
    if (frame.size() < 5)
        return QByteArray();
    return frame.mid(3, quint8(frame.at(2)));
}

QList<QByteArray> framesStartingWith(const QList<QByteArray>& frames, const QByteArray& prefix)
{
    QList<QByteArray> matching;
    for (const QByteArray& frame : frames)
        if (payloadOf(frame).startsWith(prefix))
            matching.append(frame);
    return matching;
}

qint64 naiveTime(int year, int month, int day, int hour, int minute, int second)
{
    SimWire::CalendarTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return SimWire::toNaive(t);
}
