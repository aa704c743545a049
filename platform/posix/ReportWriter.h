// Writes HID output reports on a thread of its own, so that a write(2) the kernel holds up
// (hidraw waits for the device to take the report, for seconds when it does not) can be given
// up after a bounded wait without blocking the window. The writer owns a copy of the report
// and the descriptor: a write given up goes on in the background, and the descriptor is closed
// only after the writer has returned from it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "UniqueFd.h"

namespace posix {

class ReportWriter {
  public:
    // Shares the descriptor `fd`, which stays open for as long as the writer or its owner
    // needs it.
    explicit ReportWriter(std::shared_ptr<UniqueFd> fd);
    // Returns at once; a write still running keeps the descriptor open until it ends.
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    static constexpr long kTimedOut = -1;  // still running at the wait's end, or from before
    static constexpr long kFailed = -2;    // write(2) failed: the device is gone

    // Writes one report, waiting at most `waitMs`; the count written, or kTimedOut or kFailed.
    long Write(const std::uint8_t* data, std::size_t length, std::uint32_t waitMs);

  private:
    struct Shared {
        std::shared_ptr<UniqueFd> fd;
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::uint8_t> report;
        bool queued = false;   // a report waits for the thread
        bool running = false;  // the thread is in write(2)
        bool done = false;     // the last write has ended with `result`
        long result = -1;
        bool stop = false;
    };
    static void Run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

}  // namespace posix
