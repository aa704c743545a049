/*
 * Chooses round steps for value and time axes and formats their labels. ValueAxis widens its range
 * to whole steps, while TimeTicks keeps to the given range and returns only the multiples of its
 * step inside it. TimeTicks and TimeStepFrom share one table of steps and go over to whole hours
 * beyond it.
 */
#include "chart/Ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace chart {

namespace {

// 1, 2 or 5 times a power of ten, the smallest not below `raw`.
double NiceStep(double raw) {
    // The power of ten at or below `raw`: 0.3 gives 0.1, and the loop then settles on 0.5. The
    // small tolerance keeps a `raw` that is a round step but for rounding error from jumping to
    // the next one.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw * (1 - 1e-9)) return m * power;
    }
    return 10 * power;
}

}  // namespace

Axis ValueAxis(double low, double high, int maxTicks) {
    if (high < low) std::swap(low, high);
    // A flat range would give a step of zero, whose logarithm is not finite. A constant 20 becomes
    // 19.5 to 20.5.
    if (high - low < 1e-9 * std::max(1.0, std::abs(high))) {
        const double pad = std::max(0.5, std::abs(low) * 0.01);
        low -= pad;
        high += pad;
    }
    Axis axis;
    axis.step = NiceStep((high - low) / std::max(1, maxTicks - 1));
    // Ticks are whole multiples of the step, so rounding errors do not add up along the axis. With
    // 21.3 to 24.8 and 5 ticks, 3.5 / 4 = 0.875 gives step 1 and ticks 21 to 25.
    const long first = std::lround(std::floor(low / axis.step + 1e-9));
    const long last = std::lround(std::ceil(high / axis.step - 1e-9));
    for (long i = first; i <= last; ++i) axis.ticks.push_back(static_cast<double>(i) * axis.step);
    axis.low = axis.ticks.front();
    axis.high = axis.ticks.back();
    return axis;
}

std::string ValueLabel(double value, double step) {
    // A step of 0.5 needs one decimal and 0.05 needs two; the 1e-9 stops rounding error in the
    // logarithm from adding another.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    // A tick this close to zero is zero but for rounding error; setting it so avoids a label of
    // "-0".
    if (std::abs(value) < step / 2) value = 0;
    return FixedText(value, decimals);
}

std::string FixedText(double value, int decimals) {
    char text[352];  // the longest double in fixed notation, with its sign and point
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // Text that does not fit the buffer, as with too many decimals, gives an empty string.
    if (end.ec != std::errc()) return {};
    return std::string(text, end.ptr);
}

namespace {

// The time steps a reader takes in at a glance, in seconds; beyond them, whole hours.
constexpr std::uint64_t kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};

}  // namespace

std::uint64_t TimeStepFrom(std::uint64_t ms) {
    for (std::uint64_t seconds : kSteps) {
        if (seconds * 1000 >= ms) return seconds * 1000;
    }
    // Rounds up to whole hours: 3600001 ms becomes 7200000.
    return (ms + 3599999) / 3600000 * 3600000;
}

std::vector<std::uint64_t> TimeTicks(std::uint64_t startMs, std::uint64_t endMs, int maxTicks) {
    const std::uint64_t span = endMs > startMs ? endMs - startMs : 1;
    std::uint64_t step = 0;
    for (std::uint64_t seconds : kSteps) {
        // A span holds at most span / step + 1 multiples of the step. For 60000 ms and 5 ticks, 10
        // s could give 7, so 15 s is taken.
        if (span / (seconds * 1000) + 1 <= static_cast<std::uint64_t>(std::max(1, maxTicks))) {
            step = seconds * 1000;
            break;
        }
    }
    if (step == 0) {
        // Dividing by one less than the tick count and adding one keeps within the limit: 10 hours
        // and 5 ticks give steps of 3 hours.
        const std::uint64_t hours =
            span / (3600000 * static_cast<std::uint64_t>(std::max(1, maxTicks - 1))) + 1;
        step = hours * 3600000;
    }
    std::vector<std::uint64_t> ticks;
    // Starts at the first multiple of the step at or after `startMs`; an end before the start
    // leaves the list empty.
    for (std::uint64_t t = (startMs + step - 1) / step * step; t <= endMs; t += step) {
        ticks.push_back(t);
    }
    return ticks;
}

// Part seconds are cut off, not rounded: 65999 ms reads "1:05", and 3725000 ms reads "1:02:05".
std::string TimeLabel(std::uint64_t ms) {
    const std::uint64_t seconds = ms / 1000;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    }
    return text;
}

}  // namespace chart
