#include "chart/ValuesCsv.h"

namespace chart {

namespace {

// Quoted when it holds a comma, a quote or a line end; quotes doubled.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string ValuesCsv(const History& history) {
    std::string csv = "time,tank_temp,pcb_temp,prereg_volts,phase,current,frequency\n";
    for (const Round& round : history.Rounds()) {
        csv += Field(round.time);
        for (const std::string& text : round.texts) csv += "," + Field(text);
        csv += "\n";
    }
    return csv;
}

}  // namespace chart
