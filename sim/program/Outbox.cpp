/*
 * Holds replies and releases them by the clock: Add gives each a start no earlier than the end of
 * the one before, TakeDue hands out what the passed time has reached, and NextDueUs says when to
 * ask again. Time always comes from the caller, in microseconds.
 */
#include "Outbox.h"

#include <algorithm>

namespace simprogram {

void Outbox::Add(std::vector<std::uint8_t> bytes, std::uint64_t startUs) {
    if (bytes.empty()) return;
    // A reply starts when it is ready and the line has sent what was before it.
    const std::size_t pieces = m_unit == 0 ? 1 : (bytes.size() + m_unit - 1) / m_unit;
    const std::uint64_t start = std::max(startUs, m_lineFreeUs);
    // With units of 1 byte and 87 us, 10 bytes started at 1000 hold the line until 1870, so a
    // reply ready at 1200 starts at 1870.
    m_lineFreeUs = start + pieces * m_unitUs;
    m_queue.push_back({std::move(bytes), 0, start});
}

std::vector<std::vector<std::uint8_t>> Outbox::TakeDue(std::uint64_t nowUs) {
    std::vector<std::vector<std::uint8_t>> due;
    while (!m_queue.empty()) {
        Pending& head = m_queue.front();
        if (nowUs < head.startUs) break;
        const std::size_t size = head.bytes.size();
        std::size_t end = size;
        if (m_unit != 0 && m_unitUs != 0) {
            // Pieces whose last unit has left the cleaner by now.
            const std::uint64_t pieces = (nowUs - head.startUs) / m_unitUs + 1;
            end = std::min<std::uint64_t>(size, pieces * m_unit);
        }
        if (end > head.sent) {
            due.emplace_back(head.bytes.begin() + static_cast<long>(head.sent),
                             head.bytes.begin() + static_cast<long>(end));
            head.sent = end;
        }
        // A partly sent head keeps its place, so two replies never interleave.
        if (head.sent < size) break;
        m_queue.pop_front();
    }
    return due;
}

std::uint64_t Outbox::NextDueUs() const {
    if (m_queue.empty()) return 0;
    const Pending& head = m_queue.front();
    if (m_unit == 0 || m_unitUs == 0) return head.startUs;
    return head.startUs + (head.sent / m_unit) * m_unitUs;
}

}  // namespace simprogram
