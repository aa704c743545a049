#include "Table.h"

#include <cstdio>

namespace cli {

std::string CsvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += CsvField(fields[i]);
    }
    return line + "\n";
}

std::string IsoLocalTime(const std::optional<platform::LocalTime>& time) {
    if (!time) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time->year, time->month,
                  time->day, time->hour, time->minute, time->second);
    return text;
}

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    }
    return width;
}

std::string AlignedRow(const std::vector<std::string>& cells,
                       const std::vector<std::size_t>& widths) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        row += cells[i];
        if (i + 1 == cells.size()) break;
        const std::size_t width = i < widths.size() ? widths[i] : 0;
        const std::size_t used = DisplayWidth(cells[i]);
        row.append(width > used ? width - used : 0, ' ');
        row += "  ";
    }
    return row + "\n";
}

}  // namespace cli
