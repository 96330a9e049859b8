#pragma once

#include <QByteArray>
#include <QVector>

// Packed sample columns of a history file. Each column of a block is one BLOB: a tag byte, then
// little-endian values. The writer picks the smallest form that gives every value back bit for bit.
//
//   times         tag 0: n x int64 (UTC seconds, INT64_MIN for an invalid time)
//                 tag 1: int64 first, int64 step: time i = first + i * step (a regular recording)
//                 tag 2: int64 base, n x int32 offsets from it (INT32_MIN for an invalid time)
//   temperatures, tag 0: n x float64
//   humidities    tag 1: n x int32 hundredths (value = k / 100.0)
//                 tag 2: n x int16 hundredths
namespace samplecodec {

constexpr int kBlockSamples = 65536;

// The earliest and latest second a sample time may hold (years 1 to 9999); anything else in a file is damage.
constexpr qint64 kEarliestTime = -62135596800LL;
constexpr qint64 kLatestTime = 253402300799LL;

QByteArray encodeTimes(const qint64* times, int n);
QByteArray encodeValues(const double* values, int n);

// CRC-32 (the common reflected polynomial 0xEDB88320) continued from crc; a block's checksum runs
// over its three BLOBs in column order, so damage inside the packed values is noticed.
quint32 crc32(const QByteArray& bytes, quint32 crc = 0);

// Append n decoded values to out. False (out unchanged) when the BLOB is not a column of n values.
bool decodeTimes(const QByteArray& blob, int n, QVector<qint64>& out);
bool decodeValues(const QByteArray& blob, int n, QVector<double>& out);

} // namespace samplecodec
