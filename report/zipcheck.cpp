/*
 * Checks a written zip by reading its end-of-central-directory record from the final 22 bytes,
 * loading the whole central directory, and walking its entries. For each part whose name ends in
 * ".xml", it seeks to the part's local header, skips the name and extra fields, and obtains the
 * last 64 bytes of content or fewer. Stored content is read directly and deflated content is
 * raw-inflated. The workbook counts as whole only if every such tail, trimmed, ends with '>' and
 * each worksheet part ends with its closing tag. A bad signature, short read or unsupported method
 * gives false.
 */
#include "zipcheck.h"

#include "report_log.h"

#include <QFile>

#include <zlib.h>

namespace {

// Record signatures, compared with the first four bytes of each record read as a little-endian
// value.
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;

// Assembles a little-endian value from the lowest byte up; for example, bytes 01 02 00 00 give
// 0x201.
quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

// The last bytes of one entry's content, read by inflating it in pieces.
bool entryTail(QFile& file, qint64 localOffset, quint16 method, quint32 compressedSize, QByteArray* tail)
{
    if (!file.seek(localOffset))
        return false;
    // The local header has a 30-byte fixed part; offsets 26 and 28 hold the name and extra-field
    // lengths, and the content starts right after those fields.
    const QByteArray header = file.read(30);
    if (header.size() != 30 || le32(reinterpret_cast<const uchar*>(header.constData())) != kLocalHeader)
        return false;
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    if (!file.seek(localOffset + 30 + le16(h + 26) + le16(h + 28)))
        return false;

    // Stored content is raw bytes, so only the end is read; for example, a 1000-byte entry skips
    // 936 bytes and reads 64.
    if (method == 0) {
        const qint64 keep = qMin<qint64>(compressedSize, 64);
        if (!file.seek(file.pos() + compressedSize - keep))
            return false;
        *tail = file.read(keep);
        return tail->size() == keep;
    }
    if (method != 8)
        return false;

    z_stream z = {};
    // Negative window bits make zlib expect raw deflate data with no zlib header, which is how zip
    // entries hold it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray in;
    QByteArray out(256 * 1024, Qt::Uninitialized);
    qint64 left = compressedSize;
    int status = Z_OK;
    // Input is fed 256 KiB at a time and each inflate call fills the output buffer from its start,
    // keeping only the newest 64 produced bytes, so memory stays bounded whatever the entry's
    // size.
    while (status == Z_OK) {
        if (z.avail_in == 0) {
            if (left == 0)
                break;
            in = file.read(qMin<qint64>(left, 256 * 1024));
            if (in.isEmpty())
                break;
            left -= in.size();
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(in.size());
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        const int produced = out.size() - int(z.avail_out);
        if (produced > 0) {
            tail->append(out.constData(), produced);
            if (tail->size() > 64)
                *tail = tail->right(64);
        }
    }
    inflateEnd(&z);
    // Only a stream that reached its end marker counts; input that runs out first leaves a status
    // other than Z_STREAM_END.
    return status == Z_STREAM_END;
}

} // namespace

bool isCompleteWorkbook(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22)
        return false;
    // Written without a comment, so the record is the file's last 22 bytes.
    file.seek(file.size() - 22);
    const QByteArray end = file.read(22);
    const auto* e = reinterpret_cast<const uchar*>(end.constData());
    if (le32(e) != kEndOfDirectory)
        return false;
    const int entries = le16(e + 10);
    const quint32 dirSize = le32(e + 12);
    const quint32 dirOffset = le32(e + 16);
    // The directory must end before the 22-byte record; the sum is taken in 64 bits so a large
    // offset plus size cannot wrap.
    if (qint64(dirOffset) + dirSize > file.size() - 22 || !file.seek(dirOffset))
        return false;
    const QByteArray dir = file.read(dirSize);
    if (dir.size() != int(dirSize))
        return false;

    int pos = 0;
    // Each central entry is a 46-byte fixed part followed by its name, extra field and comment,
    // whose lengths move pos to the next entry.
    for (int i = 0; i < entries; ++i) {
        if (pos + 46 > dir.size())
            return false;
        const auto* d = reinterpret_cast<const uchar*>(dir.constData() + pos);
        if (le32(d) != kDirectoryEntry)
            return false;
        const quint16 method = le16(d + 10);
        const quint32 compressed = le32(d + 20);
        const int nameLen = le16(d + 28);
        const int extraLen = le16(d + 30);
        const int commentLen = le16(d + 32);
        const quint32 local = le32(d + 42);
        const QByteArray name = dir.mid(pos + 46, nameLen);
        pos += 46 + nameLen + extraLen + commentLen;
        if (!name.endsWith(".xml"))
            continue;
        QByteArray tail;
        if (!entryTail(file, local, method, compressed, &tail) || !tail.trimmed().endsWith('>')) {
            qCDebug(lcReport).noquote() << "isCompleteWorkbook" << path << "cut part" << name;
            return false;
        }
        // Worksheets get a stricter test than '>', since a sheet cut at an element boundary still
        // ends with '>'.
        if (name.startsWith("xl/worksheets/") && !tail.trimmed().endsWith("</worksheet>")) {
            qCDebug(lcReport).noquote() << "isCompleteWorkbook" << path << "cut sheet" << name;
            return false;
        }
    }
    return true;
}
