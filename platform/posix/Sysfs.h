// The hidraw devices as sysfs describes them. Both roots can be moved, so that a virtual
// device tree (the simulator's) can stand in for the kernel's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Devices.h"

namespace posix {

struct DeviceRoots {
    std::string sysfs = "/sys";
    std::string dev = "/dev";
};

// The roots from QUIVELTA_SYSFS_ROOT and QUIVELTA_DEV_ROOT, where set, else the system's.
DeviceRoots RootsFromEnvironment();

// The hidraw node names ("hidraw0", ...) under <sysfs>/class/hidraw in number order; empty
// when there is none. False when the class directory exists but cannot be read.
bool ListHidrawNodes(const DeviceRoots& roots, std::vector<std::string>& names);

// Vendor and product id from the HID_ID line of a HID device's uevent text
// ("HID_ID=0003:00000B6A:0000A348"); false when there is no valid line.
bool ParseHidId(std::string_view uevent, platform::HidAttributes& attributes);

// The files of the HID device behind a hidraw node.
std::string UeventPath(const DeviceRoots& roots, const std::string& node);
std::string ReportDescriptorPath(const DeviceRoots& roots, const std::string& node);

// A whole small file; empty when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit = 65536);

}  // namespace posix
