// Report byte lengths from a HID report descriptor, counted the way the Windows HID parser
// reports them in its capabilities: for each report type the largest report over all report IDs,
// rounded up to whole bytes, plus one byte for the report ID (present even when the device
// numbers no reports). A type without reports has length 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct HidReportLengths {
    std::uint16_t input = 0;
    std::uint16_t output = 0;
    std::uint16_t feature = 0;
    // The descriptor declares report IDs; reports then travel with their ID byte first.
    bool numbered = false;
};

// False for a descriptor that is cut short, declares report ID 0, pops more states than it
// pushed or describes a report longer than 65534 bytes.
bool ParseReportDescriptor(const std::uint8_t* data, std::size_t size, HidReportLengths& lengths);

}  // namespace platform
