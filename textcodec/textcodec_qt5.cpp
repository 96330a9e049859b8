// The text-codec seam on Qt 5: its codecs do everything.
#include "textcodec.h"
#include "textcodec_p.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextStream>

namespace TextCodec {

QString decode(const char* encoding, const QByteArray& bytes)
{
    QTextCodec* codec = QTextCodec::codecForName(encoding);
    return codec ? codec->toUnicode(bytes) : QString();
}

QByteArray encode(const char* encoding, const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName(encoding);
    return codec ? codec->fromUnicode(text) : QByteArray();
}

Decoder Decoder::forText(const QByteArray& head)
{
    Decoder decoder;
    // With a null default codec, codecForUtfText returns null unless head starts with a byte-order
    // mark, so text without one falls to the locale's codec.
    decoder.m_codec = QTextCodec::codecForUtfText(head, nullptr);
    if (!decoder.m_codec)
        decoder.m_codec = QTextCodec::codecForLocale();
    return decoder;
}

QByteArray Decoder::name() const
{
    // m_codec is set on every path of forText, so it is not null here.
    return m_codec->name();
}

bool Decoder::isUtf8() const
{
    return m_codec->mibEnum() == kMibUtf8;
}

bool Decoder::isByteWise() const
{
    return isByteWiseMib(m_codec->mibEnum());
}

QString Decoder::decodePiece(const char* data, int size) const
{
    // IgnoreHeader keeps a leading byte-order mark as U+FEFF; a fresh state per call carries
    // nothing from one piece to the next.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return m_codec->toUnicode(data, size, &state);
}

QString Decoder::readAll(QIODevice* device) const
{
    // The stream picks the same codec itself.
    QTextStream stream(device);
    return stream.readAll();
}

} // namespace TextCodec
