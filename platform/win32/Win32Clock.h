// Time from the system: the tick count, Sleep and the local calendar time.
#pragma once

#include "platform/Clock.h"

namespace win32 {

class Win32Clock final : public platform::IClock {
  public:
    std::uint32_t GetTickCount() const override;
    void Sleep(std::uint32_t ms) override;
    std::optional<platform::LocalTime> GetLocalTime() const override;
};

}  // namespace win32
