// Numbers given on a command line or in a settings file: a whole number in decimal and nothing
// else, so that what a program takes is exactly the digits the user gave (no octal for a
// leading zero, no hexadecimal, no exponent).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An optional minus sign and decimal digits, blanks (space, tab) around them allowed; empty for
// anything else ("0x100", "1,500", "1e3", "85.9", "2024-05-01", "+5", "") and for a number that
// does not fit in 64 bits.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);

// A whole decimal number from `min` to `max`; empty otherwise, with the reason in `error`,
// which names the range in whole numbers ("is not a whole decimal number", "is not in the
// range 1 to 15").
std::optional<std::int64_t> ParseWholeNumberIn(std::string_view text, std::int64_t min,
                                               std::int64_t max, std::string& error);

}  // namespace platform
