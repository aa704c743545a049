/*
 * Files each read twice: its text in the current round, its parsed number in every series of that
 * quantity. Time is the sum of tick differences, so it counts from the first read. Text that does
 * not parse still stands in the round but leaves a gap in the series.
 */
#include "chart/History.h"

#include "chart/LiveText.h"
#include "platform/Utf8.h"

namespace chart {

void History::Add(Quantity quantity, std::uint32_t tickMs, const std::optional<std::wstring>& text,
                  std::string_view localTime) {
    // From tick 0xFFFFFFF0 to 0x10 this adds 32 ms.
    if (m_started) m_nowMs += static_cast<std::uint32_t>(tickMs - m_lastTick);  // wraps as ticks do
    m_started = true;
    m_lastTick = tickMs;

    const int index = static_cast<int>(quantity);
    // A value read again, or one that comes before the last in poll order, opens a new round.
    if (m_rounds.empty() || index <= m_lastQuantity) {
        if (m_rounds.size() == m_maxSamples) m_rounds.pop_front();
        m_rounds.emplace_back();
    }
    m_lastQuantity = index;
    m_rounds.back().time = std::string(localTime);
    if (text) m_rounds.back().texts[static_cast<std::size_t>(index)] = platform::ToUtf8(*text);

    const std::optional<Reading> reading = text ? ParseLiveText(*text) : std::nullopt;
    for (std::size_t s = 0; s < kSeries.size(); ++s) {
        if (kSeries[s].quantity != quantity) continue;
        Sample sample{m_nowMs, std::nullopt};
        if (reading) sample.value = kSeries[s].second ? reading->second : reading->first;
        std::deque<Sample>& series = m_series[s];
        if (series.size() == m_maxSamples) {
            series.pop_front();
            // The count rises before the new place is computed: with three kept at places 0 to 2,
            // the fourth gets 1 + 2 = 3.
            m_summaries[s].DropBefore(++m_dropped[s]);
        }
        m_summaries[s].Add(sample, m_dropped[s] + series.size());
        series.push_back(sample);
    }
}

}  // namespace chart
