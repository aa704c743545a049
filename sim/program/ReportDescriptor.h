// The report descriptor the virtual cleaner presents: one vendor-defined collection with an
// unnumbered input report and an unnumbered output report of 8-bit fields.
#pragma once

#include <cstdint>
#include <vector>

namespace simprogram {

// Report lengths as Windows counts them, the ID byte included (so at least 2).
std::vector<std::uint8_t> CleanerReportDescriptor(std::uint16_t inputLength,
                                                  std::uint16_t outputLength);

}  // namespace simprogram
