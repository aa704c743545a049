// The local time as text, in the two forms the programs write it.
#pragma once

#include <optional>
#include <string>

#include "platform/Clock.h"

namespace platform {

// "2026-12-15T14:05:09", as ISO 8601 writes a local time to the second (rows of values, device
// events); empty without a local time.
std::string IsoLocalTime(const std::optional<LocalTime>& time);
// "2026-12-15 14:05:09.042", to the millisecond (lines of the activity record);
// "---------- --:--:--.---" without a local time.
std::string StampLocalTime(const std::optional<LocalTime>& time);

}  // namespace platform
