// quivelta-sim: a simulated Quivelta cleaner on a pseudo-terminal and a virtual hidraw device,
// for trying QuiveltaUSB without the cleaner and for its end-to-end tests.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "program/Clock.h"
#include "program/HidEndpoint.h"
#include "program/Options.h"
#include "program/SerialEndpoint.h"
#include "sim/Cleaner.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnStopSignal(int) {
    g_stop = 1;
}

void OnChildSignal(int) {}  // wakes poll(); the loop reaps the child

void InstallSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = OnChildSignal;
    sigaction(SIGCHLD, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void SetUpCleaner(sim::Cleaner& cleaner, const simprogram::Options& options) {
    cleaner.processingMs = options.replyDelayMs;
    if (options.usbReportLength) {
        cleaner.usbInReportLength = *options.usbReportLength;
        cleaner.usbOutReportLength = *options.usbReportLength;
    }
    if (options.displayLength) cleaner.displayLength = *options.displayLength;
    if (options.esn) cleaner.settings.esn = cleaner.flash.esn = *options.esn;
    if (options.recordLength) cleaner.recordLength = *options.recordLength;
    if (options.records || options.recordLength) {
        cleaner.MakeRecords(options.records.value_or(static_cast<int>(cleaner.records.size())));
    }
    for (const std::string& text : options.recordTexts) {
        std::vector<std::uint8_t> slot(text.begin(), text.end());
        slot.resize(cleaner.recordLength, 0);
        cleaner.records.push_back(std::move(slot));
    }
    if (options.recordCount) cleaner.recordCountOverride = *options.recordCount;
    for (const simprogram::FaultOption& fault : options.faults) {
        if (fault.code) {
            cleaner.InjectFaultFor(fault.fault, *fault.code, fault.count);
        } else {
            cleaner.InjectFault(fault.fault, fault.count);
        }
    }
}

// One line per command frame the cleaner received since the last call, headed by the time
// the frames were taken in when `nowUs` is given.
void WriteTrace(std::ofstream& trace, const sim::Cleaner& cleaner, std::size_t& traced,
                std::optional<std::uint64_t> nowUs) {
    for (; traced < cleaner.received.size(); ++traced) {
        const sim::ReceivedCommand& command = cleaner.received[traced];
        if (nowUs) trace << *nowUs << ' ';
        char head[48];
        std::snprintf(head, sizeof head, "%s %02x",
                      command.link == sim::Link::kUsb ? "usb" : "serial", command.code);
        trace << head;
        for (std::uint8_t byte : command.payload) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", byte);
            trace << hex;
        }
        trace << '\n';
    }
    trace.flush();
}

