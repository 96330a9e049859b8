/*
 * Turns the string forms of a USB device, device paths and instance identifiers, into vendor,
 * product and serial number and back. Parsing splits at the separators "#", "&" and "\" and reads
 * identifier pieces with hexValue or four-digit patterns; building writes the identifiers with
 * hex4 and passes the serial number through serialToken so it holds no separator. The two removal
 * rules combine these parsers to decide whether a removed device is the open port's.
 */
#include "devicepath.h"

#include <QRegularExpression>
#include <QStringList>

namespace usbpath {

namespace {

// Hexadecimal digits to a 16-bit value; a wider number keeps its low 16 bits. Anything that is
// not a plain run of hexadecimal digits gives 0.
quint16 hexValue(QStringView text)
{
    if (text.isEmpty())
        return 0;
    quint32 value = 0;
    for (const QChar c : text) {
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            return 0;
        // Masking each step keeps only the low 16 bits: "12345" gives 0x2345, "2E88" gives 0x2E88,
        // and "2G" gives 0 once it reaches the "G".
        value = ((value << 4) | quint32(digit)) & 0xFFFFu;
    }
    return quint16(value);
}

// Index of the first "#"-part of a device path that holds both markers, -1 if none.
int identifierPartIndex(const QStringList& parts)
{
    for (int i = 0; i < parts.size(); ++i) {
        if (parts.at(i).contains(QLatin1String("VID_")) && parts.at(i).contains(QLatin1String("PID_")))
            return i;
    }
    return -1;
}

} // namespace

bool parseDevicePath(const QString& path, quint16* vid, quint16* pid)
{
    // For "\\?\USB#VID_2E88&PID_4608#0001#{...}" the parts are "\\?\USB", "VID_2E88&PID_4608",
    // "0001" and the class, so index is 1.
    const QStringList parts = path.split(QLatin1Char('#'), Qt::KeepEmptyParts);
    const int index = identifierPartIndex(parts);
    if (index < 0)
        return false;

    quint16 vendor = 0;
    quint16 product = 0;
    const QStringList pieces = parts.at(index).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    for (const QString& piece : pieces) {
        if (piece.startsWith(QLatin1String("VID_")))
            vendor = hexValue(QStringView(piece).mid(4));
        else if (piece.startsWith(QLatin1String("PID_")))
            product = hexValue(QStringView(piece).mid(4));
    }
    // The out-parameters are left untouched on every failure.
    if (vendor == 0 || product == 0)
        return false;
    if (vid)
        *vid = vendor;
    if (pid)
        *pid = product;
    return true;
}

bool identifiersMatch(quint16 vid, quint16 pid, quint16 ownVid, quint16 ownPid, bool acceptAlternate)
{
    if (vid == ownVid && pid == ownPid)
        return true;
    return acceptAlternate && vid == kAltVendorId && pid == kAltProductId;
}

bool parseInstanceId(const QString& id, quint16& vid, quint16& pid)
{
    static const QRegularExpression vendorRe(QStringLiteral("VID_[a-fA-F0-9]{4}"));
    static const QRegularExpression productRe(QStringLiteral("PID_[a-fA-F0-9]{4}"));

    const QRegularExpressionMatch vendor = vendorRe.match(id);
    if (!vendor.hasMatch())
        return false;
    // The pattern guarantees four hexadecimal digits after the marker, so right(4) always parses;
    // the marker must be upper case, hence the upper-cased input.
    vid = hexValue(vendor.capturedView(0).right(4));

    // The search starts at the vendor marker, so a "PID_" before it is not found.
    const QRegularExpressionMatch product = productRe.match(id, vendor.capturedStart(0));
    if (!product.hasMatch())
        return false;
    pid = hexValue(product.capturedView(0).right(4));
    return true;
}

QString comPortFromFriendlyName(const QString& upperFriendlyName)
{
    // The first "COM" followed by digits wins; the pattern is case-sensitive, hence the
    // upper-cased input.
    static const QRegularExpression comRe(QStringLiteral("COM\\d+"));
    const QRegularExpressionMatch match = comRe.match(upperFriendlyName);
    return match.hasMatch() ? match.captured(0).trimmed() : QString();
}

QString portNameFromLocation(const QString& location)
{
    // At most one prefix is stripped; a location with neither comes back unchanged.
    for (const QLatin1String prefix : {QLatin1String("/dev/"), QLatin1String("\\\\.\\")}) {
        if (location.startsWith(prefix))
            return location.mid(prefix.size());
    }
    return location;
}

QString serialToken(const QString& serial)
{
    QString token = serial;
    // Each character is replaced in place, so the token has as many characters as the serial
    // number: "AB 12/x" becomes "AB_12_x".
    for (QChar& c : token) {
        const ushort u = c.unicode();
        if (u <= 0x20 || u >= 0x7F || c == QLatin1Char('#') || c == QLatin1Char('\\') || c == QLatin1Char('/')
            || c == QLatin1Char(','))
            c = QLatin1Char('_');
    }
    return token;
}

static QString hex4(quint16 value)
{
    // 0xAB gives "00AB", 0x2E88 gives "2E88".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString makeDevicePath(quint16 vid, quint16 pid, const QString& serial)
{
    // makeDevicePath(0x2E88, 0x4608, "0001") gives "\\?\USB#VID_2E88&PID_4608#0001#" followed by
    // the interface class; the serial keeps its case here.
    return QStringLiteral("\\\\?\\USB#VID_%1&PID_%2#%3#%4")
        .arg(hex4(vid), hex4(pid), serialToken(serial), usbDeviceInterfaceClass());
}

QString makeInstanceId(quint16 vid, quint16 pid, const QString& serial)
{
    // The whole identifier is upper-cased, serial included: serial "tb1" gives
    // "USB\VID_2E88&PID_4608\TB1".
    return QStringLiteral("USB\\VID_%1&PID_%2\\%3").arg(hex4(vid), hex4(pid), serialToken(serial)).toUpper();
}

QString serialOfDevicePath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('#'), Qt::KeepEmptyParts);
    const int index = identifierPartIndex(parts);
    // Empty also when the identifier part is the last one.
    if (index < 0 || index + 1 >= parts.size())
        return QString();
    return parts.at(index + 1);
}

