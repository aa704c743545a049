/*
 * Closes a server connection on a detached thread, so the caller does not wait while the other
 * side finishes. CloseRemoteInOrder ends the sending direction and registers the close; the thread
 * reads until the peer closes or time runs out, then closes the socket and signs off.
 * WaitForRemoteClose lets a new connection wait for earlier closes to the same server.
 */
#include "RemoteClose.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace posix {

namespace {

// The closes under way, by server. Never destroyed, so that a close still running while the
// program ends finds it; the program's end waits for them (AtExit).
struct Closing {
    std::mutex mutex;
    std::condition_variable done;
    // Holds only servers with a close under way: two closes to one server count 2, then 1, and the
    // entry goes at 0.
    std::map<std::string, int> servers;
    int count = 0;
};

Closing& Registry() {
    static Closing* const closing = new Closing;
    return *closing;
}

// Waits at the program's end for the closes still under way.
struct AtExit {
    ~AtExit() {
        Closing& closing = Registry();
        std::unique_lock lock(closing.mutex);
        // The extra 500 ms let a drain that uses its whole time still sign off.
        closing.done.wait_for(lock, std::chrono::milliseconds(kRemoteCloseMs + 500),
                              [&] { return closing.count == 0; });
    }
} g_atExit;

void Drain(int fd) {
    const Deadline deadline = Deadline::In(kRemoteCloseMs);
    std::uint8_t buffer[4096];
    while (!deadline.Passed()) {
        if (WaitFor(fd, POLLIN, deadline) != WaitResult::kReady) return;
        // Received bytes are dropped. Should poll() have announced data that is not there, this
        // returns EAGAIN rather than blocking past the deadline.
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return;
    }
}

}  // namespace

void CloseRemoteInOrder(UniqueFd fd, const std::string& server) {
    if (!fd.Valid()) return;
    ::shutdown(fd.Get(), SHUT_WR);
    Closing& closing = Registry();
    {
        std::lock_guard lock(closing.mutex);
        // Counted before the thread starts, so a wait made right after this call already sees the
        // close.
        ++closing.servers[server];
        ++closing.count;
    }
    std::thread([fd = std::move(fd), server]() mutable {
        Drain(fd.Get());
        // The socket is closed before the count drops, so a released waiter finds it gone.
        fd.Reset();
        Closing& registry = Registry();
        std::lock_guard lock(registry.mutex);
        if (--registry.servers[server] == 0) registry.servers.erase(server);
        --registry.count;
        registry.done.notify_all();
    }).detach();
}

void WaitForRemoteClose(const std::string& server, const Deadline& deadline) {
    Closing& closing = Registry();
    std::unique_lock lock(closing.mutex);
    // Returns at once when no close is under way, and silently when the time runs out.
    closing.done.wait_for(lock, std::chrono::milliseconds(std::max(0, deadline.PollTimeout())),
                          [&] { return !closing.servers.contains(server); });
}

}  // namespace posix