pid_t StartCommand(const std::vector<std::string>& command) {
    const pid_t child = fork();
    if (child != 0) return child;
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "quivelta-sim: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

void RemoveStateDir(const std::string& dir, const std::string& serialLink) {
    // Only what this program made: the link, the device tree's directories and the dir.
    unlink(serialLink.c_str());
    for (const char* path : {"/sys/class/hidraw", "/sys/class", "/sys", "/dev", ""}) {
        rmdir((dir + path).c_str());
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    simprogram::Options options;
    std::string error;
    if (!simprogram::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options,
                                  error)) {
        std::fprintf(stderr, "quivelta-sim: %s\n\n%s", error.c_str(), simprogram::Usage());
        return 2;
    }
    if (options.version) {
        std::printf("quivelta-sim %s\n", QUIVELTA_VERSION);
        return 0;
    }
    if (options.help) {
        std::fputs(simprogram::Usage(), stdout);
        return 0;
    }
    InstallSignals();

    const bool temporary = options.stateDir.empty();
    if (temporary) {
        char pattern[] = "/tmp/quivelta-sim-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::fprintf(stderr, "quivelta-sim: cannot make a state directory: %s\n",
                         std::strerror(errno));
            return 1;
        }
        options.stateDir = pattern;
    } else if (mkdir(options.stateDir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "quivelta-sim: cannot make %s: %s\n", options.stateDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (options.serialLink.empty()) options.serialLink = options.stateDir + "/ttyQV0";

    sim::Cleaner cleaner;
    SetUpCleaner(cleaner, options);
    simprogram::SerialEndpoint serial(cleaner, options.pacing);
    simprogram::HidEndpoint hid(cleaner);
    const auto open = [&] {
        if (options.serial && !serial.Open(options.serialLink, error)) return false;
        if (options.usb && !hid.Open(options.stateDir, error)) return false;
        return true;
    };
    if (!open()) {
        std::fprintf(stderr, "quivelta-sim: %s\n", error.c_str());
        return 1;
    }
    if (options.serial) {
        std::printf("serial: %s\nQUIVELTA_COM1=%s\n", serial.TerminalPath().c_str(),
                    options.serialLink.c_str());
    }
    if (options.usb) {
        std::printf("usb: %s\nQUIVELTA_SYSFS_ROOT=%s\nQUIVELTA_DEV_ROOT=%s\n",
                    hid.NodePath().c_str(), hid.SysfsRoot().c_str(), hid.DevRoot().c_str());
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::ofstream trace;
    if (!options.traceFile.empty()) trace.open(options.traceFile, std::ios::app);
    std::size_t traced = 0;

    pid_t child = -1;
    if (!options.command.empty()) {
        if (options.serial) setenv("QUIVELTA_COM1", options.serialLink.c_str(), 1);
        if (options.usb) {
            setenv("QUIVELTA_SYSFS_ROOT", hid.SysfsRoot().c_str(), 1);
            setenv("QUIVELTA_DEV_ROOT", hid.DevRoot().c_str(), 1);
        }
        child = StartCommand(options.command);
    }

    int status = 0;
    std::uint64_t reattachAtUs = 0;
    std::uint64_t nextUnsolicitedUs = 0;
    while (!g_stop) {
        std::uint64_t now = simprogram::NowUs();
        if (child > 0) {
            int childStatus = 0;
            if (waitpid(child, &childStatus, WNOHANG) == child) {
                status = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 1;
                break;
            }
        }
        if (reattachAtUs != 0 && now >= reattachAtUs) {
            reattachAtUs = 0;
            cleaner.Reattach();
            if (!open()) std::fprintf(stderr, "quivelta-sim: %s\n", error.c_str());
        }
        if (options.talkativeMs && hid.IsOpen() && now >= nextUnsolicitedUs) {
            hid.SendUnsolicited(now);
            nextUnsolicitedUs = now + std::uint64_t{*options.talkativeMs} * 1000;
        }
        serial.Flush(now);
        hid.Flush(now);

        std::vector<pollfd> fds;
        if (serial.IsOpen()) {
            fds.push_back({serial.PollFd(),
                           static_cast<short>(POLLIN | (serial.WantsWrite() ? POLLOUT : 0)), 0});
        }
        hid.AddPollFds(fds);
        std::uint64_t wakeUs = now + 100000;  // look at the child and the signals now and then
        for (std::uint64_t due : {serial.NextDueUs(), hid.NextDueUs(), reattachAtUs,
                                  options.talkativeMs ? nextUnsolicitedUs : 0}) {
            if (due != 0) wakeUs = std::min(wakeUs, due);
        }
        // Waits to the microsecond: serial bytes and USB frames are due at exact times.
        const std::uint64_t waitUs = wakeUs <= now ? 0 : wakeUs - now;
        const timespec timeout{static_cast<time_t>(waitUs / 1000000),
                               static_cast<long>(waitUs % 1000000) * 1000};
        if (ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) break;

        now = simprogram::NowUs();
        for (const pollfd& fd : fds) {
            if (serial.IsOpen() && fd.fd == serial.PollFd()) {
                if (fd.revents & POLLIN) serial.OnReadable(now);
            } else {
                hid.OnEvents(fd, now);
            }
        }
        if (trace.is_open()) {
            WriteTrace(trace, cleaner, traced,
                       options.traceTimes ? std::optional<std::uint64_t>(now) : std::nullopt);
        }
        // A cleaner that disappeared is unplugged: its links go and come back later.
        if (!cleaner.IsPresent() && reattachAtUs == 0) {
            serial.Close();
            hid.Close();
            reattachAtUs = now + std::uint64_t{options.reattachMs} * 1000;
        }
    }

    serial.Close();
    hid.Close();
    if (temporary) RemoveStateDir(options.stateDir, options.serialLink);
    if (child > 0 && g_stop) kill(child, SIGTERM);
    return status;
}
