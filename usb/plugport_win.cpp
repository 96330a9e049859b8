#include "plugport.h"

#include "devicepath.h"

#include <windows.h>
#include <setupapi.h>

// The device registry on Windows: the present devices of the Ports setup class, named by the
// "COM<n>" in their friendly names.

namespace {

// GUID_DEVCLASS_PORTS, {4D36E978-E325-11CE-BFC1-08002BE10318}
const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

constexpr DWORD kInstanceIdChars = 260;

// One text property of one device. Only the first string of a multi-string property is read.
QString getDeviceRegistryProperty(HDEVINFO deviceInfoSet, SP_DEVINFO_DATA* deviceInfoData, DWORD property)
{
    DWORD dataType = 0;
    DWORD size = 0;
    if (SetupDiGetDeviceRegistryPropertyW(deviceInfoSet, deviceInfoData, property, &dataType, nullptr, 0, &size))
        return QString();

    LPWSTR buffer = nullptr;
    while (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        if (buffer)
            LocalFree(buffer);
        // One zeroed character more than asked for keeps the text terminated whatever came back.
        buffer = static_cast<LPWSTR>(LocalAlloc(LPTR, size + sizeof(wchar_t)));
        if (!buffer)
            return QString();
        if (SetupDiGetDeviceRegistryPropertyW(deviceInfoSet, deviceInfoData, property, &dataType,
                                              reinterpret_cast<PBYTE>(buffer), size, &size))
            break;
    }
    if (!buffer)
        return QString();
    const QString text = QString::fromWCharArray(buffer);
    LocalFree(buffer);
    return text;
}

} // namespace

QList<SerialPortDescription> Plugport::platformPorts() const
{
    // Every port of a logger is in the system's port list.
    return {};
}

bool Plugport::findRegistryEntry(const QString& portName, PlugportInfo* entry)
{
    const QList<PlugportInfo> candidates = getUSBInfo(m_vid, m_pid) + getUSBInfo(kAltVendorId, kAltProductId);
    for (const PlugportInfo& candidate : candidates) {
        if (candidate.portName == portName) {
            *entry = candidate;
            return true;
        }
    }
    return false;
}

QList<PlugportInfo> Plugport::getUSBInfo(ushort vid, ushort pid)
{
    QList<PlugportInfo> result;
    HDEVINFO deviceInfoSet = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (deviceInfoSet == INVALID_HANDLE_VALUE)
        return result;

    SP_DEVINFO_DATA deviceInfoData;
    ZeroMemory(&deviceInfoData, sizeof(deviceInfoData));
    deviceInfoData.cbSize = sizeof(SP_DEVINFO_DATA);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(deviceInfoSet, index, &deviceInfoData); ++index) {
        wchar_t instanceId[kInstanceIdChars] = {};
        if (!SetupDiGetDeviceInstanceIdW(deviceInfoSet, &deviceInfoData, instanceId, kInstanceIdChars, nullptr))
            continue;
        const QString id = QString::fromWCharArray(instanceId).toUpper();

        ushort foundVid = 0;
        ushort foundPid = 0;
        if (!getHardwareID(id, foundVid, foundPid) || foundVid != vid || foundPid != pid)
            continue;

        const QString friendly = getDeviceRegistryProperty(deviceInfoSet, &deviceInfoData, SPDRP_FRIENDLYNAME).toUpper();
        if (friendly.isEmpty())
            continue;
        const QString portName = usbpath::comPortFromFriendlyName(friendly);
        if (!portName.isEmpty())
            result.append(PlugportInfo(portName, friendly, id));
    }
    SetupDiDestroyDeviceInfoList(deviceInfoSet);
    return result;
}

bool Plugport::isOpenDevice(const QString& devInfo) const
{
    // The notification names the composite device while the port's instance identifier names
    // its serial interface, so only vendor and product can be compared.
    return usbpath::removalMatchesIdentifiers(devInfo, m_info.instanceId);
}
