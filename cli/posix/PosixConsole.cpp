#include "PosixConsole.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "PathEncoding.h"
#include "UniqueFd.h"

namespace cli {

namespace {

constexpr int kInterruptCheckMs = 100;

// A repeat of the first signal within this time is the same request, not an insistence.
constexpr long kSameRequestNs = 1'000'000'000;

// The first signal that asked the program to end, 0 while none has, and when it came. The
// time is read and written by the handler alone, which the other signals do not interrupt.
volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_held = 0;
timespec g_signalTime{};

// Staging files, by their names as the system takes them, for the handler to remove. A slot
// is filled before it is marked used and marked free before it is filled again; the handler
// runs on the program's one thread, so it sees a slot whole or not at all.
struct TransientFile {
    volatile sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};
constexpr std::size_t kTransientFiles = 8;
TransientFile g_transient[kTransientFiles];

void RemoveTransientFiles() {
    for (TransientFile& file : g_transient) {
        if (file.used != 0) ::unlink(file.path);  // async-signal-safe
    }
}

bool SameRequest(int signal) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns =
        (static_cast<long long>(now.tv_sec) - g_signalTime.tv_sec) * 1'000'000'000LL +
        (now.tv_nsec - g_signalTime.tv_nsec);
    return signal == g_signal && ns < kSameRequestNs;
}

void OnInterrupt(int signal) {
    // The first one is handled by the command, between two exchanges.
    if (g_signal == 0) {
        ::clock_gettime(CLOCK_MONOTONIC, &g_signalTime);
        g_signal = signal;
        return;
    }
    // A second one, for a command that does not come to it, ends the program as the default
    // action would, with nothing half-made left behind, unless the command holds it off until
    // its write-back is out.
    if (g_held != 0 || SameRequest(signal)) return;
    RemoveTransientFiles();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

PosixConsole::PosixConsole() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;
    // One handler at a time: none interrupts another.
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // A cleaner that goes away mid-write fails the write, not the program; standard output
    // closed by its reader is handled where it is written.
    signal(SIGPIPE, SIG_IGN);
}

bool PosixConsole::Out(std::string_view bytes) {
    if (WriteAll(STDOUT_FILENO, bytes)) return true;
    if (errno == EPIPE) {
        // The reader has gone (`| head`): end quietly, the way a program that does not catch
        // SIGPIPE ends.
        signal(SIGPIPE, SIG_DFL);
        raise(SIGPIPE);
    }
    return false;
}

void PosixConsole::Err(std::string_view text) {
    WriteAll(STDERR_FILENO, text);
}

bool PosixConsole::OutputClosed() const {
    pollfd output{STDOUT_FILENO, 0, 0};
    return ::poll(&output, 1, 0) == 1 && (output.revents & POLLERR) != 0;
}

bool PosixConsole::StdinIsTerminal() const {
    return isatty(STDIN_FILENO) == 1;
}

bool PosixConsole::StdoutIsTerminal() const {
    return isatty(STDOUT_FILENO) == 1;
}

bool PosixConsole::StderrIsTerminal() const {
    return isatty(STDERR_FILENO) == 1;
}

std::optional<std::string> PosixConsole::ReadLine() {
    std::string line;
    char c = 0;
    for (;;) {
        // Reads restart after a signal, so the wait for input looks at the flag in between.
        if (g_signal != 0) return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, kInterruptCheckMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        const ssize_t got = ready < 0 ? -1 : ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') return line;
        line.push_back(c);
    }
}

bool PosixConsole::Interrupted() const {
    return g_signal != 0;
}

void PosixConsole::HoldInterrupts(bool hold) {
    g_held = hold ? 1 : 0;
}

void PosixConsole::TrackTransientFile(const std::wstring& path) {
    const std::string name = posix::PathBytes(path);
    if (name.size() >= PATH_MAX) return;
    for (TransientFile& file : g_transient) {
        if (file.used != 0) continue;
        std::copy(name.begin(), name.end(), file.path);
        file.path[name.size()] = '\0';
        std::atomic_signal_fence(std::memory_order_seq_cst);
        file.used = 1;
        return;
    }
}

void PosixConsole::ForgetTransientFile(const std::wstring& path) {
    const std::string name = posix::PathBytes(path);
    for (TransientFile& file : g_transient) {
        if (file.used != 0 && name == file.path) {
            file.used = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
    }
}

int PosixConsole::InterruptStatus() const {
    return 128 + (g_signal != 0 ? g_signal : SIGINT);
}

std::optional<std::string> PosixConsole::Environment(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> PosixConsole::ReadFile(const std::wstring& path, std::size_t limit,
                                                  std::string& error) const {
    // Opened without blocking, so that a FIFO does not wait for a writer.
    posix::UniqueFd fd(
        ::open(posix::PathBytes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return std::nullopt;
    }
    // One byte past the limit shows a file that grew since it was looked at.
    std::string text(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), limit) + 1,
                     '\0');
    std::size_t got = 0;
    while (static_cast<off_t>(info.st_size) <= static_cast<off_t>(limit) && got < text.size()) {
        const ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit || got > limit) {
        error = "larger than " + std::to_string(limit / 1024) + " KiB";
        return std::nullopt;
    }
    text.resize(got);
    return text;
}

}  // namespace cli
