/*
 * Turns a deadline into poll() timeouts and waits on one descriptor, working out the time left
 * anew each round so that an interrupted or early wait does not start the full time again.
 */
#include "Deadline.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <climits>

namespace posix {

std::uint64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

int Deadline::PollTimeout() const {
    if (!m_at) return -1;
    const std::uint64_t now = MonotonicMs();
    if (now >= *m_at) return 0;
    const std::uint64_t left = *m_at - now;
    // poll() takes an int: a longer wait is cut to INT_MAX ms, and WaitFor then goes round again.
    return left > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
}

WaitResult WaitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, deadline.PollTimeout());
        if (result < 0) {
            if (errno == EINTR) continue;
            return WaitResult::kError;
        }
        if (result == 0) {
            if (deadline.Passed()) return WaitResult::kTimedOut;
            continue;  // woke early by rounding of the remaining time
        }
        // Tested before the hang-up bits, since poll() can report both at once.
        if (entry.revents & events) return WaitResult::kReady;
        if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) return WaitResult::kHangUp;
    }
}

}  // namespace posix
