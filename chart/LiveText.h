// The cleaner's live value texts as numbers. One parse serves the chart, its SVG and every
// front end, so a text reads the same everywhere.
#pragma once

#include <optional>
#include <string_view>

namespace chart {

// One number, or two where a box shows a pair ("310,325": volts and peak volts).
struct Reading {
    double first = 0;
    std::optional<double> second;
    bool operator==(const Reading&) const = default;
};

// "42.0 C", "42.0°C", "-12", "12.5", "40150", "310,325", "0.82, 1.31 A": a signed decimal number,
// optionally a comma and a second one, optionally a unit (a degree sign, then C, F, V, A, mA, Hz,
// deg or %), blanks around any part. Anything else (a garbled reply, an empty text, a number
// without digits) is no reading: the chart leaves a gap there, never a zero.
std::optional<Reading> ParseLiveText(std::wstring_view text);

}  // namespace chart
