// Word that a cleaner came or went. The search for cleaners stays the HID bus's; an event only
// says when to look again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DeviceEvent {
    bool arrival = false;  // false: removal
    std::wstring path;     // the device node, as the HID bus names it
};

class IDeviceMonitor {
  public:
    virtual ~IDeviceMonitor() = default;
    // The cleaners' arrivals and removals since the last call, waiting up to `waitMs` for the
    // first one; empty when none came in that time.
    virtual std::vector<DeviceEvent> Wait(std::uint32_t waitMs) = 0;
};

}  // namespace platform
