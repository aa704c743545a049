/*
 * Passes each read to the history with the clock's tick count and a local-time stamp, whose text
 * is kept until the second changes.
 */
#include "chart/Recorder.h"

#include "chart/Series.h"
#include "platform/LocalTimeText.h"

namespace chart {

const std::string& Recorder::Stamp(const std::optional<platform::LocalTime>& time) {
    const auto sameSecond = [](const platform::LocalTime& a, const platform::LocalTime& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
               a.minute == b.minute && a.second == b.second;
    };
    // Comparing has_value first means that sameSecond runs only when both times are set, so
    // neither dereference meets an empty optional.
    if (time.has_value() != m_stampedTime.has_value() ||
        (time && !sameSecond(*time, *m_stampedTime))) {
        m_stamp = platform::IsoLocalTime(time);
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
