// Arbitrary sample-file contents through the fast reader and through the general conversions:
// both must give the same rows, and neither may crash. The first byte picks the locale codec the
// text falls back to (UTF-8, Latin-1, windows-1252, GBK), the rest is the file.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLOGDESK_FUZZ=ON -DLOGDESK_SANITIZE=ON
//   cmake --build build-fuzz --target fuzz_samplecsv
//   QT_LOGGING_RULES='*.debug=false' build-fuzz/fuzz/fuzz_samplecsv -max_len=2048 CORPUS_DIR
#include "samplereadings.h"
#include "textcodec.h"


#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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
    static const char* const locales[] = {"UTF-8", "ISO-8859-1", "windows-1252", "GBK"};
    if (!TextCodec::setLocaleEncoding(locales[data[0] % 4]))
        return 0;
    const QByteArray content(reinterpret_cast<const char*>(data + 1), int(size - 1));

    const QString difference = sampleReadingDifference(content);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "fast and general readings differ: %s\n", qPrintable(difference));
        std::abort();
    }
    return 0;
}
