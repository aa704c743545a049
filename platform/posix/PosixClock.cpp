/*
 * Supplies ticks from the monotonic clock and calendar time from the realtime clock, so setting
 * the system time moves only the latter.
 */
#include "PosixClock.h"

#include <time.h>

#include <cerrno>

#include "Deadline.h"

namespace posix {

std::uint32_t PosixClock::GetTickCount() const {
    // Wraps after 49.7 days, as the tick count it stands for.
    return static_cast<std::uint32_t>(MonotonicMs());
}

void PosixClock::Sleep(std::uint32_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // After a signal nanosleep leaves the unslept time in left, so the loop sleeps only the
    // remainder.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

std::optional<platform::LocalTime> PosixClock::GetLocalTime() const {
    timespec now{};
    tm local{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local) == nullptr) {
        return std::nullopt;
    }
    platform::LocalTime result;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.dayOfWeek = local.tm_wday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    result.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return result;
}

}  // namespace posix
