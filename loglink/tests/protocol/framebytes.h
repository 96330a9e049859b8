#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Reply fixtures: a frame of a given total length, zero-filled, with bytes placed at frame
// offsets, and its length byte and checksum made consistent.
inline QByteArray replyFrame(int totalLength, quint8 id, const QList<QPair<int, QByteArray>>& fields = {})
{
    QByteArray frame(totalLength, '\0');
    frame[0] = char(0x5A);
    frame[1] = char(0xA5);
    frame[2] = char(quint8(totalLength - 5));
    frame[3] = char(id);
    for (const auto& field : fields)
        frame.replace(field.first, field.second.size(), field.second);
    quint16 sum = 0;
    for (int i = 0; i < totalLength - 2; ++i)
        sum = quint16(sum + quint8(frame[i]));
    frame[totalLength - 2] = char(sum & 0xFF);
    frame[totalLength - 1] = char(sum >> 8);
    return frame;
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}
