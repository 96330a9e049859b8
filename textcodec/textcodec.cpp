// The text-codec seam, the part both Qt versions share: GBK and the locale's encoding through
// the codecs (Qt 5's own, or Core5Compat's on Qt 6).
#include "textcodec.h"
#include "textcodec_p.h"

#include <QTextCodec>

namespace TextCodec {

namespace {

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

bool isByteWiseMib(int mib)
{
    return mib == 3                         // US-ASCII
        || (mib >= 4 && mib <= 13)          // ISO-8859-1 to -10
        || (mib >= 109 && mib <= 112)       // ISO-8859-13 to -16
        || (mib >= 2250 && mib <= 2258)     // windows-1250 to -1258
        || mib == 2084 || mib == 2088;      // KOI8-R, KOI8-U
}

} // namespace TextCodec
