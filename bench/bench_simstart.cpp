// Benchmark of the simulator's start with many past samples: generating them, writing the
// sample file when the volume appears, and answering the store information once.
//
//   bench_simstart [N]...     sample counts (default 100000 and 1000000)

#include "replyencoder.h"
#include "simulatedlogger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Peak resident memory in kB from VmHWM; -1 when /proc/self/status is unreadable or lacks the
// line.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    // Every argument is taken as a count; one that is not a number becomes 0 samples.
    for (const QString& arg : app.arguments().mid(1))
        counts << arg.toInt();
    if (counts.isEmpty())
        counts = {100000, 1000000};
    std::printf("%10s %10s %10s %10s %12s %10s\n", "samples", "generate", "volume", "summary", "file MB", "peak MB");
    // VmHWM never falls, so each row's peak is the largest reached so far in this process,
    // including earlier counts.
    for (int n : counts) {
        SimulatorConfig config;
        config.pastRecords = n;
        config.recording = 0;
        QElapsedTimer t;
        t.start();
        SimulatedLogger logger(config);
        // Constructing the logger is what the generate column times.
        const double generate = t.nsecsElapsed() / 1e9;
        t.restart();
        if (!logger.plugIn()) {
            std::fprintf(stderr, "bench_simstart: %s\n", qPrintable(logger.errorString()));
            return 1;
        }
        const double volume = t.nsecsElapsed() / 1e9;
        t.restart();
        // The reply is encoded only to time it and is otherwise discarded.
        const QByteArray reply = ReplyEncoder::storeInfo(logger.state().settings(), logger.summary());
        const double summary = t.nsecsElapsed() / 1e9;
        std::printf("%10d %9.3fs %9.3fs %9.3fs %12.1f %10.1f\n", n, generate, volume, summary,
                    QFileInfo(logger.csvPath()).size() / 1e6, peakKb() / 1024.0);
        Q_UNUSED(reply);
    }
    return 0;
}
