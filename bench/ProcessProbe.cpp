// Runs a program and measures it from outside, the same way for every program compared:
//
//   quivelta-bench-probe startup RUNS -- COMMAND...
//     Starts the program RUNS times with QUIVELTA_FIRST_PAINT_STAMP=1, which makes it print
//     "first-paint <microseconds on the monotonic clock>" on standard error at its first
//     paint, and prints the time from just before the exec to that paint (median, min, max).
//
//   quivelta-bench-probe usage WARMUP SECONDS -- COMMAND...
//     Starts the program, lets it settle for WARMUP seconds, then reads its CPU time (all
//     threads, to the nanosecond, from /proc/<pid>/task/*/schedstat) over SECONDS of wall
//     time, and its peak resident memory (VmHWM of /proc/<pid>/status) at the end.
//
// The program is ended with SIGTERM afterwards. Output: one line of key=value pairs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPaintLimitMs = 30000;

std::uint64_t NowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Starts the command with standard output to /dev/null and standard error to `errorFd`
// (or /dev/null when it is -1); the child's pid, or -1.
pid_t Start(const std::vector<char*>& command, int errorFd, bool stampPaint) {
    const pid_t child = fork();
    if (child != 0) return child;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(errorFd >= 0 ? errorFd : null, STDERR_FILENO);
    if (stampPaint) setenv("QUIVELTA_FIRST_PAINT_STAMP", "1", 1);
    execvp(command[0], command.data());
    _exit(127);
}

void Stop(pid_t child) {
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

// Reads the stamp line from `fd` within the limit; 0 when none came.
std::uint64_t ReadPaintStamp(int fd) {
    std::string text;
    const std::uint64_t until = NowUs() + std::uint64_t{kPaintLimitMs} * 1000;
    for (;;) {
        const std::size_t at = text.find("first-paint ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            return std::strtoull(text.c_str() + at + 12, nullptr, 10);
        }
        const std::uint64_t now = NowUs();
        if (now >= until) return 0;
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>((until - now) / 1000 + 1)) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return 0;  // the program ended without painting
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

int Startup(int runs, const std::vector<char*>& command) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return 1;
        const std::uint64_t start = NowUs();
        const pid_t child = Start(command, fds[1], true);
        close(fds[1]);
        const std::uint64_t painted = ReadPaintStamp(fds[0]);
        close(fds[0]);
        Stop(child);
        if (painted == 0 || painted < start) {
            std::fprintf(stderr, "quivelta-bench-probe: %s did not paint\n", command[0]);
            return 1;
        }
        times.push_back(static_cast<double>(painted - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("startup runs=%d median_us=%.0f min_us=%.0f max_us=%.0f\n", runs,
                times[times.size() / 2], times.front(), times.back());
    return 0;
}

// Nanoseconds on a CPU of all the process's threads (the first field of each thread's
// schedstat): exact, where utime and stime count in clock ticks of 10 ms, a sizeable part of a
// quiet window's few hundred milliseconds a minute. A thread that ends between two readings
// takes its time with it; the programs measured keep theirs for their whole run.
bool CpuNs(pid_t pid, unsigned long long& ns) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    ns = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long onCpu = 0;
        if (schedstat >> onCpu) {
            ns += onCpu;
            any = true;
        }
    }
    return !error && any;
}

long StatusKb(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    }
    return -1;
}

bool Running(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

int Usage(double warmup, double seconds, const std::vector<char*>& command) {
    const pid_t child = Start(command, -1, false);
    std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
    unsigned long long before = 0;
    unsigned long long after = 0;
    const std::uint64_t from = NowUs();
    const bool started = Running(child) && CpuNs(child, before);
    if (started) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::uint64_t to = NowUs();
    const bool lasted = started && Running(child) && CpuNs(child, after);
    const long hwm = StatusKb(child, "VmHWM");
    const long rss = StatusKb(child, "VmRSS");
    Stop(child);
    if (!lasted || hwm < 0) {
        std::fprintf(stderr, "quivelta-bench-probe: %s ended early\n", command[0]);
        return 1;
    }
    const double cpuSeconds = static_cast<double>(after - before) / 1e9;
    const double wallSeconds = static_cast<double>(to - from) / 1e6;
    std::printf("usage seconds=%.1f cpu_ms=%.0f cpu_share=%.6f hwm_kb=%ld rss_kb=%ld\n",
                wallSeconds, cpuSeconds * 1000, cpuSeconds / wallSeconds, hwm, rss);
    return 0;
}

int Fail() {
    std::fprintf(stderr,
                 "usage: quivelta-bench-probe startup RUNS -- COMMAND...\n"
                 "       quivelta-bench-probe usage WARMUP SECONDS -- COMMAND...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> head;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) head.emplace_back(argv[i]);
    if (i + 1 >= argc) return Fail();
    std::vector<char*> command(argv + i + 1, argv + argc);
    command.push_back(nullptr);
    signal(SIGPIPE, SIG_IGN);
    if (head.size() == 2 && head[0] == "startup") {
        return Startup(std::max(1, std::atoi(head[1].c_str())), command);
    }
    if (head.size() == 3 && head[0] == "usage") {
        return Usage(std::atof(head[1].c_str()), std::atof(head[2].c_str()), command);
    }
    return Fail();
}
