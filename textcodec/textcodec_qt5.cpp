// The text-codec seam on Qt 5: its codecs do everything.
#include "textcodec.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextStream>

namespace TextCodec {

namespace {

constexpr int kMibUtf8 = 106;

QTextCodec* gbk()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

QString fromGbk(const QByteArray& bytes)
{
    return gbk() ? gbk()->toUnicode(bytes) : QString::fromLatin1(bytes);
}

QByteArray toGbk(const QString& text)
{
    return gbk() ? gbk()->fromUnicode(text) : text.toLatin1();
}

bool canEncodeGbk(const QString& text)
{
    return gbk() && gbk()->canEncode(text);
}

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

QByteArray localeEncoding()
{
    return QTextCodec::codecForLocale()->name();
}

bool setLocaleEncoding(const QByteArray& name)
{
    QTextCodec* codec = QTextCodec::codecForName(name);
    if (!codec)
        return false;
    QTextCodec::setCodecForLocale(codec);
    return true;
}

Decoder Decoder::forText(const QByteArray& head)
{
    Decoder decoder;
    decoder.m_codec = QTextCodec::codecForUtfText(head, nullptr);
    if (!decoder.m_codec)
        decoder.m_codec = QTextCodec::codecForLocale();
    return decoder;
}

QByteArray Decoder::name() const
{
    return m_codec->name();
}

bool Decoder::isUtf8() const
{
    return m_codec->mibEnum() == kMibUtf8;
}

bool Decoder::isByteWise() const
{
    const int mib = m_codec->mibEnum();
    return mib == 3                         // US-ASCII
        || (mib >= 4 && mib <= 13)          // ISO-8859-1 to -10
        || (mib >= 109 && mib <= 112)       // ISO-8859-13 to -16
        || (mib >= 2250 && mib <= 2258)     // windows-1250 to -1258
        || mib == 2084 || mib == 2088;      // KOI8-R, KOI8-U
}

QString Decoder::decodePiece(const char* data, int size) const
{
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
