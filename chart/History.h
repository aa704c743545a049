// The live values read since the chart opened: each read's time and number per series (a read
// without a usable number is a gap), and the texts by round of the poll cycle for "Save values".
// Bounded: the oldest reads go once a series holds a few days of them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "chart/Series.h"
#include "chart/Summary.h"

namespace chart {

// One round of the poll cycle as `quivelta live --csv` writes it: the local time of its last
// read and each value's text as the cleaner sent it, empty where it went unanswered.
struct Round {
    std::string time;
    std::array<std::string, kQuantities> texts;
};

class History {
  public:
    static constexpr std::size_t kMaxSamples = 250000;

    // Keeps at most `maxSamples` of each series and of the rounds.
    explicit History(std::size_t maxSamples = kMaxSamples) : m_maxSamples(maxSamples) {}

    // One read of the poll cycle at tick count `tickMs`: the box text, or none when the
    // cleaner did not answer. `localTime` stamps the round in the values file.
    void Add(Quantity quantity, std::uint32_t tickMs, const std::optional<std::wstring>& text,
             std::string_view localTime);

    const std::deque<Sample>& Series(std::size_t series) const { return m_series[series]; }
    // How many of a series' oldest samples have gone: a sample's place in the series since the
    // first read is this and its index in `Series`.
    std::uint64_t Dropped(std::size_t series) const { return m_dropped[series]; }
    // A series' samples in buckets, for pictures of long times.
    const Summary& Summaries(std::size_t series) const { return m_summaries[series]; }
    const std::deque<Round>& Rounds() const { return m_rounds; }
    // Time of the newest read since the first.
    std::uint64_t NowMs() const { return m_nowMs; }
    bool Empty() const { return !m_started; }

  private:
    std::size_t m_maxSamples;
    std::array<std::deque<Sample>, kSeries.size()> m_series;
    std::array<std::uint64_t, kSeries.size()> m_dropped{};
    std::array<Summary, kSeries.size()> m_summaries;
    std::deque<Round> m_rounds;
    bool m_started = false;
    std::uint32_t m_lastTick = 0;
    std::uint64_t m_nowMs = 0;
    int m_lastQuantity = kQuantities;
};

}  // namespace chart
