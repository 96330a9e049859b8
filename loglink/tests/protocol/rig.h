#pragma once

#include "fakelogger.h"

#include <comport.h>
#include <loglink.h>

// A Loglink connected through a pseudo-terminal to a FakeLogger that answers every request
// with a well-formed reply of its layout.
struct Rig
{
    FakeLogger logger; // declared first: outlives the handler, which closes the port first
    Loglink link;

    Rig()
    {
        logger.replies = {
            {0x01, QByteArray::fromHex("0100") + QByteArray(33, '\0')},
            {0x02, QByteArray::fromHex("0200") + QByteArray(14, '\0')},
            {0x03, QByteArray::fromHex("030001")},
            {0xA1, QByteArray::fromHex("a10004") + "SN01"},
            {0xA2, QByteArray::fromHex("a20000")},
            {0xB2, QByteArray(1, char(0xB2)) + QByteArray(38, '\0')},
            {0xB3, QByteArray::fromHex("b300180102030405d2042c01")},
            {0xB4, QByteArray(1, char(0xB4)) + QByteArray(48, '\0')},
            {0xB5, QByteArray::fromHex("b5180102030405")},
        };
    }

    bool open()
    {
        return logger.start()
               && link.openDevice(logger.slavePath(), QSerialPort::Baud115200, QSerialPort::Data8,
                                  QSerialPort::NoParity, QSerialPort::OneStop);
    }

    // The store-information reply announcing this many records.
    void announceRecords(quint16 count)
    {
        QByteArray payload = logger.replies.value(0xB2);
        payload[5] = char(count & 0xFF); // frame offset 8
        payload[6] = char(count >> 8);
        logger.replies[0xB2] = payload;
    }

    Comport* transport() { return link.findChild<Comport*>(); }

    static QByteArray payloadOf(const QByteArray& frame) { return frame.mid(3, frame.size() - 5); }
};
