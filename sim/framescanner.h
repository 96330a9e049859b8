#pragma once

#include "logsim_global.h"

#include <QByteArray>

// Cuts the request byte stream into frames. Requests may arrive in pieces or several at once, so
// bytes are buffered and a frame is taken once its header and declared length are complete.
// Bytes before a header are dropped.
class LOGSIM_EXPORT FrameScanner
{
public:
    void feed(const QByteArray& bytes);
    // Takes the next complete frame off the buffer; false when none is complete yet.
    bool next(QByteArray* frame);
    // Whether part of a frame is waiting for the rest.
    bool hasPartial() const { return !m_buffer.isEmpty(); }
    // Forgets a partial frame (the sender gave up on it).
    void reset() { m_buffer.clear(); }
    // Bytes dropped while looking for a header, since construction.
    int droppedBytes() const { return m_dropped; }

private:
    QByteArray m_buffer;
    int m_dropped = 0;
};
