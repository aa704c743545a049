// Replies waiting to leave the cleaner: each starts after its delay, one after another, and
// leaves in pieces of `unit` bytes, one piece every `unitUs` microseconds (a serial line at
// its baud rate sends a byte at a time; a USB device a report per interval).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace simprogram {

class Outbox {
  public:
    Outbox(std::uint64_t unitUs, std::size_t unit) : m_unitUs(unitUs), m_unit(unit) {}

    void Add(std::vector<std::uint8_t> bytes, std::uint64_t startUs);
    // Bytes due by `nowUs`, in pieces of whole units (a unit of a report-sized outbox is one
    // report); each piece is a separate vector.
    std::vector<std::vector<std::uint8_t>> TakeDue(std::uint64_t nowUs);
    // When the next piece is due; 0 when nothing waits.
    std::uint64_t NextDueUs() const;
    void Clear() { m_queue.clear(); }

  private:
    struct Pending {
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
        std::uint64_t startUs = 0;
    };
    std::uint64_t m_unitUs;
    std::size_t m_unit;  // 0: the whole transmission is one piece
    std::uint64_t m_lineFreeUs = 0;
    std::deque<Pending> m_queue;
};

}  // namespace simprogram
