#include "commandpump.h"

#include "instrum.h"
#include "instrum_log.h"
#include "serialdevice.h"

#include <QPointer>
#include <QTimer>

namespace {
// Applies when a command asks for no time limit at all: waiting forever would stall the queue.
constexpr int kFallbackTimeoutMs = 500;
} // namespace

CommandPump::CommandPump(Instrum* owner)
    : m_owner(owner), m_startTimer(new QTimer(this)), m_timeoutTimer(new QTimer(this))
{
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(0);
    connect(m_startTimer, &QTimer::timeout, this, &CommandPump::start);
    m_timeoutTimer->setSingleShot(true);
    connect(m_timeoutTimer, &QTimer::timeout, this, &CommandPump::onTimeout);
}

CommandPump::~CommandPump() = default;

void CommandPump::addOnce(Command* command)
{
    add(command, Pump::PoolOnce, m_queue, "Instrum::addOnceCommand");
}

void CommandPump::addLoop(Command* command)
{
    add(command, Pump::PoolLoop, m_loops, "Instrum::addLoopCommand");
}

void CommandPump::add(Command* command, Pump::PoolMode mode, std::deque<Entry>& pool, const char* label)
{
    if (!command) {
        qCWarning(lcInstrum) << label << "null command ignored";
        return;
    }
    Entry entry;
    entry.command.reset(command);
    entry.mode = mode;
    entry.marker = m_owner->isMarker(*command);
    pool.push_back(std::move(entry));
    schedule();
}

void CommandPump::schedule()
{
    if (!m_startTimer->isActive())
        m_startTimer->start();
}

// Runs commands until one has to wait for its reply. Markers answered inside nextCommand are
// handled by this loop, not by recursion, however many of them are queued.
void CommandPump::start()
{
    if (m_inDispatch)
        return; // picked up again when the running nextCommand returns

    QPointer<CommandPump> alive(this);
    for (;;) {
        if (m_current.command) {
            if (!m_retryDue)
                return; // waiting for the reply
            m_retryDue = false;
            ++m_attempts;
        } else if (!takeNext()) {
            return;
        }
        const bool loop = m_current.mode == Pump::PoolLoop;
        dispatch();
        if (!alive)
            return;
        // Loop commands take one turn of the event loop each, so a queue of nothing but loop
        // commands cannot hold the thread.
        if (loop) {
            if (!m_current.command || m_retryDue)
                schedule();
            return;
        }
    }
}

bool CommandPump::takeNext()
{
    std::deque<Entry>& source = !m_queue.empty() ? m_queue : m_loops;
    if (source.empty())
        return false;
    m_current = std::move(source.front());
    source.pop_front();
    m_attempts = 1;
    m_retryDue = false;
    m_markerFailed = false;
    if (m_current.marker)
        m_openFailed = m_openFailed || m_current.precedingFailed;
    return true;
}

void CommandPump::dispatch()
{
    QPointer<CommandPump> alive(this);
    Command* command = m_current.command.get();
    m_inDispatch = true;
    m_owner->nextCommand(command, m_current.mode);
    if (!alive)
        return;
    m_inDispatch = false;
    m_retired.clear();
    // A driver that handled the command itself without writing it still gets a time-out, so
    // the queue cannot stall on a reply that never comes. Markers are exempt.
    if (m_current.command.get() == command && !m_current.marker && !m_retryDue && !m_timeoutTimer->isActive())
        armTimeout();
}

void CommandPump::armTimeout()
{
    if (!m_current.command || m_current.marker)
        return;
    const int timeout = m_current.command->timeout();
    m_timeoutTimer->start(timeout > 0 ? timeout : kFallbackTimeoutMs);
}

bool CommandPump::isInFlight(const Command* command) const
{
    return command && m_current.command.get() == command;
}

void CommandPump::onTimeout()
{
    if (!m_current.command || m_current.marker)
        return;
    qCDebug(lcInstrum).noquote() << "Instrum::onTimeout" << m_current.command->data().toHex();
    retry();
}

void CommandPump::writeFailed()
{
    if (!m_current.command || m_current.marker)
        return;
    qCDebug(lcInstrum).noquote() << "Instrum::writeFailed" << m_current.command->data().toHex();
    retry();
}

// One attempt of the command in flight failed: send the same frame again, or give the command
// up after its last attempt.
void CommandPump::retry()
{
    m_timeoutTimer->stop();
    if (m_attempts < Instrum::kMaxAttempts) {
        qCDebug(lcInstrum).noquote() << "Instrum::retry" << m_attempts + 1 << m_current.command->data().toHex();
        m_retryDue = true;
        schedule();
        return;
    }
    commandFailed();
}

void CommandPump::commandFailed()
{
    qCDebug(lcInstrum).noquote() << "Instrum::commandFailed" << m_current.command->data().toHex();
    const bool once = m_current.mode == Pump::PoolOnce;
    finishCurrent(false);
    if (once)
        skipToMarker();
}

