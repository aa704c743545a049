#include "chart/Recorder.h"

#include <cstdio>

#include "chart/Series.h"

namespace chart {

std::string IsoTime(const std::optional<platform::LocalTime>& time) {
    if (!time) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time->year, time->month,
                  time->day, time->hour, time->minute, time->second);
    return text;
}

void Recorder::OnLiveValue(int controlId, const std::wstring* text) {
    const std::optional<Quantity> quantity = QuantityOfBox(controlId);
    if (!quantity) return;
    m_history.Add(*quantity, m_clock.GetTickCount(),
                  text ? std::optional<std::wstring>(*text) : std::nullopt,
                  IsoTime(m_clock.GetLocalTime()));
    if (onValue) onValue();
}

}  // namespace chart
