// Axis ticks a reader can take in at a glance: steps of 1, 2 or 5 times a power of ten for the
// values, whole seconds and minutes for time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chart {

struct Axis {
    double low = 0;  // the scale runs from the first tick to the last
    double high = 1;
    double step = 1;
    std::vector<double> ticks;
    bool operator==(const Axis&) const = default;
};

// At most about `maxTicks` ticks covering [low, high], the scale widened to whole steps; a range
// of one value is widened around it first.
Axis ValueAxis(double low, double high, int maxTicks);
// A tick's label: as many decimals as the step needs, and never "-0".
std::string ValueLabel(double value, double step);

// `value` with `decimals` digits after the point, rounded as printf's "%.*f" rounds. A picture
// writes some fifty of these.
std::string FixedText(double value, int decimals);

// Tick times in milliseconds within [startMs, endMs], at most `maxTicks`, at steps of 1, 2, 5,
// 10, 15 or 30 seconds, or 1, 2, 5, 10, 15 or 30 minutes, or whole hours.
std::vector<std::uint64_t> TimeTicks(std::uint64_t startMs, std::uint64_t endMs, int maxTicks);
// The smallest of those steps (or of whole hours) not below `ms`.
std::uint64_t TimeStepFrom(std::uint64_t ms);
// "m:ss", or "h:mm:ss" from an hour on.
std::string TimeLabel(std::uint64_t ms);

}  // namespace chart
