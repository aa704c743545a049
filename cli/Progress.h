// The progress bar of a log download on standard error: records fetched of the count, bytes,
// rate and time left.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

struct ProgressFigures {
    std::int32_t fetched = 0;  // records done
    std::int32_t count = 0;    // records in all
    std::uint64_t bytes = 0;
    std::uint32_t elapsedMs = 0;
};

// One line, without line end: "[#######.............] 3/8 records  1.4 kB  0.7 kB/s  0:07 left".
std::string ProgressLine(const ProgressFigures& figures);

}  // namespace cli
