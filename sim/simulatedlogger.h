#pragma once

#include "faultscript.h"
#include "logsim_global.h"
#include "loggerstate.h"
#include "samplestore.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class FrameScanner;
class PtyEndpoint;
class QTemporaryDir;
class QTimer;
class SampleGenerator;
class VolumeWriter;

// How a simulated logger starts out.
struct LOGSIM_EXPORT SimulatorConfig
{
    quint8 model = 1;
    quint8 unit = 0;               // 0 Celsius, 1 Fahrenheit
    int pastRecords = 0;           // samples already stored at start, the last one "now"
    int intervalSeconds = 60;      // a multiple of 5
    int recording = -1;            // 1 on, 0 off, -1 on exactly when past records were made
    QString serialNumber;          // empty: one unique in this process
    QString description = QStringLiteral("Simulated logger");
    QString volumeDir;             // empty: a directory inside a temporary one
    QString csvName;               // empty: <serial number>.csv
    int volumeDelayMs = 0;         // the volume appears this long after plugging in
    bool volume = true;            // false: the volume never appears
    quint32 seed = 1;              // of the sample generator
    double excursionChance = 0.004; // per sample
    QList<FaultRule> faults;
};

// A logger on a pseudo-terminal with its storage volume. It answers the protocol from its
// state, records samples while recording, keeps the sample file on its volume, can misbehave
// on request (see FaultScript), and is found like a real logger once plugged in (it registers
// with VirtualDeviceSource, one of the extra device sources the USB layer consults).
class LOGSIM_EXPORT SimulatedLogger : public QObject
{
    Q_OBJECT
public:
    explicit SimulatedLogger(const SimulatorConfig& config = SimulatorConfig(), QObject* parent = nullptr);
    ~SimulatedLogger() override;

    // Opens a new pseudo-terminal and registers the device; the volume follows as configured.
    bool plugIn();
    // Plugs in on a pseudo-terminal made elsewhere, whose slave clients open as ttyPath: a test
    // bed that presents the logger to the system itself (a mocked device registry). The logger is
    // then not announced as a simulated device; the volume is written as usual.
    bool plugInOn(int masterFd, const QString& ttyPath);
    // Closes the pseudo-terminal, takes the volume away and unregisters the device. The logger
    // keeps its settings and samples (and keeps recording, as on battery).
    void unplug();
    bool isPluggedIn() const;

    QString portPath() const;      // the pseudo-terminal's slave; empty while unplugged
    QString volumePath() const;    // the volume's directory, present or not
    bool isVolumePresent() const;
    QString csvPath() const;
    QString errorString() const { return m_error; }

    LoggerState& state() { return m_state; }
    const LoggerState& state() const { return m_state; }
    const SampleStore& store() const { return m_store; }
    StoreSummary summary() const;
    FaultScript& faults() { return m_faults; }

    // Every request frame received, in order, exactly as it came.
    QList<QByteArray> receivedFrames() const { return m_received; }
    void clearReceivedFrames() { m_received.clear(); }

    // As the device-parameter write would.
    void startRecording();
    void stopRecording();
    // Records one sample stamped with the logger's clock now, recording or not.
    void recordSampleNow();
    // Stores a given sample as if measured (for tests that need known values).
    void storeSample(const Sample& sample);

    // The state, the port, the volume and the store, one "name: value" line each.
    QString describe() const;

signals:
    void pluggedIn();
    void unplugged();
    void volumeChanged(bool present);
    void requestReceived(const QByteArray& frame);
    void replySent(const QByteArray& bytes);
    void sampleRecorded();

private:
    bool finishPlugIn();
    void onBytes(const QByteArray& bytes);
    void handleRequest(const QByteArray& frame);
    QByteArray answer(quint8 id, const QByteArray& payload);
    void applyEffects(const WriteEffects& fx);
    void sendReply(const QByteArray& reply, quint8 id, int attempt);
    void sendNow(const QByteArray& bytes);
    void mountVolume();
    void beginRecording();
    void scheduleSample();
    void onSampleDue();
    void recordSample(qint64 time);
    void generatePast(int count);

    SimulatorConfig m_config;
    LoggerState m_state;
    SampleStore m_store;
    FaultScript m_faults;
    QString m_error;
    QList<QByteArray> m_received;
    std::unique_ptr<SampleGenerator> m_generator;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    std::unique_ptr<VolumeWriter> m_volume;
    std::unique_ptr<FrameScanner> m_scanner;
    PtyEndpoint* m_pty = nullptr;
    QTimer* m_volumeTimer = nullptr;
    QTimer* m_sampleTimer = nullptr;
    QTimer* m_partialTimer = nullptr;
    qint64 m_nextDue = 0;    // naive time of the next sample
    quint64 m_plugCount = 0; // replies scheduled for an earlier plug-in are dropped
    bool m_plugged = false;
    bool m_announced = false; // registered as a simulated device while plugged in
    mutable bool m_summaryValid = false;
    mutable StoreSummary m_summary;
};
