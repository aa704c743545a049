// Keeps the live values the window's poll cycle reads in a history, stamped by the window's clock.
// A front end sets it as the window's live value sink while its chart is open.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "chart/History.h"
#include "platform/Clock.h"
#include "platform/LiveChart.h"

namespace chart {

class Recorder final : public platform::ILiveValueSink {
  public:
    explicit Recorder(const platform::IClock& clock) : m_clock(clock) {}

    void OnLiveValue(int controlId, const std::wstring* text) override;

    const History& Values() const { return m_history; }
    // Called after each value is kept (a window repaints).
    std::function<void()> onValue;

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
