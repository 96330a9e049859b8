// Damaged and hostile history files through HistoryStore::open and the catalog: neither may crash,
// and whatever opens must save and open again unchanged.
//
// An input that starts like an SQLite database is the whole file (fuzz/corpus/fuzz_historyfile holds
// such files made to hang a reader: a table of the format replaced by an endless view). Any other input is a list of
// patches to a valid history file made at start-up (a whole file is too big for the fuzzer's
// inputs): the first byte picks the file, then records of [offset: 3 bytes LE][length: 1 byte][bytes],
// the offset taken modulo the file's size.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLOGDESK_FUZZ=ON -DLOGDESK_SANITIZE=ON
//   cmake --build build-fuzz --target fuzz_historyfile
//   QT_LOGGING_RULES='*.debug=false' build-fuzz/fuzz/fuzz_historyfile -max_len=4096 CORPUS_DIR
#include "historystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

QTemporaryDir* g_dir = nullptr;
QByteArray g_seeds[2];

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two downloads that reach every packed form: regular times and hundredths, irregular and invalid
// times with values only a double holds.
Download seedDownload(int which)
{
    Download d;
    d.device.serialNumber = QStringLiteral("SN-1");
    d.device.description = QStringLiteral("冷库");
    d.device.deviceTime = QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::LocalTime);
    d.device.htAlarmMode = 1;
    d.device.highTemp = 25;
    d.data.interval = 30;
    d.data.startTime = QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::LocalTime);
    d.marks = {{1711846800, 21.5, 40}, {Download::kInvalidTime, 0.5, 1}};
    d.downloadedAt = 1711846800;
    d.utcOffsetSeconds = 7200;
    d.programVersion = QStringLiteral("2.00");
    for (int i = 0; i < 40; ++i) {
        if (which == 0) {
            d.times.append(1711846800 + 30 * i);
            d.temperatures.append(20 + i * 0.25);
            d.humidities.append(40 + i * 0.5);
        } else {
            d.times.append(i % 7 == 3 ? Download::kInvalidTime : 1711846800 + 31 * i * i);
            d.temperatures.append((70 + i - 32) / 1.8);
            d.humidities.append(1000.0 + i / 3.0);
        }
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    static QCoreApplication app(*argc, *argv);
    // Every refused input would log a warning: quiet, so the time goes to fuzzing.
    QLoggingCategory::setFilterRules(QStringLiteral("logdesk.*=false"));
    // Memory-backed where the system has it: every input is written to a file.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fuzz_historyfile-XXXXXX")
                                                                   : QDir::tempPath() + QStringLiteral("/fuzz_historyfile-XXXXXX");
    g_dir = new QTemporaryDir(base);
    for (int which = 0; which < 2; ++which) {
        const HistorySaveResult saved = HistoryStore::save(seedDownload(which), g_dir->filePath(QStringLiteral("seed")));
        g_seeds[which] = readAll(saved.filePath);
        if (!saved.ok || g_seeds[which].isEmpty()) {
            std::fprintf(stderr, "fuzz_historyfile: no seed file: %s\n", qPrintable(saved.errorText));
            std::abort();
        }
    }
    QDir(g_dir->filePath(QStringLiteral("seed"))).removeRecursively();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    QByteArray file;
    if (input.startsWith(QByteArray("SQLite format 3\0", 16))) {
        file = input;
    } else {
        file = g_seeds[data[0] % 2];
        for (size_t at = 1; at + 4 <= size;) {
            const int offset = int((data[at] | data[at + 1] << 8 | data[at + 2] << 16) % uint32_t(file.size()));
            const int length = data[at + 3];
            at += 4;
            for (int k = 0; k < length && at < size; ++k, ++at) {
                if (offset + k < file.size())
                    file[offset + k] = char(data[at]);
            }
        }
    }

    const QString folder = g_dir->filePath(QStringLiteral("in"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/input.d");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
            std::abort();
    }
    HistoryStore::catalog(folder);
    const HistoryOpenResult opened = HistoryStore::open(path);
    if (opened.ok && !opened.download.isEmpty()) {
        Summary::compute(opened.download);
        const QString out = g_dir->filePath(QStringLiteral("out"));
        const HistorySaveResult saved = HistoryStore::save(opened.download, out);
        if (!saved.ok) {
            std::fprintf(stderr, "an opened download could not be saved again: %s\n", qPrintable(saved.errorText));
            std::abort();
        }
        const HistoryOpenResult again = HistoryStore::open(saved.filePath);
        if (!again.ok || again.download != opened.download) {
            std::fprintf(stderr, "a download changed on saving it again: %s\n", qPrintable(again.errorText));
            std::abort();
        }
        QDir(out).removeRecursively();
    }
    return 0;
}
