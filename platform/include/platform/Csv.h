// Comma-separated values as RFC 4180 writes them, for every table the programs save or print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The field as it is, or in double quotes with its quotes doubled when it holds a comma, a
// double quote, a carriage return or a line feed.
std::string CsvField(std::string_view field);
// The fields quoted as CsvField does, separated by commas, ended by a line feed.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace platform
