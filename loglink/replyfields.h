#pragma once

#include "protocol.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

// Bounds-checked reader of the data fields of one reply frame.
//
// A reply shorter than the layout its decoder reads is damaged and decoded not at all (see
// holdsLayout); the getters still never read past the frame's data, that is past the two
// checksum bytes at the end. Each getter returns whether it assigned its output.
class ReplyFields
{
public:
    // Whether a frame holds frameSize bytes and, with textCap > 0, the length-prefixed text at
    // offset 5 that follows (its length capped at textCap).
    static bool holdsLayout(const QByteArray& frame, int frameSize, int textCap = 0)
    {
        if (frame.size() < frameSize)
            return false;
        if (textCap == 0)
            return true;
        if (frame.size() <= LoglinkProtocol::kTextLengthOffset)
            return false;
        const int text = qMin(int(quint8(frame[LoglinkProtocol::kTextLengthOffset])), textCap);
        return frame.size() >= frameSize + text;
    }

    explicit ReplyFields(const QByteArray& frame)
        : m_data(reinterpret_cast<const uchar*>(frame.constData())),
          m_end(qMax(0, frame.size() - LoglinkProtocol::kChecksumSize))
    {
    }

    // Whether size bytes from offset lie before the checksum.
    bool has(int offset, int size) const { return offset >= 0 && size >= 0 && offset <= m_end - size; }
    // Bytes of data from offset up to the checksum, 0 when offset is past it.
    int available(int offset) const { return offset >= 0 && offset < m_end ? m_end - offset : 0; }
    const char* at(int offset) const { return reinterpret_cast<const char*>(m_data + offset); }

    template <typename T>
    bool u8(int offset, T& out) const
    {
        if (!has(offset, 1))
            return false;
        out = static_cast<T>(m_data[offset]);
        return true;
    }
    bool i8(int offset, qint8& out) const
    {
        if (!has(offset, 1))
            return false;
        out = static_cast<qint8>(m_data[offset]);
        return true;
    }
    bool u16(int offset, quint16& out) const
    {
        if (!has(offset, 2))
            return false;
        out = static_cast<quint16>(m_data[offset] | (m_data[offset + 1] << 8));
        return true;
    }
    bool i16(int offset, qint16& out) const
    {
        quint16 raw;
        if (!u16(offset, raw))
            return false;
        out = static_cast<qint16>(raw);
        return true;
    }
    bool u32(int offset, quint32& out) const
    {
        if (!has(offset, 4))
            return false;
        out = quint32(m_data[offset]) | (quint32(m_data[offset + 1]) << 8) | (quint32(m_data[offset + 2]) << 16)
              | (quint32(m_data[offset + 3]) << 24);
        return true;
    }
    // Signed 16-bit raw value divided by divisor in double precision.
    bool scaledI16(int offset, double divisor, double& out) const
    {
        qint16 raw;
        if (!i16(offset, raw))
            return false;
        out = raw / divisor;
        return true;
    }
    bool scaledU16(int offset, double divisor, double& out) const
    {
        quint16 raw;
        if (!u16(offset, raw))
            return false;
        out = raw / divisor;
        return true;
    }
    // An interval in units of 5 s, where 0 reads as one unit.
    bool interval(int offset, int& out) const
    {
        quint16 raw;
        if (!u16(offset, raw))
            return false;
        out = qMax<int>(raw, 1) * 5;
        return true;
    }
    // Six bytes: year - 2000, month, day, hour, minute, second, as local time.
    bool dateTime(int offset, QDateTime& out) const
    {
        if (!has(offset, 6))
            return false;
        out = makeDateTime(m_data + offset);
        return true;
    }

    // The local date-time of six wire bytes; invalid when any of them is out of range.
    static QDateTime makeDateTime(const uchar* b)
    {
        const QDate date(2000 + b[0], b[1], b[2]);
        const QTime time(b[3], b[4], b[5]);
        // QDateTime would turn an invalid time into midnight; hour 24 must stay invalid.
        if (!date.isValid() || !time.isValid())
            return QDateTime();
        return QDateTime(date, time, Qt::LocalTime);
    }

private:
    const uchar* m_data;
    int m_end;
};
