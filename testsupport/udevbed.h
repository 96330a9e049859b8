#pragma once

#include <QString>

struct _UMockdevTestbed;

// A USB serial device as the test bed presents it: the USB device, its CDC-ACM interface and the
// tty child whose node (/dev/<ttyName>) is a pseudo-terminal the test plays the far end of.
struct UsbSerialSpec
{
    quint16 vendorId = 0x2E88;
    quint16 productId = 0x4608;
    QString serial = QStringLiteral("TB0001");
    QString product = QStringLiteral("TH Logger");
    QString busName = QStringLiteral("1-1");     // the USB device's kernel name
    QString ttyName = QStringLiteral("ttyACM0");
};

// A mocked /sys and udev database with uevents, for the Linux backends to meet through libudev
// exactly as on a real system. Works only in a process started under the umockdev preload
// library (umockdev-wrapper); isValid() tells.
class UdevBed
{
public:
    UdevBed();
    ~UdevBed();
    UdevBed(const UdevBed&) = delete;
    UdevBed& operator=(const UdevBed&) = delete;

    bool isValid() const { return m_bed != nullptr; }

    // Adds the device without an event (present "before start"); returns the USB device's syspath.
    QString add(const UsbSerialSpec& spec);
    // Adds the device and sends "add" for the USB device, as plugging it in does.
    QString plug(const UsbSerialSpec& spec);
    // Sends an event (such as "add") for a device already in the tree.
    void uevent(const QString& syspath, const char* action);
    // Sends "remove" for the USB device and takes it and its children out of the tree.
    void unplug(const QString& usbSyspath);

    // The master side of the tty node's pseudo-terminal (owned by the test bed), or -1.
    int masterFd(const UsbSerialSpec& spec) const;
    static QString devNode(const UsbSerialSpec& spec) { return QStringLiteral("/dev/") + spec.ttyName; }

private:
    _UMockdevTestbed* m_bed = nullptr;
};
