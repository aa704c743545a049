/*
 * Turns serial time-out values into deadlines. The total limit is fixed once, when the deadline
 * object is made, while the interval limit is counted afresh on each call that asks how long to
 * wait.
 */
#include "SerialDeadline.h"

namespace posix {

namespace {

constexpr std::uint32_t kMaxDword = 0xFFFFFFFFu;

Deadline Total(std::uint32_t multiplier, std::uint32_t constant, std::size_t length,
               std::uint32_t extraMs) {
    // 64 bits keep a large multiplier from wrapping. extraMs lengthens only a limit that exists:
    // 10 * 8 + 100 with 50 extra gives 230 ms, while 0 stays unlimited.
    const std::uint64_t total = std::uint64_t{multiplier} * length + constant;
    return total == 0 ? Deadline::Never() : Deadline::In(total + extraMs);
}

}  // namespace

SerialReadDeadline::SerialReadDeadline(const platform::SerialTimeouts& t, std::size_t length,
                                       std::uint32_t extraMs) {
    m_atOnce = t.ReadIntervalTimeout == kMaxDword && t.ReadTotalTimeoutMultiplier == 0 &&
               t.ReadTotalTimeoutConstant == 0;
    if (m_atOnce) {
        m_total = Deadline::In(0);
        return;
    }
    m_intervalMs = t.ReadIntervalTimeout;
    m_total = Total(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, length, extraMs);
}

Deadline SerialReadDeadline::Next(std::size_t done) const {
    if (done == 0 || m_intervalMs == 0) return m_total;
    // extraMs does not lengthen the interval.
    return Deadline::Earlier(m_total, Deadline::In(m_intervalMs));
}

Deadline SerialWriteDeadline(const platform::SerialTimeouts& t, std::size_t length,
                             std::uint32_t extraMs) {
    return Total(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, length, extraMs);
}

}  // namespace posix
