/*
 * Moves each live text in a straight line from its start to its end value, keeping no state, so
 * equal fractions give equal texts.
 */
#include "sim/WarmingCycle.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

std::string Format(const char* format, double a, double b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

LiveValues WarmingCycle(double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    LiveValues values;
    // Half way, 25 + 35 * 0.5 gives 42.5; the split literal keeps C out of the hex escape.
    values.tankTemp = Format(
        "%.1f\xB0"
        "C",
        25 + 35 * f);
    values.pcbTemp = Format(
        "%.1f\xB0"
        "C",
        30 + 8 * f);
    values.preregVolts = Format("%.1f,%.1f", 48.2 - 1.5 * f, 52.7 - 1.0 * f);
    values.phase = Format("%.1f", 12.5 - 6 * f);
    values.current = Format("%.2f,%.2f", 0.82 + 0.4 * f, 1.31 + 0.5 * f);
    values.frequency = Format("%.0f", 40000 + 1000 * f);
    return values;
}

}  // namespace sim
