// The text-codec seam on Qt 6: QStringDecoder/QStringEncoder for the encodings they know, the Qt 5
// compatibility codecs (Core5Compat, ICU underneath as in Qt 5) for GBK and any other locale
// encoding.
#include "textcodec.h"
#include "textcodec_p.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtCore5Compat/QTextCodec>

#include <optional>

namespace TextCodec {

namespace {

// The encodings QStringConverter handles itself, by Qt 5 codec name. "System" is left out: on
// Unix it is UTF-8 whatever the locale says.
std::optional<QStringConverter::Encoding> knownEncoding(const char* name)
{
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(name);
    // A name that maps to QStringConverter::System is sent to the compat codecs instead.
    if (encoding && *encoding == QStringConverter::System)
        return std::nullopt;
    return encoding;
}

} // namespace

QString decode(const char* encoding, const QByteArray& bytes)
{
    // Known encodings go through a one-shot QStringDecoder, any other name through the compat
    // codecs, an unknown one giving an empty string.
    if (const auto known = knownEncoding(encoding)) {
        QStringDecoder decoder(*known);
        return decoder.decode(bytes);
    }
    QTextCodec* codec = QTextCodec::codecForName(encoding);
    return codec ? codec->toUnicode(bytes) : QString();
}

QByteArray encode(const char* encoding, const QString& text)
{
    if (const auto known = knownEncoding(encoding)) {
        QStringEncoder encoder(*known);
        return encoder.encode(text);
    }
    QTextCodec* codec = QTextCodec::codecForName(encoding);
    return codec ? codec->fromUnicode(text) : QByteArray();
}

Decoder Decoder::forText(const QByteArray& head)
{
    Decoder decoder;
    // A byte-order mark picks a native encoding, and m_codec stays null.
    if (const auto fromMark = QStringConverter::encodingForData(head)) {
        decoder.m_encoding = int(*fromMark);
        return decoder;
    }
    QTextCodec* locale = QTextCodec::codecForLocale();
    // A UTF-8 locale is decoded natively and any other keeps its compat codec, so exactly one of
    // m_codec and m_encoding is in use.
    if (locale->mibEnum() == kMibUtf8)
        decoder.m_encoding = int(QStringConverter::Utf8);
    else
        decoder.m_codec = locale;
    return decoder;
}

QByteArray Decoder::name() const
{
    if (m_codec)
        return m_codec->name();
    // Reached only with m_encoding set by forText, so the cast names an encoding QStringConverter
    // knows.
    return QByteArray(QStringConverter::nameForEncoding(QStringConverter::Encoding(m_encoding)));
}

bool Decoder::isUtf8() const
{
    return m_codec ? m_codec->mibEnum() == kMibUtf8 : m_encoding == int(QStringConverter::Utf8);
}

bool Decoder::isByteWise() const
{
    // Of the native encodings forText can pick, only Latin-1 maps each byte to one character; the
    // UTFs do not.
    if (!m_codec)
        return m_encoding == int(QStringConverter::Latin1);
    return isByteWiseMib(m_codec->mibEnum());
}

QString Decoder::decodePiece(const char* data, int size) const
{
    if (m_codec) {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        return m_codec->toUnicode(data, size, &state);
    }
    // ConvertInitialBom keeps a leading byte-order mark as U+FEFF, matching IgnoreHeader on the
    // codec path; each call uses a fresh decoder, so nothing carries between pieces.
    QStringDecoder decoder(QStringConverter::Encoding(m_encoding), QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, size));
}

QString Decoder::readAll(QIODevice* device) const
{
    // Reads the whole device at once; a default codec state and default decoder flags both drop a
    // leading byte-order mark.
    const QByteArray bytes = device->readAll();
    if (m_codec) {
        QTextCodec::ConverterState state;
        return m_codec->toUnicode(bytes.constData(), int(bytes.size()), &state);
    }
    QStringDecoder decoder{QStringConverter::Encoding(m_encoding)};
    return decoder.decode(bytes);
}

} // namespace TextCodec
