#include "commands/DayNumber.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 12> kMonthDays = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
// The year search gives up here: 1 January of yy 101 lies past every date it can return.
constexpr std::uint32_t kYearSearchEnd = 101;

}  // namespace

std::uint32_t DayNumber(std::uint32_t yy, std::uint32_t day, std::uint32_t month) {
    if (month == 0 || day == 0) return 0;
    // Months past December move on into the following years, so the table walk below never
    // goes past its twelve entries.
    yy += (month - 1) / 12;
    month = (month - 1) % 12 + 1;

    std::uint32_t n = 365 * yy + yy / 4;
    for (std::uint32_t m = 1; m < month; ++m) n += kMonthDays[m - 1];
    n += day;
    // The formula above already counts this year's leap day; it lies after January and
    // February.
    if (yy % 4 == 0 && month <= 2) n -= 1;
    return n;
}

std::optional<std::uint32_t> DayNumberToYymmdd(std::uint16_t n) {
    if (n == 0) return 0;

    std::uint32_t yy = 0;
    std::uint32_t january1 = 0;
    for (; yy < kYearSearchEnd; ++yy) {
        january1 = DayNumber(yy, 1, 1);
        if (january1 >= n) break;
    }
    if (yy == kYearSearchEnd) return std::nullopt;
    if (january1 == n) return yy * 10000 + 101;

    const std::uint32_t y = yy - 1;
    std::uint32_t m = 1;
    while (m < 12 && DayNumber(y, 1, m + 1) <= n) ++m;
    std::uint32_t d = 1;
    while (DayNumber(y, d, m) < n && d < 31) ++d;
    return y * 10000 + m * 100 + d;
}
