// Microseconds on the monotonic clock, the simulator's one time base.
#pragma once

#include <time.h>

#include <cstdint>

namespace simprogram {

inline std::uint64_t NowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace simprogram
