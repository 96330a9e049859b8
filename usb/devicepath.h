#pragma once

#include <QString>

// Parsing and matching of USB device paths and device instance identifiers. Shared by every
// platform: on Windows the strings come from the system, on Linux the backends build them in
// the same forms so that the same rules decide.
//
//   device path   \\?\USB#VID_2E88&PID_4608#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}
//   instance id   USB\VID_2E88&PID_4608\0001
namespace usbpath {

constexpr quint16 kAltVendorId = 0x5656;
constexpr quint16 kAltProductId = 0x4608;

// Device-interface class of USB devices, as it appears at the end of a device path.
inline QString usbDeviceInterfaceClass() { return QStringLiteral("{a5dcbf10-6530-11d2-901f-00c04fb951ed}"); }

// Reads the identifiers out of a device path: the first "#"-part holding both "VID_" and
// "PID_" (case-sensitive) is split at "&"; pieces starting with those markers carry the
// hexadecimal values (invalid text counts 0, wider values keep their low 16 bits, later pieces
// win). True, and the out-parameters written, only when both are non-zero.
bool parseDevicePath(const QString& path, quint16* vid, quint16* pid);

// The watcher's identifier test: the own pair, or with acceptAlternate also 0x5656/0x4608.
bool identifiersMatch(quint16 vid, quint16 pid, quint16 ownVid, quint16 ownPid, bool acceptAlternate);

// Reads the identifiers out of an (upper-cased) instance identifier: "VID_" and four hex digits,
// then "PID_" and four hex digits somewhere from the vendor marker on. False when either is
// missing; vid is written as soon as the vendor is found.
bool parseInstanceId(const QString& id, quint16& vid, quint16& pid);

// The COM port named in an upper-cased friendly name ("USB SERIAL DEVICE (COM12)" -> "COM12"),
// empty when there is none.
QString comPortFromFriendlyName(const QString& upperFriendlyName);

// The port name of a serial device's path, as the port list names it: "/dev/ttyACM0" ->
// "ttyACM0", "/dev/pts/4" -> "pts/4", "\\.\COM12" -> "COM12", "COM5" -> "COM5".
QString portNameFromLocation(const QString& location);

// Text safe to stand between the separators of a path or an instance identifier: characters
// outside printable ASCII and the separators themselves become "_".
QString serialToken(const QString& serial);

// The two forms built from a device's identity (identifiers in upper-case hexadecimal).
QString makeDevicePath(quint16 vid, quint16 pid, const QString& serial);
QString makeInstanceId(quint16 vid, quint16 pid, const QString& serial);

// The serial-number part of a device path (the part after the identifier part) or of an
// instance identifier (the third "\"-part); empty when absent.
QString serialOfDevicePath(const QString& path);
QString serialOfInstanceId(const QString& id);

// Windows removal rule: the removed device's vendor and product, as "USB\VID_xxxx&PID_xxxx",
// occur in the open port's instance identifier. Serial numbers are not compared, because for a
// composite device the interface path and the port's instance identifier differ in that part.
bool removalMatchesIdentifiers(const QString& devInfo, const QString& openInstanceId);

// Linux removal rule: the removed device is exactly the open one (vendor, product and serial
// number), so pulling out a second logger of the same model leaves the first connected.
bool removalMatchesDevice(const QString& devInfo, const QString& openInstanceId);

} // namespace usbpath
