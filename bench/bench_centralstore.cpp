// The central store's upload of one million samples: binary COPY (what CentralStore::upload does)
// against batched INSERTs of 1,000 rows a statement, into a PostgreSQL server of its own in a
// temporary folder (as the tests start it).
//
//   build/bin/bench_centralstore [samples [SQL run before the upload]]
#include "pgserver.h"

#include <centralstore.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <libpq-fe.h>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

Download recording(int n, const QString& serial)
{
    Download d;
    d.device.serialNumber = serial;
    d.device.model = 1;
    d.device.interval = 30;
    d.data.interval = 30;
    d.announcedCount = n;
    d.times.reserve(n);
    d.temperatures.reserve(n);
    d.humidities.reserve(n);
    for (int i = 0; i < n; ++i) {
        d.times.append(1767225600 + 30 * qint64(i));
        d.temperatures.append(18.0 + 0.01 * (i % 500));
        d.humidities.append(40.0 + 0.1 * (i % 300));
    }
    return d;
}

// Rows of 1,000 samples a statement, every value a parameter, in one transaction.
double batchedInserts(const QString& url, qint64 downloadId, const Download& d)
{
    PGconn* conn = PQconnectdb(url.toUtf8().constData());
    QElapsedTimer clock;
    clock.start();
    PQclear(PQexec(conn, "BEGIN"));
    constexpr int kBatch = 1000;
    const QByteArray serial = d.device.serialNumber.toUtf8();
    const QByteArray id = QByteArray::number(downloadId);
    for (int start = 0; start < d.count(); start += kBatch) {
        const int n = std::min(kBatch, d.count() - start);
        QByteArray sql = "INSERT INTO samples (download_id, serial, t, temperature, humidity) VALUES ";
        QList<QByteArray> values;
        for (int i = 0; i < n; ++i) {
            const int p = i * 5;
            sql += QStringLiteral("%1($%2, $%3, to_timestamp($%4), $%5, $%6)")
                       .arg(i ? QStringLiteral(", ") : QString())
                       .arg(p + 1)
                       .arg(p + 2)
                       .arg(p + 3)
                       .arg(p + 4)
                       .arg(p + 5)
                       .toLatin1();
            values << id << serial << QByteArray::number(d.times.at(start + i))
                   << QByteArray::number(d.temperatures.at(start + i), 'g', 17)
                   << QByteArray::number(d.humidities.at(start + i), 'g', 17);
        }
        QVector<const char*> pointers;
        for (const QByteArray& v : values)
            pointers.append(v.constData());
        PGresult* r = PQexecParams(conn, sql.constData(), int(pointers.size()), nullptr, pointers.constData(),
                                   nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "insert failed: %s\n", PQerrorMessage(conn));
        PQclear(r);
    }
    PQclear(PQexec(conn, "COMMIT"));
    const double seconds = clock.nsecsElapsed() / 1e9;
    PQfinish(conn);
    return seconds;
}

// Processor time (user and system) of a process from /proc, in seconds; 0 where it cannot be read.
double processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

double ownSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    PgServer server;
    if (!server.start())
        return 1;
    const QString url = server.createDatabase(QStringLiteral("bench"));

    const Download d = recording(n, QStringLiteral("BENCH-COPY"));
    const Summary summary = Summary::compute(d);
    CentralStore store(url);
    if (!store.open().ok)
        return 1;
    // Where the time goes: this process's processor time (building the rows, libpq) and the server
    // process's that serves the store's connection (parsing the rows, the table, its indexes, the
    // log), apart from waiting on a busy machine.
    // A statement run on the made schema before the upload, to see what a part of it costs (for
    // example "DROP INDEX samples_serial_t").
    if (argc > 2 && server.sql(QString::fromLocal8Bit(argv[2]), "bench").isNull())
        return 1;
    const qint64 backend = server.sql(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = "
                                                     "'logdesk' AND datname = 'bench'"),
                                      "bench")
                               .toLongLong();
    const double serverBefore = processSeconds(backend);
    const double clientBefore = ownSeconds();
    QElapsedTimer clock;
    clock.start();
    const CentralResult sent = store.upload(d, summary);
    const double copySeconds = clock.nsecsElapsed() / 1e9;
    const double clientCpu = ownSeconds() - clientBefore;
    const double serverCpu = processSeconds(backend) - serverBefore;
    if (!sent.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(sent.errorText));
        return 1;
    }

    // The same samples by INSERT, under a second download of its own.
    const Download other = recording(n, QStringLiteral("BENCH-INSERT"));
    Download head = other;
    head.times.resize(1);
    head.temperatures.resize(1);
    head.humidities.resize(1);
    const CentralResult row = store.upload(head, Summary::compute(head));
    server.sql(QStringLiteral("DELETE FROM samples WHERE download_id = %1").arg(row.downloadId), "bench");
    const double insertSeconds = batchedInserts(url, row.downloadId, other);

    std::printf("samples %d\nupload by COPY (whole upload, one transaction) s %.2f\n"
                "  processor time: this program s %.2f, the server's process s %.2f\n"
                "batched INSERTs of 1000 rows s %.2f\n",
                n, copySeconds, clientCpu, serverCpu, insertSeconds);
    return 0;
}
