// The day-number conversions over their whole input ranges: every 16-bit day number the cleaner
// can send, and every yymmdd value the form lets through to the write-back, valid calendar date
// or not. Under the sanitizer build this also shows that no value reads past the month table.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/DayNumber.h"

namespace {

constexpr std::uint32_t kLastDayNumber = 36525;  // 1 January 2100
constexpr std::uint32_t kFormMaximum = 991231;
constexpr std::uint32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsCalendarDate(std::uint32_t yy, std::uint32_t mm, std::uint32_t dd) {
    if (mm < 1 || mm > 12 || dd < 1) return false;
    return dd <= kMonthDays[mm - 1] + (mm == 2 && yy % 4 == 0 ? 1 : 0);
}

// Collects the first few failures of a sweep instead of a million lines of them.
class Failures {
  public:
    void Add(const std::string& what) {
        if (m_count++ < 10) m_text += what + "\n";
    }
    bool None() const { return m_count == 0; }
    std::string Report() const { return std::to_string(m_count) + " failures, first:\n" + m_text; }

  private:
    std::size_t m_count = 0;
    std::string m_text;
};

TEST(DayNumberSweep, EverySixteenBitDayNumberIsADateOrBeyondRange) {
    Failures failures;
    std::uint32_t previous = 0;
    for (std::uint32_t n = 0; n <= 0xFFFF; ++n) {
        const std::optional<std::uint32_t> yymmdd =
            DayNumberToYymmdd(static_cast<std::uint16_t>(n));
        const std::string at = "day number " + std::to_string(n);
        if (n > kLastDayNumber) {
            if (yymmdd) failures.Add(at + " gave " + std::to_string(*yymmdd));
            continue;
        }
        if (!yymmdd) {
            failures.Add(at + " gave beyond range");
            continue;
        }
        if (n == 0) {
            if (*yymmdd != 0) failures.Add(at + " is no date but gave " + std::to_string(*yymmdd));
            continue;
        }
        const std::uint32_t yy = *yymmdd / 10000, mm = *yymmdd / 100 % 100, dd = *yymmdd % 100;
        // Later days are later dates, each a real one that converts back to its day number.
        if (!IsCalendarDate(yy, mm, dd) || *yymmdd <= previous || DayNumber(yy, dd, mm) != n)
            failures.Add(at + " gave " + std::to_string(*yymmdd));
        previous = *yymmdd;
    }
    EXPECT_TRUE(failures.None()) << failures.Report();
}

TEST(DayNumberSweep, EveryFormValueGivesADayNumberThatFitsTheWire) {
    Failures failures;
    for (std::uint32_t value = 0; value <= kFormMaximum; ++value) {
        // The write-back's split of the form value.
        const std::uint32_t yy = value / 10000, mm = value % 10000 / 100, dd = value % 100;
        const std::uint32_t n = DayNumber(yy, dd, mm);
        const std::string at = "yymmdd " + std::to_string(value) + " gave " + std::to_string(n);
        if (mm == 0 || dd == 0) {
            if (n != 0) failures.Add(at);
            continue;
        }
        // Sent as 16 bits: nothing the form accepts may be cut.
        if (n > 0xFFFF) failures.Add(at + ", more than 16 bits");
        if (IsCalendarDate(yy, mm, dd)) {
            const std::optional<std::uint32_t> back =
                DayNumberToYymmdd(static_cast<std::uint16_t>(n));
            // 1 January 2000 is day 0, which reads back as no date.
            const std::uint32_t expected = n == 0 ? 0 : value;
            if (back != expected) failures.Add(at + ", read back differently");
        } else if (n != DayNumber(yy, 1, mm) + dd - 1) {
            // A day past the end of its month counts on into the next.
            failures.Add(at + ", does not count on from the month's first day");
        }
    }
    EXPECT_TRUE(failures.None()) << failures.Report();
}

}  // namespace
