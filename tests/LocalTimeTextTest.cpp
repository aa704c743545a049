// The local time as the programs write it: to the second in ISO 8601 form, and to the
// millisecond in the activity record's form.
#include <gtest/gtest.h>

#include "platform/LocalTimeText.h"

namespace {

TEST(LocalTimeText, BothFormsWithAndWithoutATime) {
    const struct {
        std::optional<platform::LocalTime> time;
        const char* iso;
        const char* stamp;
    } cases[] = {
        {platform::LocalTime{2026, 1, 5, 1, 7, 8, 9, 42}, "2026-01-05T07:08:09",
         "2026-01-05 07:08:09.042"},
        {platform::LocalTime{2001, 12, 31, 1, 23, 59, 59, 999}, "2001-12-31T23:59:59",
         "2001-12-31 23:59:59.999"},
        {platform::LocalTime{2000, 1, 1, 6, 0, 0, 0, 0}, "2000-01-01T00:00:00",
         "2000-01-01 00:00:00.000"},
        {std::nullopt, "", "---------- --:--:--.---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(platform::IsoLocalTime(c.time), c.iso);
        EXPECT_EQ(platform::StampLocalTime(c.time), c.stamp);
    }
}

}  // namespace
