/*
 * Wraps libudev objects in unique_ptr handles whose deleter drops one reference of the matching
 * libudev type. It also copies a USB device's udev properties, and optionally four named sysfs
 * attributes, into the plain text maps that usbpath reads to find the device's identity and device
 * path. Attributes are read only when the caller asks for them, so a record can be built from
 * properties alone.
 */
#pragma once

#include "udevpath.h"

#include <libudev.h>

#include <memory>

// Owning handles for libudev objects.
struct UdevDeleter
{
    // Overload resolution on the pointer type picks the matching unref, so one deleter type serves
    // all four handle aliases.
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
    void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeleter>;
using UdevMonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;
using UdevEnumeratePtr = std::unique_ptr<udev_enumerate, UdevDeleter>;

// What udev says about one USB device: its properties and, while it is present, the sysfs
// attributes that name it.
inline usbpath::UdevUsbDevice readUdevUsbDevice(udev_device* device, bool withAttributes)
{
    usbpath::UdevUsbDevice result;
    udev_list_entry* entry = nullptr;
    // A property whose value is null is kept with a null QString rather than skipped, so its name
    // is still found in the map.
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device))
    {
        const char* value = udev_list_entry_get_value(entry);
        result.properties.insert(QString::fromUtf8(udev_list_entry_get_name(entry)),
                                 value ? QString::fromUtf8(value) : QString());
    }
    if (withAttributes) {
        // Only these four attributes are read. udev_device_get_sysattr_value returns null for one
        // that is absent, and that name then stays out of the map, so usbpath falls back to the
        // properties.
        for (const char* name : {"idVendor", "idProduct", "serial", "product"}) {
            if (const char* value = udev_device_get_sysattr_value(device, name))
                result.attributes.insert(QString::fromLatin1(name), QString::fromUtf8(value));
        }
    }
    return result;
}
