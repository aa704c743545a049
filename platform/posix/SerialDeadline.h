// The Win32 serial time-outs (COMMTIMEOUTS) as deadlines on the monotonic clock, for every
// serial port of ours that emulates them: a local terminal and a device server's port.
//
// A read of L bytes ends when L bytes are in, or at the total deadline (multiplier · L +
// constant; none when both are 0), or, once a byte is in, when no further byte comes within the
// interval time-out (0: none). An interval of MAXDWORD with both total values 0 returns at once
// with what is there. A write of L bytes ends at multiplier · L + constant (none when both are
// 0). `extraMs` lengthens the total deadlines by the time the far end of the port adds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Deadline.h"
#include "platform/Devices.h"

namespace posix {

class SerialReadDeadline {
  public:
    SerialReadDeadline(const platform::SerialTimeouts& timeouts, std::size_t length,
                       std::uint32_t extraMs = 0);

    // How long to wait for more, with `done` bytes in so far.
    Deadline Next(std::size_t done) const;
    // The read returns at once with what is there.
    bool AtOnce() const { return m_atOnce; }

  private:
    bool m_atOnce = false;
    std::uint32_t m_intervalMs = 0;  // 0: no limit between bytes
    Deadline m_total = Deadline::Never();
};

Deadline SerialWriteDeadline(const platform::SerialTimeouts& timeouts, std::size_t length,
                             std::uint32_t extraMs = 0);

}  // namespace posix
