#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QTextCodec;

// The one place where text of a named encoding becomes a QString and back: the GBK of a logger's
// description and the locale's encoding of its sample file. Qt 5 does it with its codecs; Qt 6
// with QStringDecoder/QStringEncoder for the encodings those know (the UTFs and Latin-1) and with
// its Qt 5 compatibility codecs for the rest (GBK, a locale that is not UTF-8). Both give the same
// text for the same bytes. Nothing outside this folder names a codec class.
namespace TextCodec {

// GBK both ways. Characters GBK has no code for become the substitute the codec writes.
QString fromGbk(const QByteArray& bytes);
QByteArray toGbk(const QString& text);
// Whether GBK has a code for every character of the text.
bool canEncodeGbk(const QString& text);

// Any encoding by name ("UTF-16LE", "windows-1252", "GBK"...), for tests and tools. An unknown
// name gives an empty result.
QString decode(const char* encoding, const QByteArray& bytes);
QByteArray encode(const char* encoding, const QString& text);

// The encoding that stands for "the system's locale", by name; setting it changes what
// Decoder::forText picks for text without a byte-order mark (tests and fuzzing read files as
// under other locales). False for an unknown name.
QByteArray localeEncoding();
bool setLocaleEncoding(const QByteArray& name);

// Decoding one file's text, in the encoding a default text stream picks for it.
class Decoder
{
public:
    // A Unicode byte-order mark at the start of `head` selects UTF-8, UTF-16 or UTF-32; otherwise
    // the locale's encoding.
    static Decoder forText(const QByteArray& head);

    QByteArray name() const;
    bool isUtf8() const;
    // Every byte decodes to one character on its own, ASCII bytes to themselves.
    bool isByteWise() const;

    // A piece from the middle of the text: a byte-order mark is a character (U+FEFF), and an
    // unfinished sequence at the end is held back, as a stream holds it for the next read.
    QString decodePiece(const char* data, int size) const;

    // The whole rest of the device, as a default text stream reads it: the leading byte-order
    // mark dropped, an unfinished sequence at the very end never emitted.
    QString readAll(QIODevice* device) const;

private:
    Decoder() = default;

    QTextCodec* m_codec = nullptr; // Qt 5: always; Qt 6: for what QStringDecoder does not know
    [[maybe_unused]] int m_encoding = -1; // Qt 6: a QStringConverter::Encoding, when m_codec is null
};

} // namespace TextCodec
