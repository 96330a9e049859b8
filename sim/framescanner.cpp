/*
 * Turns a stream of bytes into whole frames: feed appends to a buffer, and next skips to the first
 * header, reads the length byte at offset 2, and takes length + header + checksum bytes once they
 * have all arrived.
 */
#include "framescanner.h"

#include "simwire.h"

void FrameScanner::feed(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

bool FrameScanner::next(QByteArray* frame)
{
    // Drop everything before the first 5A A5 (a lone trailing 5A may start the next header).
    int start = 0;
    while (start < m_buffer.size()) {
        // A 5A as the last byte is kept, since its 5A A5 partner may come with the next feed.
        if (quint8(m_buffer.at(start)) == SimWire::kHeader0
            && (start + 1 == m_buffer.size() || quint8(m_buffer.at(start + 1)) == SimWire::kHeader1))
            break;
        ++start;
    }
    if (start > 0) {
        m_dropped += start;
        m_buffer.remove(0, start);
    }
    // The total is computed only once the whole header, including its length byte, is in the
    // buffer.
    if (m_buffer.size() < SimWire::kHeaderSize)
        return false;
    const int total = quint8(m_buffer.at(2)) + SimWire::kHeaderSize + SimWire::kChecksumSize;
    if (m_buffer.size() < total)
        return false;
    *frame = m_buffer.left(total);
    m_buffer.remove(0, total);
    return true;
}
