#include "chart/Recorder.h"

#include <cstdio>

namespace chart {

std::string IsoTime(const std::optional<platform::LocalTime>& time) {
    if (!time) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time->year, time->month,
                  time->day, time->hour, time->minute, time->second);
    return text;
}

const std::string& Recorder::Stamp(const std::optional<platform::LocalTime>& time) {
    const auto sameSecond = [](const platform::LocalTime& a, const platform::LocalTime& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
               a.minute == b.minute && a.second == b.second;
    };
    if (time.has_value() != m_stampedTime.has_value() ||
        (time && !sameSecond(*time, *m_stampedTime))) {
        m_stamp = IsoTime(time);
        m_stampedTime = time;
    }
    return m_stamp;
}

void Recorder::Add(Quantity quantity, const std::wstring* text) {
    m_history.Add(quantity, m_clock.GetTickCount(),
                  text ? std::optional<std::wstring>(*text) : std::nullopt,
                  Stamp(m_clock.GetLocalTime()));
}

}  // namespace chart
