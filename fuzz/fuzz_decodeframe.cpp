// Arbitrary chunks from the serial line into the frame check and every reply decoder: nothing
// may read past the chunk, crash or leak, whatever the bytes.
#include <loglink.h>

#include <QApplication>
#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace {

// Reaches the protected entry the transport drives.
class FuzzLoglink : public Loglink
{
public:
    using Loglink::decodeFrame;
};

QApplication* g_app = nullptr;
FuzzLoglink* g_link = nullptr;

} // namespace

// The system's font configuration keeps allocations of its first use (the QApplication's
// default font) without a reference the leak checker can see; they are not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("logdesk.*=false"));
    // The handler owns a widget, so a QApplication must exist. Both live until the process
    // ends; they are never destroyed, so nothing of theirs is torn down while the run exits.
    g_app = new QApplication(*argc, *argv);
    g_link = new FuzzLoglink;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray chunk(reinterpret_cast<const char*>(data), int(qMin<size_t>(size, 4096)));
    g_link->decodeFrame(chunk);
    (void)Loglink::checkFrame(chunk);
    // The decoders are public and must hold against any chunk, not only a checked frame.
    g_link->decodeDeviceParam(chunk);
    g_link->decodeAlarmParam(chunk);
    g_link->decodeLanguage(chunk);
    g_link->decodeDeviceSN(chunk);
    g_link->decodeDeviceDesc(chunk);
    g_link->decodeStoreInfo(chunk);
    g_link->decodeMarkData(chunk);
    g_link->decodeAlarmInfo(chunk);
    g_link->decodeConfigTime(chunk);
    g_link->decodeAlarmData(chunk);
    g_link->getDataStore().clear();
    return 0;
}
