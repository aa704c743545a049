// Conversions between yymmdd dates and day numbers since 1 January 2000.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "commands/DayNumber.h"

namespace {

// yymmdd split as the write-back splits it.
std::uint32_t DayNumberOfYymmdd(std::uint32_t yymmdd) {
    return DayNumber(yymmdd / 10000, yymmdd % 100, yymmdd % 10000 / 100);
}

struct DateCase {
    std::uint32_t yymmdd;
    std::uint32_t dayNumber;
    std::uint32_t readBack;
};

TEST(DayNumber, WorkedDates) {
    const DateCase cases[] = {
        {101, 0, 0},
        {102, 1, 102},
        {229, 59, 229},
        {301, 60, 301},
        {1231, 365, 1231},
        {10101, 366, 10101},
        {40229, 1520, 40229},
        {231226, 8760, 231226},
        {240315, 8840, 240315},
        {981225, 36153, 981225},
        {991231, 36524, 991231},
        {231, 61, 302},  // 31 February 2000 counts on into March
    };
    for (const DateCase& c : cases) {
        const std::uint32_t n = DayNumberOfYymmdd(c.yymmdd);
        EXPECT_EQ(n, c.dayNumber) << c.yymmdd;
        EXPECT_EQ(DayNumberToYymmdd(static_cast<std::uint16_t>(n)), c.readBack) << c.yymmdd;
    }
}

struct PartsCase {
    std::uint32_t yy, day, month, dayNumber;
};

TEST(DayNumber, FromParts) {
    const PartsCase cases[] = {
        {0, 1, 1, 0},    {0, 1, 3, 60},       {4, 1, 1, 1461},
        {4, 1, 3, 1521}, {99, 31, 12, 36524}, {24, 15, 0, 0},  // month 0: no date
        {24, 0, 3, 0},                                         // day 0: no date
    };
    for (const PartsCase& c : cases) {
        EXPECT_EQ(DayNumber(c.yy, c.day, c.month), c.dayNumber)
            << c.yy << "/" << c.month << "/" << c.day;
    }
}

// A calendar that counts out the days one by one, independently of the search, on the
// cleaner's rule: every year whose yy is a multiple of 4 is a leap year (2100 too).
struct Calendar {
    std::uint32_t yy = 0, mm = 1, dd = 1;  // 1 January 2000, day number 0

    void NextDay() {
        static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const std::uint32_t inMonth = kDays[mm - 1] + (mm == 2 && yy % 4 == 0 ? 1 : 0);
        if (++dd <= inMonth) return;
        dd = 1;
        if (++mm <= 12) return;
        mm = 1;
        ++yy;
    }
    std::uint32_t Yymmdd() const { return yy * 10000 + mm * 100 + dd; }
};

// Days from 1 January 2000 to the given day of the given month of year yy, counted out on that
// calendar; months past December go on into the next years, days past a month's end into the
// next months.
std::uint32_t CalendarDays(std::uint32_t yy, std::uint32_t day, std::uint32_t month) {
    const std::uint32_t year = yy + (month - 1) / 12;
    const std::uint32_t firstOfMonth = year * 10000 + ((month - 1) % 12 + 1) * 100 + 1;
    Calendar calendar;
    std::uint32_t n = 0;
    for (; calendar.Yymmdd() != firstOfMonth; ++n) calendar.NextDay();
    return n + day - 1;
}

TEST(DayNumber, MonthPastDecemberCountsOnIntoTheNextYears) {
    const PartsCase cases[] = {
        {24, 1, 13, CalendarDays(25, 1, 1)},    // month 13: January of the next year
        {23, 29, 14, CalendarDays(24, 29, 2)},  // a leap February reached by counting on
        {23, 1, 15, CalendarDays(24, 1, 3)},
        {99, 99, 99, CalendarDays(107, 99, 3)},  // the largest the form lets through
    };
    for (const PartsCase& c : cases) {
        EXPECT_EQ(DayNumber(c.yy, c.day, c.month), c.dayNumber) << c.month;
    }
    EXPECT_EQ(DayNumber(24, 1, 13), 9132u);
    EXPECT_EQ(DayNumberToYymmdd(static_cast<std::uint16_t>(DayNumberOfYymmdd(241301))), 250101u);
}

TEST(DayNumberToYymmdd, EveryDayRoundTrips) {
    Calendar calendar;
    for (std::uint32_t n = 1; n <= 36525; ++n) {
        calendar.NextDay();
        const auto yymmdd = DayNumberToYymmdd(static_cast<std::uint16_t>(n));
        ASSERT_TRUE(yymmdd.has_value()) << n;
        ASSERT_EQ(*yymmdd, calendar.Yymmdd()) << n;
        ASSERT_EQ(DayNumberOfYymmdd(*yymmdd), n) << n;
    }
    EXPECT_EQ(DayNumberToYymmdd(36525), 1000101u);
}

TEST(DayNumberToYymmdd, NoDateAndBeyondRange) {
    EXPECT_EQ(DayNumberToYymmdd(0), 0u);
    for (const std::uint16_t n : {36526, 36890, 36891, 40000, 65535}) {
        EXPECT_EQ(DayNumberToYymmdd(n), std::nullopt) << n;
    }
}

}  // namespace
