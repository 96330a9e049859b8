/*
 * Runs 1,000 read-then-write cycles through Loglink on ten simulated loggers at once, each driven
 * by its own Cycler that chains requests through Loglink's completion signals. Every cycle changes
 * a few settings, and at the end each logger must hold the values last written, with no failed
 * sequence. Heap use is sampled once after the warm-up cycles and again at the end, and the growth
 * must stay under 1 MiB; under AddressSanitizer that check is skipped.
 */
#include "clitestutil.h"

#include <loglink.h>
#include <simulatedlogger.h>

#include <QtTest>

#include <malloc.h>

// Many read/write cycles through Loglink against simulated loggers, as the tool and the program
// run them: every sequence must succeed, and the heap must not grow with the cycles. Under
// AddressSanitizer the heap figures mean nothing; LeakSanitizer checks for leaks at exit instead.
class TestCliSoak : public QObject
{
    Q_OBJECT
private slots:
    void thousandReadWriteCyclesKeepMemoryFlat();
};

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__; Clang reports the sanitizer through __has_feature instead.
#define LOGDESK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOGDESK_ASAN 1
#endif
#endif

namespace {

constexpr int kLoggers = 10;        // run side by side, so the cycles take a tenth of the time
constexpr int kCyclesEach = 100;    // 1,000 cycles in all
// Counted over all loggers together, not per logger.
constexpr int kWarmUpCycles = 200;  // caches and pools are filled by then
// 1 MiB of heap growth after the warm-up is tolerated.
constexpr qint64 kAllowedGrowth = 1024 * 1024;

qint64 heapInUse()
{
    // Bytes in allocated heap blocks, as the glibc allocator reports them.
    return qint64(mallinfo2().uordblks);
}

// One logger and its handler, cycling read, write, read, write...
class Cycler : public QObject
{
public:
    Cycler(SimulatedLogger* logger, int* totalCycles, std::function<void()> onCycle)
        : m_logger(logger), m_total(totalCycles), m_onCycle(std::move(onCycle))
    {
        // Parented to the Cycler, so it is destroyed with it.
        m_link = new Loglink(this);
        connect(m_link, &Loglink::ReadParamCompleted, this, &Cycler::readDone);
        connect(m_link, &Loglink::WriteParamCompleted, this, &Cycler::writeDone);
    }

    bool start()
    {
        // The first readParam starts the chain: each completion signal triggers the next request
        // until kCyclesEach cycles are done.
        if (!m_link->openDevice(m_logger->portPath(), QSerialPort::Baud115200, QSerialPort::Data8,
                                QSerialPort::NoParity, QSerialPort::OneStop))
            return false;
        m_link->readParam();
        return true;
    }

    int cycles = 0;
    int failures = 0;
    bool done = false;
    DeviceParam lastWritten;

private:
    void readDone()
    {
        // A failed read is counted, but the cycle still writes, so the cycle count stays fixed.
        if (!m_link->lastSequenceOk())
            ++failures;
        DeviceParam param = m_link->getDeviceParam();
        // deviceId, description and highTemp change every cycle so the final check can tell the
        // last write from an earlier one; cycles % 200 keeps deviceId within a quint8.
        param.deviceId = quint8(cycles % 200);
        param.description = QStringLiteral("soak %1").arg(cycles);
        param.highTemp = -20.4 + (cycles % 10);
        param.writeFlag = 1;
        lastWritten = param;
        m_link->writeParam(param);
    }

    void writeDone()
    {
        if (!m_link->lastSequenceOk())
            ++failures;
        // The simulator's log of received frames is dropped every cycle, so it does not grow with
        // the cycles and count as heap growth.
        m_logger->clearReceivedFrames();
        ++cycles;
        ++*m_total;
        m_onCycle();
        if (cycles < kCyclesEach)
            m_link->readParam();
        else
            done = true;
    }

    SimulatedLogger* m_logger;
    Loglink* m_link = nullptr;
    int* m_total;
    std::function<void()> m_onCycle;
};

} // namespace

void TestCliSoak::thousandReadWriteCyclesKeepMemoryFlat()
{
    std::vector<std::unique_ptr<SimulatedLogger>> loggers;
    std::vector<std::unique_ptr<Cycler>> cyclers;
    int total = 0;
    qint64 heapAfterWarmUp = -1;
    auto onCycle = [&] {
        // total rises by one per completed cycle, so it equals 200 exactly once and the heap is
        // sampled there.
        if (total == kWarmUpCycles)
            heapAfterWarmUp = heapInUse();
    };
    for (int i = 0; i < kLoggers; ++i) {
        SimulatorConfig config;
        config.recording = 0;
        loggers.push_back(makeLogger(config));
        QVERIFY(loggers.back());
        cyclers.push_back(std::make_unique<Cycler>(loggers.back().get(), &total, onCycle));
        QVERIFY(cyclers.back()->start());
    }

    // Spins the event loop until every Cycler is done or 240 s pass.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(cyclers.begin(), cyclers.end(), [](const auto& c) { return c->done; }),
                             240000);

    QCOMPARE(total, kLoggers * kCyclesEach);
    for (int i = 0; i < kLoggers; ++i) {
        QCOMPARE(cyclers[i]->failures, 0);
        const LoggerSettings& s = loggers[i]->state().settings();
        QCOMPARE(s.deviceId, cyclers[i]->lastWritten.deviceId);
        QCOMPARE(QString::fromLatin1(s.description), cyclers[i]->lastWritten.description);
        // The last write happened at cycles 99: -20.4 + 9 = -11.4, held as -1140 hundredths.
        QCOMPARE(int(s.highTemp), qRound(cyclers[i]->lastWritten.highTemp * 100));
    }

#if defined(LOGDESK_ASAN)
    Q_UNUSED(heapAfterWarmUp);
    Q_UNUSED(kAllowedGrowth);
    qInfo("heap growth not measured under AddressSanitizer");
#else
    const qint64 heapAtEnd = heapInUse();
    // A value above zero proves the warm-up sample was taken.
    QVERIFY(heapAfterWarmUp > 0);
    qInfo("heap in use after %d cycles: %lld bytes, after %d: %lld bytes", kWarmUpCycles, heapAfterWarmUp,
          total, heapAtEnd);
    QVERIFY2(heapAtEnd - heapAfterWarmUp < kAllowedGrowth,
             qPrintable(QStringLiteral("the heap grew by %1 bytes over %2 cycles")
                            .arg(heapAtEnd - heapAfterWarmUp)
                            .arg(total - kWarmUpCycles)));
#endif
    // Cyclers go first, since each holds a raw pointer to its logger.
    cyclers.clear();
    loggers.clear();
}

QTEST_MAIN(TestCliSoak)
#include "tst_cli_soak.moc"
