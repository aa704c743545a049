// Text forms of results: CSV fields quoted as RFC 4180 asks, ISO 8601 local times, and
// columns aligned for reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

namespace cli {

// The field as it is, or in double quotes with its quotes doubled when it holds a comma, a
// double quote, a carriage return or a line feed.
std::string CsvField(std::string_view field);
std::string CsvLine(const std::vector<std::string>& fields);

// "2026-12-15T14:05:09"; empty without a local time.
std::string IsoLocalTime(const std::optional<platform::LocalTime>& time);

// Columns separated by two blanks, each as wide as its widest cell (counted in characters);
// the last column is not padded.
std::string AlignedRow(const std::vector<std::string>& cells,
                       const std::vector<std::size_t>& widths);
// Characters of a UTF-8 text.
std::size_t DisplayWidth(std::string_view text);

}  // namespace cli
