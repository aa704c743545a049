/*
 * Counts the time since the last picture by unsigned subtraction, which stays right when the clock
 * wraps.
 */
#include "chart/Pacing.h"

namespace chart {

std::uint32_t RedrawDelayMs(std::optional<std::uint32_t> drawnAtMs, std::uint32_t nowMs) {
    // With no picture yet, the full interval counts as passed, so the delay is 0.
    const std::uint32_t since = drawnAtMs ? nowMs - *drawnAtMs : kRedrawMs;
    // 500 ms after a picture this gives 2000 - 500 + 1000 = 2500.
    return since >= kRedrawMs ? 0 : kRedrawMs - since + kLastValuesGraceMs;
}

}  // namespace chart
