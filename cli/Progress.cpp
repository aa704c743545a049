/*
 * Turns the figures of a running download into one line of text and keeps nothing between calls.
 * The bar, the counts and the kilobytes are always there; the rate and the time left are added
 * only when their divisors are above zero.
 */
#include "Progress.h"

#include <cstdio>

namespace cli {

namespace {

constexpr int kBarWidth = 20;

std::string Kilobytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kB", bytes / 1000.0);
    return text;
}

}  // namespace

// Expects `fetched` within 0 to `count`, as both bar parts become unsigned lengths. The product is
// taken in 64 bits and rounded down: 3 of 8 fills 3 * 20 / 8 = 7 places. A count of 0 gives a full
// bar.
std::string ProgressLine(const ProgressFigures& figures) {
    const int filled =
        figures.count > 0
            ? static_cast<int>(std::int64_t{figures.fetched} * kBarWidth / figures.count)
            : kBarWidth;
    std::string line(1, '[');
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "] ";
    line += std::to_string(figures.fetched);
    line += '/';
    line += std::to_string(figures.count);
    line += " records  ";
    line += Kilobytes(static_cast<double>(figures.bytes));
    if (figures.elapsedMs > 0) {
        line += "  " + Kilobytes(static_cast<double>(figures.bytes) * 1000.0 / figures.elapsedMs) +
                "/s";
    }
    if (figures.fetched > 0 && figures.count > figures.fetched) {
        // Assumes the remaining records take as long as those done: 2 of 8 after 3000 ms gives
        // 3000 * 6 / 2 / 1000 = 9, shown as "0:09 left".
        const std::uint64_t leftS = std::uint64_t{figures.elapsedMs} *
                                    static_cast<std::uint64_t>(figures.count - figures.fetched) /
                                    static_cast<std::uint64_t>(figures.fetched) / 1000;
        char left[32];
        std::snprintf(left, sizeof left, "  %llu:%02llu left",
                      static_cast<unsigned long long>(leftS / 60),
                      static_cast<unsigned long long>(leftS % 60));
        line += left;
    }
    return line;
}

}  // namespace cli
