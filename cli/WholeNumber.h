// Numbers given on the command line or in a settings file: a whole number in decimal and
// nothing else, so that what reaches the form is exactly the digits the user gave.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cli {

// An optional minus sign and decimal digits, blanks (space, tab) around them allowed; empty for
// anything else ("0x100", "1,500", "1e3", "85.9", "2024-05-01", "") and for a number that does
// not fit in 64 bits.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);

}  // namespace cli
