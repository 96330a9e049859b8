// Arbitrary sample-file contents through the fast reader and through the general conversions:
// both must give the same rows, and neither may crash. The first byte picks the locale codec the
// text falls back to (UTF-8, Latin-1, windows-1252, GBK), the rest is the file.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLOGDESK_FUZZ=ON -DLOGDESK_SANITIZE=ON
//   cmake --build build-fuzz --target fuzz_samplecsv
//   QT_LOGGING_RULES='*.debug=false' build-fuzz/fuzz/fuzz_samplecsv -max_len=2048 CORPUS_DIR
#include "samplecsv.h"

#include <QBuffer>
#include <QTextCodec>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Parsed
{
    SampleCsv::Summary summary;
    QList<QDateTime> times;
    QList<double> temperatures;
    QList<double> humidities;
};

Parsed parse(const QByteArray& content, bool plain)
{
    Parsed parsed;
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    const SampleCsv::Columns columns{&parsed.times, &parsed.temperatures, &parsed.humidities};
    parsed.summary = plain ? SampleCsv::appendRowsPlain(&buffer, columns) : SampleCsv::appendRows(&buffer, columns);
    return parsed;
}

bool sameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool sameTime(const QDateTime& a, const QDateTime& b)
{
    if (a.isValid() != b.isValid() || a.timeSpec() != b.timeSpec() || a.date() != b.date() || a.time() != b.time())
        return false;
    return !a.isValid() || (a == b && a.offsetFromUtc() == b.offsetFromUtc());
}

[[noreturn]] void mismatch(const char* what, int row)
{
    std::fprintf(stderr, "fast and general readings differ: %s in row %d\n", what, row);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A zone with daylight saving, so transitions are reachable.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    static QTextCodec* const codecs[] = {QTextCodec::codecForMib(106), QTextCodec::codecForMib(4),
                                         QTextCodec::codecForName("windows-1252"), QTextCodec::codecForName("GBK")};
    QTextCodec* codec = codecs[data[0] % 4];
    if (!codec)
        return 0;
    QTextCodec::setCodecForLocale(codec);
    const QByteArray content(reinterpret_cast<const char*>(data + 1), int(size - 1));

    const Parsed fast = parse(content, false);
    const Parsed plain = parse(content, true);
    if (fast.summary.rows != plain.summary.rows || fast.times.size() != plain.times.size()
        || fast.temperatures.size() != plain.temperatures.size() || fast.humidities.size() != plain.humidities.size())
        mismatch("row count", -1);
    if (fast.summary.fahrenheit != plain.summary.fahrenheit)
        mismatch("unit", -1);
    for (int i = 0; i < plain.times.size(); ++i) {
        if (!sameTime(fast.times.at(i), plain.times.at(i)))
            mismatch("time", i);
        if (!sameNumber(fast.temperatures.at(i), plain.temperatures.at(i)))
            mismatch("temperature", i);
        if (!sameNumber(fast.humidities.at(i), plain.humidities.at(i)))
            mismatch("humidity", i);
    }
    return 0;
}
