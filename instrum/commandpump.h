#pragma once

#include "command.h"

#include <QObject>
#include <deque>
#include <memory>
#include <vector>

class Instrum;
class QTimer;

// Queue and state machine behind Instrum: one command in flight at a time, its time-out and
// retries, skipping to the end of a failed sequence, and the per-sequence verdict.
//
// Commands are started only from start(), which a zero timer runs, never from inside
// response() or nextCommand(): a driver may answer inside nextCommand or spin the event loop
// there, and neither may start the next command early or recurse.
class CommandPump : public QObject
{
    Q_OBJECT
public:
    explicit CommandPump(Instrum* owner);
    ~CommandPump() override;

    void addOnce(Command* command);
    void addLoop(Command* command);
    void response(Pump::ResponseResult result);
    // The transport closed: fail the command in flight, drop every queued command that is no
    // marker and let the markers through, so every open sequence still ends.
    void transportClosed();
    // Arms the time-out of the command in flight after the default nextCommand wrote it.
    void armTimeout();
    // Write of the command in flight failed: counts as a failed attempt.
    void writeFailed();
    // A marker reached the default nextCommand, which never writes one: closed at once.
    void closeMarker();

    bool lastSequenceOk() const;
    int pendingCount() const;
    bool isInFlight(const Command* command) const;

    // Set whenever the transport's closed() came in; lets Instrum::close tell whether the
    // transport was still open.
    bool m_sawClose = false;

public slots:
    void onReadyRead(const QByteArray& data);
    void onTransportClosed();

private:
    struct Entry {
        std::unique_ptr<Command> command;
        Pump::PoolMode mode = Pump::PoolOnce;
        bool marker = false;
        // A command between the previous marker and this one was dropped when the transport
        // closed.
        bool precedingFailed = false;
    };

    // Queues a command for its pool; label names the public call in the warning for a null one.
    void add(Command* command, Pump::PoolMode mode, std::deque<Entry>& pool, const char* label);
    void schedule();
    void start();
    bool takeNext();
    void dispatch();
    void onTimeout();
    void attemptFailed();
    void retry();
    void commandFailed();
    void finishCurrent(bool ok);
    void skipToMarker();

    Instrum* m_owner;
    QTimer* m_startTimer;
    QTimer* m_timeoutTimer;
    std::deque<Entry> m_queue;
    std::deque<Entry> m_loops;
    Entry m_current;
    // Commands closed while their nextCommand still runs; deleted once it has returned.
    std::vector<std::unique_ptr<Command>> m_retired;
    int m_attempts = 0;
    bool m_retryDue = false;
    bool m_inDispatch = false;
    bool m_inDecode = false;
    // A command of the sequence now open (up to the next marker) failed.
    bool m_openFailed = false;
    // The marker in flight is to be closed as failed whatever it reports (the transport closed).
    bool m_markerFailed = false;
    // Verdict of the sequence closed by the latest marker.
    bool m_lastOk = true;
};
