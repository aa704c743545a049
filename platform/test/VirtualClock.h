// Virtual time for tests: nothing sleeps for real; blocking waits move the clock forward.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Clock.h"

namespace testhost {

class VirtualClock final : public platform::IClock {
  public:
    // Cut to the low 32 bits, so the count goes from 4294967295 back to 0 while m_now itself keeps
    // growing.
    std::uint32_t GetTickCount() const override { return static_cast<std::uint32_t>(m_now); }
    void Sleep(std::uint32_t ms) override { m_now += ms; }
    std::optional<platform::LocalTime> GetLocalTime() const override { return m_localTime; }

    std::uint64_t Now() const { return m_now; }
    void Advance(std::uint64_t ms) { m_now += ms; }
    // Time never goes back here: with m_now at 1000, AdvanceTo(900) leaves it at 1000.
    void AdvanceTo(std::uint64_t at) {
        if (at > m_now) m_now = at;
    }
    // The calendar time stands still until set here; Sleep and Advance do not move it.
    void SetLocalTime(std::optional<platform::LocalTime> time) { m_localTime = time; }

  private:
    std::uint64_t m_now = 1000;
    std::optional<platform::LocalTime> m_localTime = platform::LocalTime{2026, 12, 15, 2, 12, 0, 0};
};

}  // namespace testhost
