// What the chart plots: the six live values the poll cycle reads, eight series (volts and
// current come as pairs), in five panels of one unit each.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/LiveChart.h"

namespace chart {

// The live values the window's feed hands out, in the order the poll cycle reads them, which is
// also the column order of `quivelta live --csv`.
using Quantity = platform::LiveQuantity;
constexpr int kQuantities = platform::kLiveQuantities;

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

struct SeriesInfo {
    std::string_view key;   // names the series in files
    std::string_view name;  // beside its newest value
    Quantity quantity;
    bool second;  // the second number of a pair
    int panel;
    Colour colour;
};

struct PanelInfo {
    std::string_view title;
    std::string_view unit;
};

inline constexpr std::array<PanelInfo, 5> kPanels = {{
    {"Temperature", "C"},
    {"Pre-regulator", "V"},
    {"Current", "A"},
    {"Phase", "deg"},
    {"Frequency", "Hz"},
}};

// Colours far apart from each other and from the greys of the frame and grid.
inline constexpr std::array<SeriesInfo, 8> kSeries = {{
    {"tank_temp", "tank", Quantity::kTankTemp, false, 0, {214, 39, 40}},
    {"pcb_temp", "PCB", Quantity::kPcbTemp, false, 0, {255, 127, 14}},
    {"prereg_v", "V", Quantity::kPreregVolts, false, 1, {31, 119, 180}},
    {"prereg_vpk", "Vpk", Quantity::kPreregVolts, true, 1, {23, 190, 207}},
    {"current_i", "I", Quantity::kCurrent, false, 2, {44, 160, 44}},
    {"current_ipk", "Ipk", Quantity::kCurrent, true, 2, {188, 189, 34}},
    {"phase", "phase", Quantity::kPhase, false, 3, {148, 103, 189}},
    {"frequency", "f", Quantity::kFrequency, false, 4, {140, 86, 75}},
}};

}  // namespace chart
