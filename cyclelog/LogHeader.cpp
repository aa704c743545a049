/*
 * Overwrites the blank field of a fixed template with the ESN.
 */
#include "cyclelog/LogHeader.h"

#include <algorithm>

namespace cyclelog {

namespace {
constexpr std::string_view kTemplate = "Serial number        \r\n\r\n";
constexpr std::size_t kEsnField = 14;
constexpr std::size_t kEsnFieldChars = 7;
static_assert(kTemplate.size() == kLogHeaderLength);
}  // namespace

LogHeader MakeLogHeader(std::wstring_view esn) {
    LogHeader header{};
    std::copy(kTemplate.begin(), kTemplate.end(), header.begin());
    // The cap keeps the copy within bytes 14 to 20, so a longer ESN cannot overwrite the line ends
    // at 21 to 24.
    const std::size_t chars = std::min(esn.size(), kEsnFieldChars);
    for (std::size_t i = 0; i < chars; ++i) {
        header[kEsnField + i] = static_cast<std::uint8_t>(esn[i] & 0xFF);
    }
    return header;
}

}  // namespace cyclelog
