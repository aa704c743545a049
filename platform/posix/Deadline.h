// Bounded waits on a file descriptor, measured on the monotonic clock so that a change of the
// wall clock neither shortens nor stretches a transfer's deadline.
#pragma once

#include <cstdint>
#include <optional>

namespace posix {

// Milliseconds on CLOCK_MONOTONIC.
std::uint64_t MonotonicMs();

// A point in time a wait must not pass; empty means no limit.
class Deadline {
  public:
    static Deadline Never() { return Deadline(std::nullopt); }
    static Deadline In(std::uint64_t ms) { return Deadline(MonotonicMs() + ms); }
    // The earlier of two deadlines.
    static Deadline Earlier(const Deadline& a, const Deadline& b) {
        if (!a.m_at) return b;
        if (!b.m_at) return a;
        return *a.m_at <= *b.m_at ? a : b;
    }

    // Milliseconds left, as poll() takes them: -1 for no limit, 0 once passed.
    int PollTimeout() const;
    bool Passed() const { return m_at && MonotonicMs() >= *m_at; }

  private:
    explicit Deadline(std::optional<std::uint64_t> at) : m_at(at) {}
    std::optional<std::uint64_t> m_at;
};

enum class WaitResult { kReady, kTimedOut, kHangUp, kError };

// Waits until `fd` is ready for `events` (POLLIN or POLLOUT) or the deadline passes. A device
// that hung up with data still waiting is kReady, so the data is read first; without data it
// is kHangUp.
WaitResult WaitFor(int fd, short events, const Deadline& deadline);

}  // namespace posix
