// Arrivals and removals of the cleaner's hidraw nodes, from libudev's monitor. It listens on the
// "udev" group, so an arrival is told after udev has applied the access rule to the node.
#pragma once

#include <memory>

#include "platform/DeviceMonitor.h"

struct udev;
struct udev_monitor;

namespace posix {

class UdevMonitor final : public platform::IDeviceMonitor {
  public:
    // Null when udev's monitor cannot be set up (no udev daemon's netlink group, for one).
    static std::unique_ptr<UdevMonitor> Create();
    ~UdevMonitor() override;
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    std::vector<platform::DeviceEvent> Wait(std::uint32_t waitMs) override;
    // Readable while events wait: for an event loop that watches it.
    int Descriptor() const;

  private:
    UdevMonitor(udev* context, udev_monitor* monitor);

    udev* m_context;
    udev_monitor* m_monitor;
};

// Whether a hidraw node's sysfs path is that of a cleaner: a HID device of the cleaner's ids on
// any bus ("/devices/.../0003:0B6A:A348.0004/hidraw/hidraw2").
bool IsCleanerDevicePath(const char* devpath);

}  // namespace posix
