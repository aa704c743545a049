/*
 * Turns libudev's hidraw events into arrivals and removals of cleaners. Create sets the subsystem
 * filter before it enables receiving, and the object then owns context and monitor until it is
 * destroyed. Wait polls the monitor's socket, empties it and keeps the events whose sysfs path
 * passes IsCleanerDevicePath.
 */
#include "UdevMonitor.h"

#include <libudev.h>
#include <poll.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/CleanerUsbIds.h"
#include "platform/Utf8.h"

namespace posix {

bool IsCleanerDevicePath(const char* devpath) {
    if (devpath == nullptr) return false;
    // The HID device's name is "<bus>:<vendor>:<product>.<instance>", four hex digits each.
    char ids[16];
    // Upper-case digits, as the kernel writes them in the device's name; the match is
    // case-sensitive.
    std::snprintf(ids, sizeof ids, ":%04X:%04X.", platform::kCleanerVendorId,
                  platform::kCleanerProductId);
    const std::string_view path(devpath);
    for (std::size_t at = path.find(ids); at != std::string_view::npos;
         at = path.find(ids, at + 1)) {
        // The four bus digits and a slash must come before the match: in "/0003:0B6A:A348.0004"
        // the colon is at 5 and the slash at 0.
        if (at >= 5 && path[at - 5] == '/') return true;
    }
    return false;
}

std::unique_ptr<UdevMonitor> UdevMonitor::Create() {
    udev* context = udev_new();
    if (context == nullptr) return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor != nullptr) udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevMonitor>(new UdevMonitor(context, monitor));
}

UdevMonitor::UdevMonitor(udev* context, udev_monitor* monitor)
    : m_context(context), m_monitor(monitor) {}

UdevMonitor::~UdevMonitor() {
    udev_monitor_unref(m_monitor);
    udev_unref(m_context);
}

int UdevMonitor::Descriptor() const {
    return udev_monitor_get_fd(m_monitor);
}

std::vector<platform::DeviceEvent> UdevMonitor::Wait(std::uint32_t waitMs) {
    std::vector<platform::DeviceEvent> events;
    pollfd watched{Descriptor(), POLLIN, 0};
    // A time-out and a failed poll, such as one a signal interrupts, both give the empty list.
    if (::poll(&watched, 1, static_cast<int>(waitMs)) <= 0) return events;
    // The monitor's socket does not block: every event waiting is taken.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        const bool arrival = action != nullptr && std::strcmp(action, "add") == 0;
        const bool removal = action != nullptr && std::strcmp(action, "remove") == 0;
        // The path still carries the ids on a removal, when the device's sysfs files are gone.
        if ((arrival || removal) && node != nullptr &&
            IsCleanerDevicePath(udev_device_get_devpath(device))) {
            events.push_back({arrival, platform::FileNameFromUtf8(node)});
        }
        // Each device received is a reference of ours, released whether or not it was reported.
        udev_device_unref(device);
    }
    return events;
}

}  // namespace posix
