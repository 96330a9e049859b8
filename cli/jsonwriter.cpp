/*
 * Streams JSON text to a QIODevice through a buffer that is written out once it reaches 64 KiB, at
 * an explicit flush and on destruction. A stack of flags, one per open container, lets separate()
 * put a comma before every element but a container's first, and it is skipped right after a key.
 * newline() only sets a flag, and the break is emitted before the next element or closing bracket.
 * A short or failed write sets m_ok to false for good; later buffered text is discarded.
 */
#include "jsonwriter.h"

#include <QIODevice>

#include <charconv>
#include <cmath>

namespace {

constexpr int kFlushSize = 64 * 1024;

char* putDigits(char* p, int value, int width)
{
    // Digits fill from the right, zero-padded to the width: 7 with width 2 gives "07", and year 5
    // with width 4 gives "0005".
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

} // namespace

JsonWriter::JsonWriter(QIODevice* out) : m_out(out)
{
    // Room above the threshold lets the append that crosses it usually fit without reallocating.
    m_buffer.reserve(kFlushSize + 256);
}

JsonWriter::~JsonWriter()
{
    flush();
}

QByteArray JsonWriter::formatDouble(double v)
{
    if (!std::isfinite(v))
        return QByteArrayLiteral("null");
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    return QByteArray(text, int(r.ptr - text));
}

QByteArray JsonWriter::formatDateTime(const QDateTime& v)
{
    if (!v.isValid())
        return QByteArray();
    int y = 0, mo = 0, d = 0;
    v.date().getDate(&y, &mo, &d);
    const QTime t = v.time();
    // A year outside 0 to 9999 cannot fit in four digits, so Qt formats it instead.
    if (y < 0 || y > 9999)
        return v.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    // Exactly the 19 characters of yyyy-MM-ddTHH:mm:ss, with no terminator, fraction or zone.
    char text[19];
    char* p = putDigits(text, y, 4);
    *p++ = '-';
    p = putDigits(p, mo, 2);
    *p++ = '-';
    p = putDigits(p, d, 2);
    *p++ = 'T';
    p = putDigits(p, t.hour(), 2);
    *p++ = ':';
    p = putDigits(p, t.minute(), 2);
    *p++ = ':';
    putDigits(p, t.second(), 2);
    return QByteArray(text, int(sizeof text));
}

namespace {

// The bytes in quotes, escaped as JSON needs; runs that need nothing are copied whole.
void appendEscaped(QByteArray& out, const char* data, int size)
{
    out.append('"');
    const char* run = data;
    const char* const end = data + size;
    for (const char* p = data; p < end; ++p) {
        const uchar u = uchar(*p);
        // Bytes of 0x80 and above pass unchanged, so UTF-8 sequences are copied as they are.
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        // The run of plain bytes before this one is copied before its escape is added.
        out.append(run, int(p - run));
        run = p + 1;
        switch (u) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char esc[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 0xF]};
            out.append(esc, int(sizeof esc));
        }
        }
    }
    out.append(run, int(end - run));
    out.append('"');
}

} // namespace

QByteArray JsonWriter::escapeString(const QString& v)
{
    const QByteArray utf8 = v.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    appendEscaped(out, utf8.constData(), utf8.size());
    return out;
}

void JsonWriter::append(const char* data, int size)
{
    m_buffer.append(data, size);
    if (m_buffer.size() >= kFlushSize)
        flush();
}

bool JsonWriter::flush()
{
    // After a failure nothing more reaches the device, but the buffer is still cleared so it does
    // not grow.
    if (!m_buffer.isEmpty() && m_ok) {
        const qint64 written = m_out->write(m_buffer);
        if (written != m_buffer.size())
            m_ok = false;
    }
    m_buffer.clear();
    return m_ok;
}

void JsonWriter::separate()
{
    // A value right after its key takes neither a comma nor a break.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.isEmpty()) {
        if (!m_first.last())
            append(",", 1);
        m_first.last() = false;
    }
    // A pending break goes after the comma, so each line starts with its element.
    breakPending();
}

void JsonWriter::breakPending()
{
    if (m_break) {
        m_break = false;
        append("\n", 1);
    }
}

void JsonWriter::beginObject()
{
    separate();
    append("{", 1);
    m_first.append(true);
}

void JsonWriter::endObject()
{
    // The container is popped before its bracket, and no comma is ever put before a closing
    // bracket.
    m_first.removeLast();
    breakPending();
    append("}", 1);
}

void JsonWriter::beginArray()
{
    separate();
    append("[", 1);
    m_first.append(true);
}

void JsonWriter::endArray()
{
    m_first.removeLast();
    breakPending();
    append("]", 1);
}

void JsonWriter::key(const char* name)
{
    separate();
    // Keys are the program's own ASCII names: written as they are unless one needs escaping.
    const int size = int(qstrlen(name));
    bool plain = true;
    for (int i = 0; i < size && plain; ++i) {
        const uchar u = uchar(name[i]);
        plain = u >= 0x20 && u < 0x80 && u != '"' && u != '\\';
    }
    if (plain) {
        append("\"", 1);
        append(name, size);
        append("\":", 2);
        m_afterKey = true;
        return;
    }
    append(escapeString(QString::fromLatin1(name)));
    append(":", 1);
    m_afterKey = true;
}

void JsonWriter::value(qint64 v)
{
    separate();
    append(QByteArray::number(v));
}

void JsonWriter::value(double v)
{
    separate();
    if (!std::isfinite(v)) {
        append("null", 4);
        return;
    }
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    append(text, int(r.ptr - text));
}

void JsonWriter::value(bool v)
{
    separate();
    if (v)
        append("true", 4);
    else
        append("false", 5);
}

void JsonWriter::value(const QDateTime& v)
{
    separate();
    const QByteArray text = formatDateTime(v);
    if (text.isEmpty()) {
        append("null", 4);
        return;
    }
    append("\"", 1);
    append(text);
    append("\"", 1);
}

void JsonWriter::value(const QString& v)
{
    separate();
    const QByteArray utf8 = v.toUtf8();
    // Escaping goes straight into the buffer, bypassing append, so the flush threshold is checked
    // here.
    appendEscaped(m_buffer, utf8.constData(), utf8.size());
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void JsonWriter::null()
{
    separate();
    append("null", 4);
}

void JsonWriter::newline()
{
    m_break = true;
}

void JsonWriter::finishLine()
{
    // Written directly, so it adds no comma and ignores a pending break.
    append("\n", 1);
}
