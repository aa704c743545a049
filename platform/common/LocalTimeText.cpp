#include "platform/LocalTimeText.h"

#include <cstdio>

namespace platform {

namespace {

// The date, `between`, then the time of day; with the milliseconds after a dot when asked.
std::string Text(const LocalTime& time, char between, bool milliseconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", time.year, time.month,
                  time.day, between, time.hour, time.minute, time.second);
    std::string result = text;
    if (milliseconds) {
        std::snprintf(text, sizeof text, ".%03d", time.millisecond);
        result += text;
    }
    return result;
}

}  // namespace

std::string IsoLocalTime(const std::optional<LocalTime>& time) {
    return time ? Text(*time, 'T', false) : std::string();
}

std::string StampLocalTime(const std::optional<LocalTime>& time) {
    return time ? Text(*time, ' ', true) : "---------- --:--:--.---";
}

}  // namespace platform
