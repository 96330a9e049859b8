/*
 * Brings standard input and the stop signals into the Qt event loop. start makes standard input
 * non-blocking and watches it; onInput drains what is available, splits complete lines and emits
 * them, and reports end of input once. Signals use a pipe: the handler writes a byte, and a
 * notifier on the read end drains the pipe and emits stopRequested. The pipe and the saved flags
 * are process globals that start fills and the destructor restores, so one Console at a time is
 * assumed.
 */
#include "console.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler only writes a byte; the event loop does the rest.
int g_signalPipe[2] = {-1, -1};
// Standard input's flags before we made it non-blocking; a terminal shares them with the shell.
int g_stdinFlags = -1;

void onStopSignal(int)
{
    // errno is saved and restored because write may change it, and the interrupted code may be
    // about to read it; the pipe is non-blocking, so a full pipe cannot stall the handler.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

Console::Console(QObject* parent) : QObject(parent)
{
}

Console::~Console()
{
    if (g_stdinFlags >= 0) {
        ::fcntl(STDIN_FILENO, F_SETFL, g_stdinFlags);
        g_stdinFlags = -1;
    }
    if (g_signalPipe[0] >= 0) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

bool Console::start()
{
    g_stdinFlags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (g_stdinFlags >= 0)
        ::fcntl(STDIN_FILENO, F_SETFL, g_stdinFlags | O_NONBLOCK);
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &Console::onInput);

    // The pipe exists before any handler is installed, so the handler never writes to -1;
    // O_CLOEXEC keeps it out of child processes.
    if (::pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    m_signal = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signal, &QSocketNotifier::activated, this, &Console::onSignal);
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by a signal resume rather than fail with EINTR.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &sa, nullptr) == 0 && ::sigaction(SIGTERM, &sa, nullptr) == 0;
}

void Console::onInput()
{
    char buf[256];
    for (;;) {
        // The loop reads until the input is empty: EINTR retries, 0 means end of input, and any
        // other failure, including "would block", ends the pass.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            m_pending.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            // End of input: no more commands, but the logger keeps running until stopped.
            m_input->setEnabled(false);
            emit inputClosed();
        }
        break;
    }
    int nl;
    // Only complete lines are emitted; a tail without a newline stays in m_pending until more
    // input arrives, and trimming removes a trailing carriage return.
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(m_pending.left(nl)).trimmed();
        m_pending.remove(0, nl + 1);
        emit lineReceived(line);
    }
}

void Console::onSignal()
{
    char buf[16];
    // Draining every byte makes several quick signals end in a single stopRequested, with no stale
    // byte to wake the notifier again.
    while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
    }
    emit stopRequested();
}
