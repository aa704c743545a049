// HID report descriptors of any content, as the Linux backend reads them from the device.
#include <vector>

#include "Check.h"
#include "Targets.h"
#include "platform/HidReportDescriptor.h"

namespace fuzz {

void ReportDescriptor(const std::uint8_t* data, std::size_t size) {
    platform::HidReportLengths lengths;
    const bool parsed = platform::ParseReportDescriptor(data, size, lengths);
    if (!parsed) return;

    // A collection's end adds no report bits: the lengths stay as they were.
    std::vector<std::uint8_t> closed(data, data + size);
    closed.push_back(0xC0);
    platform::HidReportLengths again;
    FUZZ_CHECK(platform::ParseReportDescriptor(closed.data(), closed.size(), again));
    FUZZ_CHECK(again.input == lengths.input && again.output == lengths.output &&
               again.feature == lengths.feature && again.numbered == lengths.numbered);
}

}  // namespace fuzz
