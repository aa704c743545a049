// A device monitor in virtual time: each wait runs the test's script, which may plug or unplug
// simulated cleaners and return word of it at once; without word the wait runs out.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "VirtualClock.h"
#include "platform/DeviceMonitor.h"

namespace testhost {

class ScriptedDeviceMonitor final : public platform::IDeviceMonitor {
  public:
    explicit ScriptedDeviceMonitor(VirtualClock& clock) : m_clock(clock) {}

    // Called at each wait with the number of waits before it.
    std::function<std::vector<platform::DeviceEvent>(int)> script;
    int waits = 0;

    std::vector<platform::DeviceEvent> Wait(std::uint32_t waitMs) override {
        std::vector<platform::DeviceEvent> events;
        if (script) events = script(waits);
        ++waits;
        if (events.empty()) m_clock.Advance(waitMs);
        return events;
    }

  private:
    VirtualClock& m_clock;
};

}  // namespace testhost
