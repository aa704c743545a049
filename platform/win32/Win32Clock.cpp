/*
 * Answers the clock interface straight from the system; the leading :: on the calls is needed,
 * since the bare names would find the members themselves.
 */
#include "platform/win32/Win32Clock.h"

#include <windows.h>

namespace win32 {

std::uint32_t Win32Clock::GetTickCount() const {
    return ::GetTickCount();
}

void Win32Clock::Sleep(std::uint32_t ms) {
    ::Sleep(ms);
}

std::optional<platform::LocalTime> Win32Clock::GetLocalTime() const {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return platform::LocalTime{now.wYear, now.wMonth,  now.wDay,    now.wDayOfWeek,
                               now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace win32
