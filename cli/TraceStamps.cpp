/*
 * Prefixes log lines with elapsed milliseconds, carrying a line-start flag from one call to the
 * next, so pieces must be passed in the order they are written.
 */
#include "TraceStamps.h"

#include <cstdio>

#include "Utf8.h"

namespace cli {

TraceStamps::TraceStamps(const platform::IClock& clock)
    : m_clock(clock), m_startMs(clock.GetTickCount()) {}

std::string TraceStamps::Stamp(const std::wstring& text) {
    std::string stamped;
    std::wstring::size_type from = 0;
    while (from < text.size()) {
        if (m_atLineStart) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "[%6u ms] ",
                          static_cast<unsigned>(m_clock.GetTickCount() - m_startMs));
            stamped += stamp;
        }
        const std::wstring::size_type end = text.find(L'\n', from);
        const std::wstring::size_type next = end == std::wstring::npos ? text.size() : end + 1;
        stamped += ToUtf8(text.substr(from, next - from));
        // After "a\nb" the flag is false, so a following "c\n" continues b's line without a stamp.
        m_atLineStart = end != std::wstring::npos;
        from = next;
    }
    return stamped;
}

}  // namespace cli
