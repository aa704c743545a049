// "Save values": the chart's rounds as comma-separated values, with the columns and quoting of
// `quivelta live --csv`, so one spreadsheet reads both.
#pragma once

#include <string>

#include "chart/History.h"

namespace chart {

std::string ValuesCsv(const History& history);

}  // namespace chart
