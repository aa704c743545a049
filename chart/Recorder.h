// Keeps the live values the window's poll cycle reads in a history, stamped by the window's clock.
#pragma once

#include <optional>
#include <string>

#include "chart/History.h"
#include "platform/Clock.h"

namespace chart {

class Recorder {
  public:
    explicit Recorder(const platform::IClock& clock) : m_clock(clock) {}

    // A read of `quantity`: the text now shown, or null when the read got no valid reply.
    void Add(Quantity quantity, const std::wstring* text);

    const History& Values() const { return m_history; }

  private:
    // The stamp of the second the last value came in: values come ten a second, and the stamp
    // is written out once for each second.
    const std::string& Stamp(const std::optional<platform::LocalTime>& time);

    const platform::IClock& m_clock;
    History m_history;
    std::optional<platform::LocalTime> m_stampedTime;
    std::string m_stamp;
};

}  // namespace chart
