// The real clock: monotonic milliseconds, sleeping and the local calendar time.
#pragma once

#include "platform/Clock.h"

namespace posix {

class PosixClock final : public platform::IClock {
  public:
    std::uint32_t GetTickCount() const override;
    void Sleep(std::uint32_t ms) override;
    std::optional<platform::LocalTime> GetLocalTime() const override;
};

}  // namespace posix