QString serialOfInstanceId(const QString& id)
{
    const QStringList parts = id.split(QLatin1Char('\\'), Qt::KeepEmptyParts);
    // The third part is taken without checking the first two: "USB\VID_2E88&PID_4608\0001" gives
    // "0001".
    return parts.size() >= 3 ? parts.at(2) : QString();
}

bool removalMatchesIdentifiers(const QString& devInfo, const QString& openInstanceId)
{
    static const QRegularExpression usbRe(QStringLiteral("USB#VID_[a-fA-F0-9]{4}&PID_[a-fA-F0-9]{4}"));
    const QRegularExpressionMatch match = usbRe.match(devInfo.toUpper());
    if (!match.hasMatch() || match.capturedLength(0) == 0)
        return false;
    QString text = match.captured(0);
    // "USB#VID_2E88&PID_4608" becomes "USB\VID_2E88&PID_4608", the instance-identifier form; the
    // contains test is case-sensitive against openInstanceId as given.
    text.replace(QLatin1Char('#'), QLatin1Char('\\'));
    return openInstanceId.contains(text);
}

bool removalMatchesDevice(const QString& devInfo, const QString& openInstanceId)
{
    const QString removed = devInfo.toUpper();
    quint16 removedVid = 0, removedPid = 0;
    // The removed path is upper-cased first because parseDevicePath looks for upper-case markers.
    if (!parseDevicePath(removed, &removedVid, &removedPid))
        return false;
    quint16 openVid = 0, openPid = 0;
    if (!parseInstanceId(openInstanceId.toUpper(), openVid, openPid))
        return false;
    if (removedVid != openVid || removedPid != openPid)
        return false;
    const QString removedSerial = serialOfDevicePath(removed);
    const QString openSerial = serialOfInstanceId(openInstanceId);
    // An empty removed serial never matches; otherwise serials compare case-insensitively, so
    // "\\?\USB#VID_2E88&PID_4608#TB0001#..." matches "USB\VID_2E88&PID_4608\tb0001" but not one
    // ending in "TB0002".
    return !removedSerial.isEmpty() && removedSerial.compare(openSerial, Qt::CaseInsensitive) == 0;
}

} // namespace usbpath
