// Time as the core sees it: a millisecond tick count, a blocking sleep and the local
// calendar time. Tests run it in virtual time; nothing in the core reads the OS clock.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct LocalTime {
    int year = 0;       // calendar year, e.g. 2001
    int month = 0;      // 1 to 12
    int day = 0;        // 1 to 31
    int dayOfWeek = 0;  // 0 = Sunday to 6 = Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;  // 0 to 999
};

class IClock {
  public:
    virtual ~IClock() = default;
    virtual std::uint32_t GetTickCount() const = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    // Empty when the local time cannot be had.
    virtual std::optional<LocalTime> GetLocalTime() const = 0;
};

}  // namespace platform
