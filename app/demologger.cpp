/*
 * Builds a recording simulated logger holding three weeks of ten-minute samples and plugs it in
 * after a delay the caller chooses, so the program meets it like a real plugged-in logger. A
 * logger that fails to start is only reported in the log.
 */
#include "demologger.h"

#include "app_log.h"

#include <simulatedlogger.h>

#include <QTimer>

namespace {

// Three weeks at one sample every ten minutes.
constexpr int kPastRecords = 3 * 7 * 24 * 6;
// Ten minutes per sample: kPastRecords, which is 3024 records, then spans 21 days.
constexpr int kIntervalSeconds = 600;

} // namespace

DemoLogger::DemoLogger(QObject* parent) : QObject(parent)
{
    SimulatorConfig config;
    config.model = 1;
    config.pastRecords = kPastRecords;
    config.intervalSeconds = kIntervalSeconds;
    config.recording = 1;
    config.serialNumber = QStringLiteral("DEMO-0001");
    config.description = QStringLiteral("Demo logger, cold store");
    m_logger = std::make_unique<SimulatedLogger>(config);
    // The device ID is set on the logger's state after construction, not through the config.
    m_logger->state().settings().deviceId = 7;
}

DemoLogger::~DemoLogger() = default;

void DemoLogger::plugInAfter(int delayMs)
{
    QTimer::singleShot(delayMs, this, &DemoLogger::plugIn);
}

void DemoLogger::plugIn()
{
    if (!m_logger->plugIn())
        qCWarning(lcApp) << "DemoLogger::plugIn" << "the simulated logger did not start:" << m_logger->errorString();
    else
        qCDebug(lcApp) << "DemoLogger::plugIn" << m_logger->portPath() << m_logger->volumePath();
}
