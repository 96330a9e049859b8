#include "fingerprint.h"

#include "recordfields_p.h"
#include "summary.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef LOGDESK_HAVE_LIBCRYPTO
#include <openssl/evp.h>
#endif

namespace {

// SHA-256 through the system's crypto library where it is there (it uses the processor's SHA
// instructions: a million samples hash about eight times faster), else Qt's own. Both give the
// same digest, so a file verifies whichever computed its fingerprint.
class Sha256
{
public:
#ifdef LOGDESK_HAVE_LIBCRYPTO
    Sha256() : m_ctx(EVP_MD_CTX_new())
    {
        if (m_ctx && EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(m_ctx);
            m_ctx = nullptr;
        }
    }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    void addData(const char* data, int size)
    {
        if (m_ctx)
            EVP_DigestUpdate(m_ctx, data, size_t(size));
        else
            m_fallback.addData(QByteArray::fromRawData(data, size));
    }
    QByteArray result()
    {
        if (!m_ctx)
            return m_fallback.result();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(m_ctx, digest, &size);
        return QByteArray(reinterpret_cast<const char*>(digest), int(size));
    }

private:
    EVP_MD_CTX* m_ctx = nullptr;
#else
    void addData(const char* data, int size) { m_fallback.addData(QByteArray::fromRawData(data, size)); }
    QByteArray result() { return m_fallback.result(); }

private:
#endif
    QCryptographicHash m_fallback{QCryptographicHash::Sha256};
    Q_DISABLE_COPY(Sha256)
};

// Feeds values to the hash in one fixed byte form: integers as 64-bit little-endian, reals by
// their IEEE bits (every NaN as one), texts as their UTF-8 length and bytes, each field after its
// name so that a value cannot pass for another field's.
class Canon
{
public:
    Canon() = default;

    void integer(qint64 v)
    {
        uchar b[8];
        qToLittleEndian<qint64>(v, b);
        m_hash.addData(reinterpret_cast<const char*>(b), 8);
    }
    void real(double v) { integer(realBits(v)); }
    void text(const QString& s)
    {
        const QByteArray u = s.toUtf8();
        integer(u.size());
        m_hash.addData(u.constData(), u.size());
    }
    void name(const char* n) { text(QLatin1String(n)); }
    void time(const QDateTime& t) { integer(t.isValid() ? t.toMSecsSinceEpoch() : Download::kInvalidTime); }

    static qint64 realBits(double v)
    {
        if (std::isnan(v))
            return 0x7FF8000000000000LL;
        qint64 bits;
        std::memcpy(&bits, &v, 8);
        return bits;
    }

    // A column in blocks: one pass of conversion, then one call into the hash per block. A
    // little-endian machine holds the canonical bytes already and hashes the column as it is.
    void integers(const qint64* v, int n)
    {
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            m_hash.addData(reinterpret_cast<const char*>(v), n * 8);
            return;
        }
        constexpr int kBlock = 8192;
        QByteArray buffer(kBlock * 8, Qt::Uninitialized);
        for (int first = 0; first < n; first += kBlock) {
            const int count = qMin(kBlock, n - first);
            uchar* out = reinterpret_cast<uchar*>(buffer.data());
            for (int i = 0; i < count; ++i)
                qToLittleEndian<qint64>(v[first + i], out + 8 * i);
            m_hash.addData(buffer.constData(), count * 8);
        }
    }
    void reals(const double* v, int n)
    {
        constexpr int kBlock = 8192;
        QByteArray buffer(kBlock * 8, Qt::Uninitialized);
        for (int first = 0; first < n; first += kBlock) {
            const int count = qMin(kBlock, n - first);
            // Every NaN hashes as one: a block without any goes in as it is held.
            if (QSysInfo::ByteOrder == QSysInfo::LittleEndian
                && std::none_of(v + first, v + first + count, [](double x) { return std::isnan(x); })) {
                m_hash.addData(reinterpret_cast<const char*>(v + first), count * 8);
                continue;
            }
            uchar* out = reinterpret_cast<uchar*>(buffer.data());
            for (int i = 0; i < count; ++i)
                qToLittleEndian<qint64>(realBits(v[first + i]), out + 8 * i);
            m_hash.addData(buffer.constData(), count * 8);
        }
    }

    QString result() { return QString::fromLatin1(m_hash.result().toHex()); }

private:
    Sha256 m_hash;
};

} // namespace

StoredFacts StoredFacts::of(const Download& download, qint64 savedAt)
{
    const Summary s = Summary::compute(download);
    StoredFacts facts;
    facts.sampleCount = download.count();
    facts.firstTime = s.firstTime;
    facts.lastTime = s.lastTime;
    facts.intervalSeconds = s.intervalSeconds;
    facts.verdict = verdictText(s.verdict);
    facts.savedAt = savedAt;
    return facts;
}

QString Fingerprint::of(const Download& d, const StoredFacts& facts)
{
    Canon c;
    c.name("logdesk-fingerprint-1");
#define CANON_INT(n) c.name(#n); c.integer(qint64(p.n));
#define CANON_REAL(n) c.name(#n); c.real(double(p.n));
#define CANON_TIME(n) c.name(#n); c.time(p.n);
#define CANON_TEXT(n) c.name(#n); c.text(p.n);
    {
        const DeviceParam& p = d.device;
        c.name("device");
        DATASET_DEVICE_INT_FIELDS(CANON_INT)
        DATASET_DEVICE_REAL_FIELDS(CANON_REAL)
        DATASET_DEVICE_TIME_FIELDS(CANON_TIME)
        DATASET_DEVICE_TEXT_FIELDS(CANON_TEXT)
    }
    {
        const DataParam& p = d.data;
        c.name("store_info");
        DATASET_DATA_INT_FIELDS(CANON_INT)
        DATASET_DATA_REAL_FIELDS(CANON_REAL)
        DATASET_DATA_TIME_FIELDS(CANON_TIME)
    }
#undef CANON_INT
#undef CANON_REAL
#undef CANON_TIME
#undef CANON_TEXT
    c.name("download");
    c.integer(d.downloadUnit);
    c.integer(d.utcOffsetSeconds);
    c.integer(d.downloadedAt);
    c.text(d.programVersion);
    c.integer(d.announcedCount);
    c.integer(d.unreadableRows);
    // Only where the download has one: the files stored before it was kept verify as they did.
    if (d.clockOffsetSeconds != Download::kNoClockOffset) {
        c.name("clock_offset");
        c.integer(d.clockOffsetSeconds);
    }

    c.name("facts");
    c.integer(facts.sampleCount);
    c.integer(facts.firstTime);
    c.integer(facts.lastTime);
    c.integer(facts.intervalSeconds);
    c.text(facts.verdict);
    c.integer(facts.savedAt);

    c.name("marks");
    c.integer(d.marks.size());
    for (const DownloadMark& m : d.marks) {
        c.integer(m.time);
        c.real(m.temperature);
        c.real(m.humidity);
    }

    c.name("samples");
    c.integer(d.count());
    c.integers(d.times.constData(), int(d.times.size()));
    c.reals(d.temperatures.constData(), int(d.temperatures.size()));
    c.reals(d.humidities.constData(), int(d.humidities.size()));
    return c.result();
}

QString integrityStateText(IntegrityState state)
{
    switch (state) {
    case IntegrityState::Intact:
        return QStringLiteral("intact");
    case IntegrityState::Modified:
        return QStringLiteral("modified");
    case IntegrityState::NoFingerprint:
        return QStringLiteral("no-fingerprint");
    case IntegrityState::Unreadable:
        break;
    }
    return QStringLiteral("unreadable");
}
