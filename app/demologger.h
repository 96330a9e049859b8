#pragma once

#include <QObject>

#include <memory>

class SimulatedLogger;

// The logger of the demo mode: a simulated logger in this process, recording, with some weeks
// of samples, plugged in a moment after start so the program meets it as a plugged-in logger.
class DemoLogger : public QObject
{
    Q_OBJECT
public:
    explicit DemoLogger(QObject* parent = nullptr);
    ~DemoLogger() override;

    // Plugs the logger in after delayMs.
    void plugInAfter(int delayMs);
    SimulatedLogger* logger() const { return m_logger.get(); }

private:
    void plugIn();

    std::unique_ptr<SimulatedLogger> m_logger;
};
