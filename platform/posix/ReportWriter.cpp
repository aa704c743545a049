#include "ReportWriter.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace posix {

ReportWriter::ReportWriter(std::shared_ptr<UniqueFd> fd) : m_shared(std::make_shared<Shared>()) {
    m_shared->fd = std::move(fd);
    m_thread = std::thread(Run, m_shared);
}

ReportWriter::~ReportWriter() {
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
        m_shared->queued = false;  // a report the thread has not taken up is not sent
        running = m_shared->running;
    }
    m_shared->changed.notify_all();
    // An idle thread ends at once; one held up in write(2) ends when the kernel lets it go,
    // and the descriptor goes with the last owner.
    if (running) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

long ReportWriter::Write(const std::uint8_t* data, std::size_t length, std::uint32_t waitMs) {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    if (m_shared->queued || m_shared->running) return kTimedOut;
    m_shared->report.assign(data, data + length);
    m_shared->queued = true;
    m_shared->done = false;
    m_shared->changed.notify_all();
    if (!m_shared->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                    [&] { return m_shared->done; })) {
        m_shared->queued = false;  // not begun yet: it never will be
        return kTimedOut;
    }
    return m_shared->result < 0 ? kFailed : m_shared->result;
}

void ReportWriter::Run(std::shared_ptr<Shared> shared) {
    // A peer that went away must fail the write, not end the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return shared->queued || shared->stop; });
        if (!shared->queued) return;
        shared->queued = false;
        shared->running = true;
        const std::vector<std::uint8_t> report = shared->report;
        lock.unlock();
        ssize_t written;
        do {
            written = ::write(shared->fd->Get(), report.data(), report.size());
        } while (written < 0 && errno == EINTR);
        lock.lock();
        shared->running = false;
        shared->result = static_cast<long>(written);
        shared->done = true;
        shared->changed.notify_all();
    }
}

}  // namespace posix
