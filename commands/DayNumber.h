// The cleaner keeps its first-use date as a day number, days since 1 January 2000 (day 0);
// the window shows it as yymmdd (yy x 10000 + mm x 100 + dd). Every year whose yy is a multiple
// of 4 is a leap year, which holds for 2000 to 2099.
#pragma once

#include <cstdint>
#include <optional>

// The day number of day `day` of month `month` in year 2000 + yy; 0 when the month or the day
// is 0. A day past the end of its month counts on into the next month, and a month past
// December counts on into the next year (month 13 is January of yy + 1).
std::uint32_t DayNumber(std::uint32_t yy, std::uint32_t day, std::uint32_t month);

// The yymmdd date of a day number; 0 for day 0 (no date). Empty when the day number lies
// beyond 1 January 2100, the last date the search covers.
std::optional<std::uint32_t> DayNumberToYymmdd(std::uint16_t n);
