#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class SimulatedLogger;
struct SimulatorConfig;

// One run of logdesk-cli.
struct CliRun
{
    bool finished = false; // false: it had to be killed
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    qint64 elapsedMs = 0;

    // Standard output as a JSON object; empty (and a warning) when it is none.
    QJsonObject json() const;
    // For failure messages.
    QByteArray describe() const;
};

// Runs the tool while this process's event loop keeps running, so that a simulated logger in
// this process answers it. Killed after timeoutMs. With stdoutFile the standard output goes to
// that file instead.
CliRun runCli(const QStringList& args, int timeoutMs = 90000, const QString& stdoutFile = QString());

// As runCli, the tool started by this shell command, "$0" being the tool and "$@" its arguments:
// for limits and standard outputs a test sets up in the shell.
CliRun runCliUnder(const QString& shellCommand, const QStringList& args, int timeoutMs = 90000);

QString loggerSimPath();

// A simulated logger, plugged in; null (with a warning) when no pseudo-terminal could be made.
std::unique_ptr<SimulatedLogger> makeLogger(const SimulatorConfig& config);

// The request frames the logger received, as "id" or "id/sub-code" in hexadecimal: "01/00",
// "a1", "a2/01".
QStringList requestNames(const QList<QByteArray>& frames);
// The payload of a request frame (from the id on, without header and checksum).
QByteArray payloadOf(const QByteArray& frame);
// The frames whose payload starts with these bytes.
QList<QByteArray> framesStartingWith(const QList<QByteArray>& frames, const QByteArray& prefix);

// The logger's calendar time as the simulator counts it.
qint64 naiveTime(int year, int month, int day, int hour, int minute, int second);
