/*
 * Writes a fixed header and then one line per round. The header's names must stay in the order of
 * `Round::texts`, which are written as they come.
 */
#include "chart/ValuesCsv.h"

#include "platform/Csv.h"

namespace chart {

std::string ValuesCsv(const History& history) {
    std::string csv = "time,tank_temp,pcb_temp,prereg_volts,phase,current,frequency\n";
    for (const Round& round : history.Rounds()) {
        csv += platform::CsvField(round.time);
        for (const std::string& text : round.texts) csv += "," + platform::CsvField(text);
        csv += "\n";
    }
    return csv;
}

}  // namespace chart
