#pragma once

#include "logsim_global.h"

#include <QByteArray>
#include <QtGlobal>

// The logger's side of the wire format: frame bytes, the checksum, little-endian fields and the
// six-byte calendar date-time. Written for the simulator alone; it shares nothing with the
// program's protocol library, so a test running one against the other checks both readings.
namespace SimWire {

constexpr quint8 kHeader0 = 0x5A;
constexpr quint8 kHeader1 = 0xA5;
constexpr int kHeaderSize = 3;   // 5A A5 N
constexpr int kChecksumSize = 2;
constexpr int kMaxPayload = 250;

constexpr quint8 kSubRead = 0x00;
constexpr quint8 kSubWrite = 0x01;

// Request and reply ids.
constexpr quint8 kIdDeviceParam = 0x01;
constexpr quint8 kIdAlarmParam = 0x02;
constexpr quint8 kIdLanguage = 0x03;
constexpr quint8 kIdSerialNumber = 0xA1;
constexpr quint8 kIdDescription = 0xA2;
constexpr quint8 kIdStoreInfo = 0xB2;
constexpr quint8 kIdMarkData = 0xB3;
constexpr quint8 kIdAlarmInfo = 0xB4;
constexpr quint8 kIdConfigTime = 0xB5;
constexpr quint8 kIdAlarmData = 0xC1;

// The description holds at most this many bytes.
constexpr int kMaxDescription = 50;
// In the device parameters' clock-update byte: keep the clock (any other value sets it).
constexpr quint8 kKeepClock = 0x55;

// Sum of the bytes modulo 65536.
LOGSIM_EXPORT quint16 checksum(const char* data, int len);
// 5A A5 N payload checksum. The payload must not exceed kMaxPayload bytes.
LOGSIM_EXPORT QByteArray frame(const QByteArray& payload);
// Whether a complete frame's trailing checksum matches its bytes.
LOGSIM_EXPORT bool checksumMatches(const QByteArray& frame);

LOGSIM_EXPORT void appendU8(QByteArray& out, quint8 v);
LOGSIM_EXPORT void appendU16(QByteArray& out, quint16 v);
LOGSIM_EXPORT void appendU32(QByteArray& out, quint32 v);
LOGSIM_EXPORT quint16 readU16(const QByteArray& in, int offset);

// The logger keeps calendar values without a time zone. The simulator counts them as seconds
// from 2000-01-01 00:00:00 on a plain calendar ("naive" seconds: no daylight saving, no zone).
struct CalendarTime
{
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

LOGSIM_EXPORT qint64 toNaive(const CalendarTime& t);
LOGSIM_EXPORT CalendarTime fromNaive(qint64 naive);
LOGSIM_EXPORT bool isValid(const CalendarTime& t);
// The PC's local wall-clock time, as naive seconds.
LOGSIM_EXPORT qint64 naiveNow();

// Six bytes: year - 2000, month, day, hour, minute, second. appendTime writes six zero bytes for
// a negative value, which the program reads as "no time".
LOGSIM_EXPORT void appendTime(QByteArray& out, qint64 naive);
// Reads six bytes; false when they are no valid calendar time.
LOGSIM_EXPORT bool readTime(const QByteArray& in, int offset, qint64* naive);

} // namespace SimWire
