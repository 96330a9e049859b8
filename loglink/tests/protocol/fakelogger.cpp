#include "fakelogger.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

FakeLogger::FakeLogger(QObject* parent) : QObject(parent) {}

FakeLogger::~FakeLogger()
{
    delete m_notifier;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool FakeLogger::start()
{
    char name[PATH_MAX] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return false;
    // Raw from the start: nothing the test writes may be echoed back before the port is set up.
    termios tio {};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &FakeLogger::readMaster);
    return true;
}

QByteArray FakeLogger::frame(const QByteArray& payload)
{
    QByteArray out;
    out.append(char(0x5A));
    out.append(char(0xA5));
    out.append(char(quint8(payload.size())));
    out.append(payload);
    quint16 sum = 0;
    for (char c : out)
        sum = quint16(sum + quint8(c));
    out.append(char(sum & 0xFF));
    out.append(char(sum >> 8));
    return out;
}

QList<quint8> FakeLogger::requestIds() const
{
    QList<quint8> ids;
    for (const QByteArray& request : requests)
        ids.append(idOf(request));
    return ids;
}

void FakeLogger::write(const QByteArray& chunk)
{
    const char* data = chunk.constData();
    qsizetype left = chunk.size();
    while (left > 0) {
        const ssize_t n = ::write(m_master, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

void FakeLogger::readMaster()
{
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        m_buffer.append(chunk, int(n));
    }
    // Requests arrive whole but maybe several at once; split them by their length byte.
    for (;;) {
        while (m_buffer.size() >= 2 && !(quint8(m_buffer[0]) == 0x5A && quint8(m_buffer[1]) == 0xA5))
            m_buffer.remove(0, 1);
        if (m_buffer.size() < 3)
            return;
        const int length = quint8(m_buffer[2]) + 5;
        if (m_buffer.size() < length)
            return;
        const QByteArray request = m_buffer.left(length);
        m_buffer.remove(0, length);
        const int index = requests.size();
        requests.append(request);
        emit requestReceived(request);
        QByteArray reply;
        if (responder)
            reply = responder(request, index);
        else if (replies.contains(idOf(request)))
            reply = frame(replies.value(idOf(request)));
        if (!reply.isEmpty())
            write(reply);
    }
}
