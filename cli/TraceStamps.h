// Time stamps for the --verbose trace: every line of the activity log text written to standard
// error begins with the milliseconds since the session started, so that a trace shows where
// the time went.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace cli {

class TraceStamps {
  public:
    explicit TraceStamps(const platform::IClock& clock);

    // `text` as UTF-8, with "[<ms> ms] " in front of every line it begins. The log comes in
    // pieces (a trace line's command, later its reply), so a line may begin in one piece and
    // end in another.
    std::string Stamp(const std::wstring& text);

  private:
    const platform::IClock& m_clock;
    const std::uint32_t m_startMs;
    bool m_atLineStart = true;
};

}  // namespace cli
