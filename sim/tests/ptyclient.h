#pragma once

// The client's end of the simulator's pseudo-terminal, as a test drives it: raw bytes out,
// bursts in, each with the time it arrived.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSocketNotifier>
#include <QString>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// 5A A5 N payload, then the sum of all those bytes, low byte first.
inline QByteArray frameOf(const char* payloadHex)
{
    const QByteArray payload = QByteArray::fromHex(payloadHex);
    QByteArray f = QByteArray::fromHex("5aa5") + char(payload.size()) + payload;
    quint16 sum = 0;
    for (char c : f)
        sum = quint16(sum + quint8(c));
    return f + char(sum & 0xFF) + char(sum >> 8);
}

class PtyClient
{
public:
    struct Burst
    {
        qint64 atMs;
        QByteArray bytes;
    };

    ~PtyClient() { close(); }

    bool open(const QString& path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        termios tio {};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fd, TCSANOW, &tio);
        m_notifier.reset(new QSocketNotifier(m_fd, QSocketNotifier::Read));
        QObject::connect(m_notifier.data(), &QSocketNotifier::activated, [this] { readAll(); });
        m_clock.start();
        return true;
    }

    void close()
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool send(const QByteArray& bytes) { return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); }

    // Everything received so far, and the bursts it came in.
    QByteArray received() const
    {
        QByteArray all;
        for (const Burst& b : m_bursts)
            all += b.bytes;
        return all;
    }
    QList<Burst> bursts() const { return m_bursts; }
    void clear() { m_bursts.clear(); }

    // Waits until at least n bytes have come (or the time is up) and returns them all.
    QByteArray waitFor(int n, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (received().size() < n && t.elapsed() < timeoutMs)
            QTest::qWait(5);
        return received();
    }

    // Lets the event loop run for a while, collecting whatever comes.
    QByteArray idle(int ms)
    {
        QTest::qWait(ms);
        return received();
    }

    // Sends a request and returns its reply, expected to be n bytes long.
    QByteArray ask(const QByteArray& request, int n)
    {
        clear();
        if (!send(request))
            return {};
        return waitFor(n);
    }

private:
    void readAll()
    {
        char buf[512];
        QByteArray in;
        ssize_t n;
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
            in.append(buf, int(n));
        if (!in.isEmpty()) {
            // Bytes within a few milliseconds of each other belong to one burst.
            if (!m_bursts.isEmpty() && m_clock.elapsed() - m_bursts.last().atMs < 20)
                m_bursts.last().bytes += in;
            else
                m_bursts.append({m_clock.elapsed(), in});
        }
    }

    int m_fd = -1;
    QScopedPointer<QSocketNotifier> m_notifier;
    QElapsedTimer m_clock;
    QList<Burst> m_bursts;
};
