// Damaged and hostile History indexes (.logdesk-index) through the catalog: it may never crash or
// hang, and whatever the index holds, the catalog lists exactly the history files of the folder.
//
// An input that starts like an SQLite database is the whole index. Any other input is a list of
// patches to the index of a folder of two downloads made at start-up: records of
// [offset: 3 bytes LE][length: 1 byte][bytes], the offset taken modulo the index's size.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLOGDESK_FUZZ=ON -DLOGDESK_SANITIZE=ON
//   cmake --build build-fuzz --target fuzz_historyindex
//   QT_LOGGING_RULES='*.debug=false' build-fuzz/fuzz/fuzz_historyindex -max_len=65536 CORPUS_DIR
#include "historyindex.h"
#include "historystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;
QByteArray g_index;
QSet<QString> g_names;

QString folder()
{
    return g_dir->filePath(QStringLiteral("History"));
}

QString indexPath()
{
    return QDir(folder()).filePath(HistoryIndex::fileName());
}

Download seedDownload(int which)
{
    Download d;
    d.device.serialNumber = QStringLiteral("SN-%1").arg(which);
    d.device.description = QStringLiteral("冷库");
    d.data.interval = 30;
    d.downloadedAt = 1711846800 + which;
    for (int i = 0; i < 40; ++i) {
        d.times.append(1711846800 + 30 * i);
        d.temperatures.append(which == 0 ? 20 + i * 0.25 : qQNaN());
        d.humidities.append(40 + i * 0.5);
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("logdesk.*=false"));
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fuzz_historyindex-XXXXXX")
                                                                   : QDir::tempPath() + QStringLiteral("/fuzz_historyindex-XXXXXX");
    g_dir = new QTemporaryDir(base);
    for (int which = 0; which < 2; ++which) {
        const HistorySaveResult saved = HistoryStore::save(seedDownload(which), folder());
        if (!saved.ok) {
            std::fprintf(stderr, "fuzz_historyindex: no seed file: %s\n", qPrintable(saved.errorText));
            std::abort();
        }
        g_names.insert(saved.entry.fileName);
    }
    // The index believes rows only of files that had been still for a while: wait that long once,
    // so the rows the fuzzer changes are the ones the catalog would otherwise answer from.
    QThread::msleep(3200);
    HistoryStore::catalog(folder());
    QFile f(indexPath());
    if (!f.open(QIODevice::ReadOnly) || (g_index = f.readAll()).isEmpty()) {
        std::fprintf(stderr, "fuzz_historyindex: no index was made\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    QByteArray index;
    if (input.startsWith(QByteArray("SQLite format 3\0", 16))) {
        index = input;
    } else {
        index = g_index;
        for (size_t at = 0; at + 4 <= size;) {
            const int offset = int((data[at] | data[at + 1] << 8 | data[at + 2] << 16) % uint32_t(index.size()));
            const int length = data[at + 3];
            at += 4;
            for (int k = 0; k < length && at < size; ++k, ++at) {
                if (offset + k < index.size())
                    index[offset + k] = char(data[at]);
            }
        }
    }
    QFile::remove(indexPath() + QStringLiteral("-journal"));
    {
        QFile f(indexPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(index) != index.size())
            std::abort();
    }
    QSet<QString> listed;
    for (const HistoryEntry& e : HistoryStore::catalog(folder())) {
        if (listed.contains(e.fileName)) {
            std::fprintf(stderr, "a file was listed twice: %s\n", qPrintable(e.fileName));
            std::abort();
        }
        listed.insert(e.fileName);
    }
    if (listed != g_names) {
        std::fprintf(stderr, "the catalog does not list the folder's files\n");
        std::abort();
    }
    return 0;
}
