#include "ReportDescriptor.h"

#include <initializer_list>

namespace simprogram {

namespace {

// Byte by byte: GCC 12 at -O3 warns falsely about inserting a list into a vector.
void Append(std::vector<std::uint8_t>& d, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) d.push_back(byte);
}

// A Report Count item with the shortest data that holds `count`.
void ReportCount(std::vector<std::uint8_t>& d, std::uint16_t count) {
    if (count <= 0xFF) {
        Append(d, {0x95, static_cast<std::uint8_t>(count)});
    } else {
        Append(d, {0x96, static_cast<std::uint8_t>(count & 0xFF),
                   static_cast<std::uint8_t>(count >> 8)});
    }
}

}  // namespace

std::vector<std::uint8_t> CleanerReportDescriptor(std::uint16_t inputLength,
                                                  std::uint16_t outputLength) {
    std::vector<std::uint8_t> d = {
        0x06, 0x00, 0xFF,  // Usage Page (vendor defined 0xFF00)
        0x09, 0x01,        // Usage (1)
        0xA1, 0x01,        // Collection (Application)
        0x15, 0x00,        //   Logical Minimum (0)
        0x26, 0xFF, 0x00,  //   Logical Maximum (255)
        0x75, 0x08,        //   Report Size (8)
    };
    ReportCount(d, static_cast<std::uint16_t>(inputLength - 1));
    Append(d, {0x09, 0x01, 0x81, 0x02});  // Usage (1), Input (Data, Variable, Absolute)
    ReportCount(d, static_cast<std::uint16_t>(outputLength - 1));
    Append(d, {0x09, 0x01, 0x91, 0x02});  // Usage (1), Output (Data, Variable, Absolute)
    d.push_back(0xC0);                    // End Collection
    return d;
}

}  // namespace simprogram
