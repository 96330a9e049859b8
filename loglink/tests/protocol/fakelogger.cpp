/*
 * Emulates the logger end of a serial line for tests. start() watches the pseudo-terminal master
 * for input, and readMaster() gathers the bytes into whole request frames. Each frame is stored in
 * requests, announced through requestReceived and answered. A frame is 0x5A 0xA5, a length byte,
 * the payload and a little-endian 16-bit byte sum; frame() builds one, and the splitter relies on
 * the same layout.
 */
#include "fakelogger.h"

#include <QSocketNotifier>

FakeLogger::FakeLogger(QObject* parent) : QObject(parent) {}

FakeLogger::~FakeLogger()
{
    // Before the pseudo-terminal closes: a notifier must not outlive its descriptor.
    delete m_notifier;
}

bool FakeLogger::start()
{
    // Fails on a pseudo-terminal that did not open, and on a second call, which would otherwise
    // attach a second notifier to the same descriptor.
    if (!m_pty.isValid() || m_notifier)
        return false;
    m_notifier = new QSocketNotifier(m_pty.masterFd(), QSocketNotifier::Read);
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
    // Sums every byte before the checksum, wrapping at 16 bits: for payload a1 the bytes 5a a5 01
    // a1 add up to 0x01A1, which is sent low byte first as a1 01.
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
    m_pty.send(chunk);
}

void FakeLogger::readMaster()
{
    m_buffer += m_pty.readAvailable();
    // Requests arrive whole but maybe several at once; split them by their length byte.
    for (;;) {
        // Drops bytes until the two header bytes lead, so stray input is skipped; a lone trailing
        // byte is kept because it may start a header.
        while (m_buffer.size() >= 2 && !(quint8(m_buffer[0]) == 0x5A && quint8(m_buffer[1]) == 0xA5))
            m_buffer.remove(0, 1);
        if (m_buffer.size() < 3)
            return;
        // The header, the length byte and the two checksum bytes add 5 to the payload size.
        const int length = quint8(m_buffer[2]) + 5;
        if (m_buffer.size() < length)
            return;
        const QByteArray request = m_buffer.left(length);
        m_buffer.remove(0, length);
        const int index = requests.size();
        requests.append(request);
        emit requestReceived(request);
        QByteArray reply;
        // A responder takes precedence over the stored replies; with neither, or with an empty
        // result, nothing is written.
        if (responder)
            reply = responder(request, index);
        else if (replies.contains(idOf(request)))
            reply = frame(replies.value(idOf(request)));
        if (!reply.isEmpty())
            write(reply);
    }
}
