// Text forms of results: CSV fields quoted as RFC 4180 asks, ISO 8601 local times (the helpers
// the programs share), and columns aligned for reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Csv.h"
#include "platform/LocalTimeText.h"

namespace cli {

using platform::CsvField;
using platform::CsvLine;
using platform::IsoLocalTime;

// Columns separated by two blanks, each as wide as its widest cell (counted in characters);
// the last column is not padded.
std::string AlignedRow(const std::vector<std::string>& cells,
                       const std::vector<std::size_t>& widths);
// Characters of a UTF-8 text.
std::size_t DisplayWidth(std::string_view text);

}  // namespace cli
