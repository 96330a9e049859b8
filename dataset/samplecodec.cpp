/*
 * Packs a block of sample times or values into a compact little-endian blob whose first byte names
 * its form, reads such blobs back, and computes CRC checksums over bytes. Times are stored as a
 * first time and a step when evenly spaced, otherwise as 32-bit offsets from a base, otherwise as
 * raw 64-bit counts. Values are stored as 16- or 32-bit hundredths when that reproduces every
 * double exactly, otherwise as raw bits. The decoders check the blob's size against the caller's
 * count n and the range of every time. They append to the caller's vector and leave it as it was
 * when they fail.
 */
#include "samplecodec_p.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace samplecodec {
namespace {

constexpr char kTimesRaw = 0;
constexpr char kTimesRegular = 1;
constexpr char kTimesOffsets = 2;
constexpr qint32 kInvalidOffset = std::numeric_limits<qint32>::min();
constexpr char kValuesRaw = 0;
constexpr char kValuesInt32 = 1;
constexpr char kValuesInt16 = 2;
constexpr qint64 kInvalid = std::numeric_limits<qint64>::min();

bool inRange(qint64 t)
{
    return t >= kEarliestTime && t <= kLatestTime;
}

// A time the file format cannot hold is written as invalid rather than as damage.
qint64 storable(qint64 t)
{
    return inRange(t) ? t : kInvalid;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The value in hundredths when k / 100.0 gives it back bit for bit.
bool hundredths(double v, qint64* k)
{
    if (!(std::fabs(v) < 1e7))
        return false; // NaN, infinities and values beyond any sensor
    *k = std::llround(v * 100);
    // Comparing bits keeps -0.0 out: it rounds to 0, which comes back as +0.0 and fails, so such a
    // block is stored raw. Example: 23.45 gives k 2345, and 2345 / 100.0 is the same double, so it
    // qualifies.
    return sameBits(double(*k) / 100.0, v);
}

template<typename T>
void put(QByteArray& out, int at, T value)
{
    // Writes into bytes already allocated. Every caller sizes its buffer first and fills each byte
    // after the tag, so no uninitialized byte is left.
    qToLittleEndian<T>(value, out.data() + at);
}

// Slicing by eight: eight tables, eight bytes a step.
struct CrcTables
{
    quint32 t[8][256];
    // Table 0 is the byte-at-a-time table. Table k advances a table-0 entry through k more zero
    // bytes, so one step can fold eight bytes at once.
    CrcTables()
    {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (int k = 1; k < 8; ++k) {
            for (int i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        }
    }
};

} // namespace

quint32 crc32(const QByteArray& bytes, quint32 crc)
{
    static const CrcTables tables;
    const auto& t = tables.t;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* const end = p + bytes.size();
    // The running value is inverted on entry and on exit, so passing a previous result as crc
    // continues the checksum over more bytes.
    crc = ~crc;
    for (; end - p >= 8; p += 8) {
        // The current CRC is folded into the first four bytes. The earliest byte of the step goes
        // through table 7 and the last through table 0.
        const quint32 lo = qFromLittleEndian<quint32>(p) ^ crc;
        const quint32 hi = qFromLittleEndian<quint32>(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24]
            ^ t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    // The fewer than eight bytes that remain are done one at a time.
    for (; p < end; ++p)
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray encodeTimes(const qint64* times, int n)
{
    const qint64 first = n > 0 ? storable(times[0]) : kInvalid;
    // Evenly spaced means every time is valid and each equals first plus i steps. Example: 1000,
    // 1060, 1120 give first 1000 and step 60, stored in 17 bytes however many samples there are.
    // One sample or none is never regular.
    bool regular = n >= 2 && first != kInvalid && storable(times[1]) != kInvalid;
    const qint64 step = regular ? storable(times[1]) - first : 0;
    for (int i = 2; regular && i < n; ++i) {
        const qint64 t = storable(times[i]);
        regular = t != kInvalid && t - first == step * i;
    }
    if (regular) {
        QByteArray out(17, Qt::Uninitialized);
        out[0] = kTimesRegular;
        put<qint64>(out, 1, first);
        put<qint64>(out, 9, step);
        return out;
    }
    // Offsets from the first valid time when every valid time lies within 68 years of it.
    qint64 base = 0;
    for (int i = 0; i < n; ++i) {
        if (storable(times[i]) != kInvalid) {
            // Here times[i] equals its storable value. With no valid time, the base stays 0 and
            // every entry is stored as invalid.
            base = times[i];
            break;
        }
    }
    bool offsets = true;
    for (int i = 0; i < n && offsets; ++i) {
        const qint64 t = storable(times[i]);
        // The offset must be strictly above kInvalidOffset, which is reserved to mark an invalid
        // time, so a real offset is never read back as invalid.
        offsets = t == kInvalid || (t - base > kInvalidOffset && t - base <= std::numeric_limits<qint32>::max());
    }
    if (offsets) {
        QByteArray out(9 + 4 * n, Qt::Uninitialized);
        out[0] = kTimesOffsets;
        put<qint64>(out, 1, base);
        for (int i = 0; i < n; ++i) {
            const qint64 t = storable(times[i]);
            put<qint32>(out, 9 + 4 * i, t == kInvalid ? kInvalidOffset : qint32(t - base));
        }
        return out;
    }
    QByteArray out(1 + 8 * n, Qt::Uninitialized);
    out[0] = kTimesRaw;
    for (int i = 0; i < n; ++i)
        put<qint64>(out, 1 + 8 * i, storable(times[i]));
    return out;
}

QByteArray encodeValues(const double* values, int n)
{
    bool fitsInt32 = true;
    bool fitsInt16 = true;
    // The loop stops at the first value that does not fit 32-bit hundredths, and fitsInt16 can
    // stay true only while fitsInt32 does. Example: 327.67 gives 32767 and fits 16 bits, while
    // 327.68 gives 32768 and needs 32. An empty block takes the 16-bit form: one tag byte.
    for (int i = 0; i < n && fitsInt32; ++i) {
        qint64 k = 0;
        fitsInt32 = hundredths(values[i], &k) && k >= std::numeric_limits<qint32>::min()
            && k <= std::numeric_limits<qint32>::max();
        fitsInt16 = fitsInt16 && fitsInt32 && k >= std::numeric_limits<qint16>::min()
            && k <= std::numeric_limits<qint16>::max();
    }
    if (fitsInt16 || fitsInt32) {
        const int width = fitsInt16 ? 2 : 4;
        QByteArray out(1 + width * n, Qt::Uninitialized);
        out[0] = fitsInt16 ? kValuesInt16 : kValuesInt32;
        for (int i = 0; i < n; ++i) {
            qint64 k = 0;
            // Recomputes k, which fits the chosen width because the loop above checked every
            // value.
            hundredths(values[i], &k);
            if (fitsInt16)
                put<qint16>(out, 1 + 2 * i, qint16(k));
            else
                put<qint32>(out, 1 + 4 * i, qint32(k));
        }
        return out;
    }
    QByteArray out(1 + 8 * n, Qt::Uninitialized);
    out[0] = kValuesRaw;
    for (int i = 0; i < n; ++i) {
        quint64 bits = 0;
        std::memcpy(&bits, &values[i], sizeof bits);
        put<quint64>(out, 1 + 8 * i, bits);
    }
    return out;
}

bool decodeTimes(const QByteArray& blob, int n, QVector<qint64>& out)
{
    if (n < 0 || blob.isEmpty())
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(blob.constData()) + 1;
    const int start = int(out.size());
    // Each form is accepted only when the blob's size matches n exactly for that form.
    if (blob.at(0) == kTimesRegular && blob.size() == 17) {
        const qint64 first = qFromLittleEndian<qint64>(p);
        const qint64 step = qFromLittleEndian<qint64>(p + 8);
        // Both ends in range bound every time between them.
        if (!inRange(first) || step < -(kLatestTime - kEarliestTime) || step > kLatestTime - kEarliestTime
            || (n > 0 && !inRange(first + step * (n - 1))))
            return false;
        out.resize(start + n);
        qint64* dst = out.data() + start;
        for (int i = 0; i < n; ++i)
            dst[i] = first + step * i;
        return true;
    }
    if (blob.at(0) == kTimesOffsets && blob.size() == 9 + 4 * qint64(n)) {
        const qint64 base = qFromLittleEndian<qint64>(p);
        // The base in range and every offset at most 68 years keep the sums from overflowing.
        if (!inRange(base))
            return false;
        out.resize(start + n);
        qint64* dst = out.data() + start;
        for (int i = 0; i < n; ++i) {
            const qint32 offset = qFromLittleEndian<qint32>(p + 8 + 4 * i);
            dst[i] = offset == kInvalidOffset ? kInvalid : base + offset;
            if (dst[i] != kInvalid && !inRange(dst[i])) {
                out.resize(start);
                return false;
            }
        }
        return true;
    }
    if (blob.at(0) != kTimesRaw || blob.size() != 1 + 8 * qint64(n))
        return false;
    out.resize(start + n);
    qint64* dst = out.data() + start;
    // Raw times are copied in bulk and then checked. Any out-of-range time makes the whole block
    // fail and undoes the append.
    qFromLittleEndian<qint64>(p, n, dst);
    for (int i = 0; i < n; ++i) {
        if (dst[i] != kInvalid && !inRange(dst[i])) {
            out.resize(start);
            return false;
        }
    }
    return true;
}

bool decodeValues(const QByteArray& blob, int n, QVector<double>& out)
{
    if (n < 0 || blob.isEmpty())
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(blob.constData()) + 1;
    const char tag = blob.at(0);
    // An unknown tag gives width 0 and fails. The 64-bit size product keeps a large n from
    // wrapping.
    const int width = tag == kValuesInt16 ? 2 : tag == kValuesInt32 ? 4 : tag == kValuesRaw ? 8 : 0;
    if (width == 0 || blob.size() != 1 + width * qint64(n))
        return false;
    const int start = int(out.size());
    out.resize(start + n);
    double* dst = out.data() + start;
    switch (tag) {
    case kValuesInt16:
        for (int i = 0; i < n; ++i)
            dst[i] = qFromLittleEndian<qint16>(p + 2 * i) / 100.0;
        break;
    case kValuesInt32:
        for (int i = 0; i < n; ++i)
            dst[i] = qFromLittleEndian<qint32>(p + 4 * i) / 100.0;
        break;
    default:
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // On a little-endian host, the stored bytes already are the doubles' memory layout.
        std::memcpy(static_cast<void*>(dst), p, sizeof(double) * size_t(n));
#else
        for (int i = 0; i < n; ++i) {
            const quint64 bits = qFromLittleEndian<quint64>(p + 8 * i);
            std::memcpy(&dst[i], &bits, sizeof bits);
        }
#endif
        break;
    }
    return true;
}

} // namespace samplecodec