void CommandPump::closeMarker()
{
    if (m_current.command && m_current.marker)
        finishCurrent(true);
}

void CommandPump::finishCurrent(bool ok)
{
    m_timeoutTimer->stop();
    m_retryDue = false;
    if (m_current.mode == Pump::PoolOnce) {
        if (m_current.marker) {
            m_lastOk = ok && !m_openFailed && !m_markerFailed;
            m_openFailed = false;
            m_markerFailed = false;
        } else if (!ok) {
            m_openFailed = true;
        }
    }

    Entry done = std::move(m_current);
    m_current = Entry();
    if (!done.marker)
        m_owner->commandDone(*done.command, ok);
    if (done.mode == Pump::PoolLoop)
        m_loops.push_back(std::move(done));
    else if (m_inDispatch)
        m_retired.push_back(std::move(done.command)); // its nextCommand still holds the pointer
    schedule();
}

// The rest of a failed sequence is not sent: a later command may depend on the one that failed
// (a write, then the read that checks it). The marker that ends the sequence stays.
void CommandPump::skipToMarker()
{
    while (!m_queue.empty() && !m_queue.front().marker) {
        qCDebug(lcInstrum).noquote() << "Instrum::skipToMarker" << m_queue.front().command->data().toHex();
        m_owner->commandDone(*m_queue.front().command, false);
        m_queue.pop_front();
    }
}

void CommandPump::response(Pump::ResponseResult result)
{
    if (!m_current.command) {
        qCDebug(lcInstrum) << "Instrum::response" << "no command in flight, ignored" << int(result);
        return;
    }
    if (m_current.marker && m_inDecode) {
        // Markers are never written, so a burst cannot be their answer: a late reply to an
        // earlier command must not close the marker while its own work (an import) still runs.
        qCDebug(lcInstrum) << "Instrum::response" << "reply while a marker is open, ignored" << int(result);
        return;
    }
    switch (result) {
    case Pump::ResponseWait:
        armTimeout();
        return;
    case Pump::ResponseSuccess:
        finishCurrent(true);
        return;
    case Pump::ResponseFailure:
        if (m_current.marker) {
            qCDebug(lcInstrum).noquote() << "Instrum::commandFailed" << m_current.command->data().toHex();
            finishCurrent(false);
        } else {
            retry();
        }
        return;
    case Pump::ResponseNone:
        break;
    }
    qCDebug(lcInstrum) << "Instrum::response" << "no result, ignored";
}

void CommandPump::onReadyRead(const QByteArray& data)
{
    QPointer<CommandPump> alive(this);
    const bool outer = !m_inDecode;
    m_inDecode = true;
    m_owner->decodeFrame(data);
    if (alive && outer)
        m_inDecode = false;
}

void CommandPump::onTransportClosed()
{
    m_sawClose = true;
    m_owner->m_active = false;
    transportClosed();
    emit m_owner->closed();
    schedule();
}

void CommandPump::transportClosed()
{
    m_timeoutTimer->stop();
    m_retryDue = false;

    if (m_current.command) {
        if (m_current.marker) {
            // A marker still inside its nextCommand (an import spinning the event loop) closes
            // when it answers; its sequence is failed either way.
            m_markerFailed = true;
            if (!m_inDispatch) {
                qCDebug(lcInstrum).noquote() << "Instrum::commandFailed" << m_current.command->data().toHex();
                finishCurrent(false);
            }
        } else {
            qCDebug(lcInstrum).noquote() << "Instrum::commandFailed" << m_current.command->data().toHex();
            finishCurrent(false);
        }
    }

    // Markers stay and are delivered in order; every other command is dropped and counts as a
    // failure of the sequence its next marker closes.
    std::deque<Entry> kept;
    bool droppedSinceMarker = false;
    for (Entry& entry : m_queue) {
        if (entry.marker) {
            entry.precedingFailed = entry.precedingFailed || droppedSinceMarker;
            droppedSinceMarker = false;
            kept.push_back(std::move(entry));
        } else {
            qCDebug(lcInstrum).noquote() << "Instrum::transportClosed" << "dropped" << entry.command->data().toHex();
            m_owner->commandDone(*entry.command, false);
            droppedSinceMarker = true;
        }
    }
    m_queue.swap(kept);

    if (m_inDispatch) {
        for (Entry& entry : m_loops)
            m_retired.push_back(std::move(entry.command));
    }
    m_loops.clear();

    // With no marker left to close it, the open sequence ends here and does not spoil the
    // verdict of whatever is queued after a reconnect.
    const bool markerOpen = m_current.command && m_current.marker;
    if (m_queue.empty() && !markerOpen)
        m_openFailed = false;
}

bool CommandPump::lastSequenceOk() const
{
    if (m_current.command && m_current.marker && m_current.mode == Pump::PoolOnce)
        return !(m_openFailed || m_markerFailed);
    return m_lastOk;
}

int CommandPump::pendingCount() const
{
    return int(m_queue.size() + m_loops.size());
}
