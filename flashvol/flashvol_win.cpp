// Windows: the disks of the USB device are the disk interfaces whose device has the USB device
// among its ancestors in the device tree; a drive letter belongs to one of them when the volume
// behind it reports the same storage device number.
#include "flashvol_p.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>
#include <winioctl.h>

#include <vector>

namespace {

// GUID_DEVINTERFACE_DISK, spelled out so no GUID library is needed at link time.
const GUID kDiskInterface = {0x53f56307, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};
// USB\VID_2E88&PID_4608\... for the device, ...&MI_01\... for its storage interface.
constexpr int kMaxAncestors = 8;

// No "insert a disk" boxes from empty card-reader slots while drives are probed.
class QuietErrors
{
public:
    QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_old); }
    ~QuietErrors() { SetThreadErrorMode(m_old, nullptr); }

private:
    DWORD m_old = 0;
};

bool storageNumber(const wchar_t* path, STORAGE_DEVICE_NUMBER* number)
{
    HANDLE handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD bytes = 0;
    const BOOL ok = DeviceIoControl(handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, number, sizeof *number,
                                    &bytes, nullptr);
    CloseHandle(handle);
    return ok != FALSE;
}

bool hasUsbAncestor(DEVINST device, quint16 vendorId, quint16 productId)
{
    const QString wanted = QStringLiteral("VID_%1&PID_%2")
                               .arg(vendorId, 4, 16, QLatin1Char('0'))
                               .arg(productId, 4, 16, QLatin1Char('0'))
                               .toUpper();
    DEVINST current = device;
    for (int depth = 0; depth < kMaxAncestors; ++depth) {
        wchar_t id[MAX_DEVICE_ID_LEN] = {};
        if (CM_Get_Device_IDW(current, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS) {
            const QString text = QString::fromWCharArray(id).toUpper();
            if (text.startsWith(QLatin1String("USB\\")) && text.contains(wanted))
                return true;
        }
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, current, 0) != CR_SUCCESS)
            return false;
        current = parent;
    }
    return false;
}

QList<DWORD> usbDiskNumbers(quint16 vendorId, quint16 productId)
{
    QList<DWORD> numbers;
    HDEVINFO set = SetupDiGetClassDevsW(&kDiskInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "no disk list, error" << GetLastError();
        return numbers;
    }
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA interfaceData = {};
        interfaceData.cbSize = sizeof interfaceData;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kDiskInterface, index, &interfaceData))
            break;
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<char> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA deviceData = {};
        deviceData.cbSize = sizeof deviceData;
        if (!SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, size, nullptr, &deviceData))
            continue;
        if (!hasUsbAncestor(deviceData.DevInst, vendorId, productId))
            continue;
        STORAGE_DEVICE_NUMBER number = {};
        if (storageNumber(detail->DevicePath, &number))
            numbers.append(number.DeviceNumber);
    }
    SetupDiDestroyDeviceInfoList(set);
    return numbers;
}

// Windows gives a USB volume its drive letter itself: there is nothing to mount, so both
// meanings of mountedOnly search alike.
class WindowsBackend : public FlashvolBackend
{
public:
    using FlashvolBackend::FlashvolBackend;
    QList<QString> disks(quint16 vendorId, quint16 productId, bool mountedOnly) override;
};

QList<QString> WindowsBackend::disks(quint16 vendorId, quint16 productId, bool mountedOnly)
{
    Q_UNUSED(mountedOnly)
    const QuietErrors quiet;
    QList<QString> roots;
    const QList<DWORD> disks = usbDiskNumbers(vendorId, productId);
    if (disks.isEmpty()) {
        qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "no disk of the USB device";
        return roots;
    }
    wchar_t drives[512] = {};
    const DWORD length = GetLogicalDriveStringsW(DWORD(sizeof drives / sizeof drives[0]) - 1, drives);
    if (length == 0 || length >= sizeof drives / sizeof drives[0])
        return roots;
    for (const wchar_t* drive = drives; *drive; drive += wcslen(drive) + 1) {
        const UINT type = GetDriveTypeW(drive);
        if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED)
            continue;
        // "X:\" names the root; "\\.\X:" opens the volume.
        const wchar_t volume[] = {L'\\', L'\\', L'.', L'\\', drive[0], L':', 0};
        STORAGE_DEVICE_NUMBER number = {};
        if (!storageNumber(volume, &number) || number.DeviceType != FILE_DEVICE_DISK)
            continue;
        if (disks.contains(number.DeviceNumber))
            roots.append(QString(QChar(drive[0])) + QStringLiteral(":/"));
    }
    if (roots.isEmpty())
        qCDebug(lcFlashvol).noquote() << "Flashvol::getAllDisk" << "disk of the USB device has no drive letter";
    return roots;
}

} // namespace

FlashvolBackend* createFlashvolBackend(QObject* finder)
{
    return new WindowsBackend(finder);
}
