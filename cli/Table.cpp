/*
 * Pads cells to given column widths, counting UTF-8 characters instead of bytes.
 */
#include "Table.h"

namespace cli {

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (char c : text) {
        // Continuation bytes have the form 10xxxxxx and are skipped: é is C3 A9 and counts once.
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
        // A cell wider than its column gets no padding; the unsigned subtraction would otherwise
        // wrap.
        row.append(width > used ? width - used : 0, ' ');
        row += "  ";
    }
    return row + "\n";
}

}  // namespace cli
