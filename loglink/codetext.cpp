// Display texts for the codes held in the device records.
#include "loglink.h"

#include <QChar>
#include <QLatin1Char>

QString Loglink::modelToStr(uchar code)
{
    switch (code) {
    case 0: return tr("ZEN 70");
    case 1: return tr("KR-55B");
    case 2: return tr("KR-55C");
    case 3: return tr("KR-55A");
    default: return QString();
    }
}

QString Loglink::unitToStr(uchar code)
{
    // Code 0 gives the degree Celsius sign (U+2103); every other code gives the degree Fahrenheit
    // sign (U+2109).
    return code == 0 ? QString(QChar(0x2103)) : QString(QChar(0x2109));
}

QString Loglink::alarmModeToStr(uchar code)
{
    switch (code) {
    case 1: return tr("Single");
    case 2: return tr("Accumulation");
    // Codes other than 1 and 2, 0 included, give an empty text.
    default: return QString();
    }
}

QString Loglink::startSignToStr(uchar code)
{
    switch (code) {
    case 1: return tr("Software");
    case 2: return tr("Appointment");
    // Every code but 1 and 2, 0 included, reads as a key start.
    default: return tr("Key");
    }
}

QString Loglink::stopSignToStr(uchar code)
{
    switch (code) {
    case 1: return tr("Key");
    case 2: return tr("Full Records");
    case 3: return tr("Recording");
    case 4: return tr("Software");
    // Every code outside 1 to 4, 0 included, reads as low voltage.
    default: return tr("Low Voltage");
    }
}

QString Loglink::idToStr(uchar code)
{
    // Eight lowercase hex digits, zero-padded: code 0x1A gives "0000001a".
    return QStringLiteral("%1").arg(uint(code), 8, 16, QLatin1Char('0'));
}
