// Window timers in virtual time: they fire only when the test says, each at its due time on
// the virtual clock, so nothing waits for real.
#pragma once

#include <cstdint>
#include <map>

#include "TimerDriver.h"
#include "VirtualClock.h"

class VirtualTimers final : public qthost::ITimerDriver {
  public:
    explicit VirtualTimers(testhost::VirtualClock& clock) : m_clock(clock) {}

    void Start(unsigned id, unsigned periodMs) override {
        m_timers[id] = {periodMs, m_clock.Now() + periodMs};
    }
    void Stop(unsigned id) override { m_timers.erase(id); }

    // Fires the earliest timer, moving the clock to its due time; false when none runs.
    bool FireNext() {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (next == m_timers.end() || it->second.due < next->second.due) next = it;
        }
        if (next == m_timers.end()) return false;
        const unsigned id = next->first;
        m_clock.AdvanceTo(next->second.due);
        next->second.due = m_clock.Now() + next->second.period;
        if (onFire) onFire(id);
        return true;
    }
    bool Running(unsigned id) const { return m_timers.count(id) != 0; }
    unsigned Period(unsigned id) const { return m_timers.at(id).period; }

  private:
    struct Timer {
        unsigned period = 0;
        std::uint64_t due = 0;
    };
    testhost::VirtualClock& m_clock;
    std::map<unsigned, Timer> m_timers;
};
