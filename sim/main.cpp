// quivelta-sim: a simulated Quivelta cleaner on a pseudo-terminal and a virtual hidraw device
// (or on an existing serial port, and as a real HID device made through /dev/uhid), for trying
// QuiveltaUSB without the cleaner and for its end-to-end tests.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/Clock.h"
#include "program/HidEndpoint.h"
#include "program/Options.h"
#include "program/SerialEndpoint.h"
#include "program/UhidEndpoint.h"
#include "sim/Cleaner.h"
#include "sim/WarmingCycle.h"

namespace {

// Written by a signal handler and read by the main loop, hence volatile sig_atomic_t, a type the
// language lets a handler store to.
volatile sig_atomic_t g_stop = 0;

void OnStopSignal(int) {
    g_stop = 1;
}

void OnChildSignal(int) {}  // wakes poll(); the loop reaps the child

// sa_flags stays 0 and a signal ends the wait in ppoll with EINTR. SIGCHLD needs a real handler
// because its default action is to be ignored, which would not interrupt the wait.
void InstallSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = OnChildSignal;
    sigaction(SIGCHLD, &action, nullptr);
    // Writing to a link whose other end has gone then fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
}

// Runs in the Unit constructor, before a link is opened, because the HID report descriptor is
// built from the report lengths at opening. An optional value that was not given leaves the
// cleaner's own default in place.
void SetUpCleaner(sim::Cleaner& cleaner, const simprogram::Options& options,
                  const std::string& esn) {
    cleaner.processingMs = options.replyDelayMs;
    if (options.usbReportLength) {
        cleaner.usbInReportLength = *options.usbReportLength;
        cleaner.usbOutReportLength = *options.usbReportLength;
    }
    if (options.displayLength) cleaner.displayLength = *options.displayLength;
    cleaner.settings.esn = cleaner.flash.esn = esn;
    if (options.recordLength) cleaner.recordLength = *options.recordLength;
    // A new slot length alone also calls for new records, as many as the cleaner holds at that
    // point; the --record texts are appended after them.
    if (options.records || options.recordLength) {
        cleaner.MakeRecords(options.records.value_or(static_cast<int>(cleaner.records.size())));
    }
    for (const std::string& text : options.recordTexts) {
        std::vector<std::uint8_t> slot(text.begin(), text.end());
        // Slots have a fixed size: with a recordLength of 8, "AB" gets six zero bytes and a text
        // of ten characters loses its last two.
        slot.resize(cleaner.recordLength, 0);
        cleaner.records.push_back(std::move(slot));
    }
    if (options.recordCount) cleaner.recordCountOverride = *options.recordCount;
    for (const simprogram::FaultOption& fault : options.faults) {
        if (fault.code) {
            cleaner.InjectFaultFor(fault.fault, *fault.code, fault.count, fault.ms);
        } else {
            cleaner.InjectFault(fault.fault, fault.count, fault.ms);
        }
    }
}

// One line per command frame the cleaner received since the last call, headed by the time
// the frames were taken in when `nowUs` is given.
void WriteTrace(std::ofstream& trace, const sim::Cleaner& cleaner, std::size_t& traced,
                std::optional<std::uint64_t> nowUs) {
    // `traced` belongs to the caller and counts the commands already written, so each call goes on
    // where the last one stopped. A serial command 0x29 with payload 01 ff gives the line "serial
    // 29 01 ff".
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

// Returns the child's pid in the parent. The child becomes the command, looked up in PATH, and
// gets past execvp only when that fails.
pid_t StartCommand(const std::vector<std::string>& command) {
    const pid_t child = fork();
    if (child != 0) return child;
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "quivelta-sim: cannot run %s: %s\n", argv[0], std::strerror(errno));
    // 127 is the shell's status for a command it cannot find, and main passes it on as its own.
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
}

// The ESN of each cleaner: the ones given, in order, then distinct ones counting up from the
// simulated cleaner's own.
std::vector<std::string> CleanerEsns(const simprogram::Options& options, const std::string& own) {
    std::vector<std::string> esns = options.esns;
    // The number is read after a two-character prefix. With an own ESN of AB100, three cleaners
    // and --esn AB101, the result is AB101, AB100, AB102: 101 is passed over because it is taken.
    int next = std::atoi(own.c_str() + 2);
    while (esns.size() < static_cast<std::size_t>(options.cleaners)) {
        const std::string esn = own.substr(0, 2) + std::to_string(next++);
        if (std::find(esns.begin(), esns.end(), esn) == esns.end()) esns.push_back(esn);
    }
    return esns;
}

// One simulated cleaner with its two links.
struct Unit {
    Unit(const simprogram::Options& options, int number, const std::string& esn)
        : serial(cleaner, options.pacing && options.device.empty()),
          hid(cleaner, number),
          uhid(cleaner) {
        SetUpCleaner(cleaner, options, esn);
    }
    // Declared first, so it is built before the endpoints that refer to it and destroyed after
    // them. Those references are also why a Unit must stay at one address, which main ensures by
    // holding it through a unique_ptr.
    sim::Cleaner cleaner;
    simprogram::SerialEndpoint serial;
    simprogram::HidEndpoint hid;
    simprogram::UhidEndpoint uhid;
    std::string serialLink;
    // When the unplugged cleaner comes back, or 0 while no return is pending.
    std::uint64_t reattachAtUs = 0;
    // When the next unprompted report may go out; 0 at the start makes the first one due at once.
    std::uint64_t nextUnsolicitedUs = 0;
    std::size_t traced = 0;
};

void RemoveStateDir(const std::string& dir, const std::vector<std::string>& serialLinks) {
    // Only what this program made: the links, the device tree's directories and the dir.
    for (const std::string& link : serialLinks) unlink(link.c_str());
    // Deepest first, since rmdir removes just empty directories; the empty string stands for the
    // state directory itself. A failed rmdir is ignored, so a directory that holds something else
    // stays.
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

    // A directory made here is removed at the end, while one named by --state-dir is kept.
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
    std::vector<std::unique_ptr<Unit>> units;
    const std::vector<std::string> esns = CleanerEsns(options, sim::Cleaner().settings.esn);
    std::vector<std::string> serialLinks;
    // CleanerEsns returns at least options.cleaners entries, so the index holds. Cleaner 1 gets
    // ttyQV0 and cleaner 2 ttyQV1; --serial-link replaces the first name.
    for (int number = 1; number <= options.cleaners; ++number) {
        auto unit = std::make_unique<Unit>(options, number, esns[number - 1]);
        unit->serialLink = number == 1 && !options.serialLink.empty()
                               ? options.serialLink
                               : options.stateDir + "/ttyQV" + std::to_string(number - 1);
        serialLinks.push_back(unit->serialLink);
        units.push_back(std::move(unit));
    }
    bool uhidFailed = false;
    // Opens the links the options ask for, both at the start and when an unplugged cleaner
    // returns. A real port takes the place of the pseudo-terminal, and uhid that of the virtual
    // hidraw device.
    const auto open = [&](Unit& unit) {
        if (options.serial && !options.device.empty()) {
            if (!unit.serial.OpenDevice(options.device, error)) return false;
        } else if (options.serial && !unit.serial.Open(unit.serialLink, error)) {
            return false;
        }
        if (options.usb && options.uhid) {
            // Kept apart from the message because main ends with status 2 when uhid fails and with
            // 1 for another link.
            uhidFailed = !unit.uhid.Open(error);
            if (uhidFailed) return false;
        } else if (options.usb && !unit.hid.Open(options.stateDir, error)) {
            return false;
        }
        return true;
    };
    for (const std::unique_ptr<Unit>& unit : units) {
        if (!open(*unit)) {
            std::fprintf(stderr, "quivelta-sim: %s\n", error.c_str());
            units.clear();  // devices made so far go again
            // Has to follow units.clear(): the endpoints remove their own entries on closing, and
            // the directories must be empty to go.
            if (temporary) RemoveStateDir(options.stateDir, serialLinks);
            return uhidFailed ? 2 : 1;
        }
    }
    const bool pseudoTerminals = options.serial && options.device.empty();
    const bool virtualHid = options.usb && !options.uhid;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (pseudoTerminals) {
            std::printf("serial: %s\nQUIVELTA_COM%zu=%s\n", units[i]->serial.TerminalPath().c_str(),
                        i + 1, units[i]->serialLink.c_str());
        } else if (options.serial) {
            std::printf("serial: %s\n", units[i]->serial.TerminalPath().c_str());
        }
        if (virtualHid) std::printf("usb: %s\n", units[i]->hid.NodePath().c_str());
        if (options.uhid) std::printf("usb: %s\n", units[i]->uhid.Description().c_str());
    }
    const simprogram::HidEndpoint& firstHid = units.front()->hid;
    if (virtualHid) {
        std::printf("QUIVELTA_SYSFS_ROOT=%s\nQUIVELTA_DEV_ROOT=%s\n", firstHid.SysfsRoot().c_str(),
                    firstHid.DevRoot().c_str());
    }
    // Printed once the links are open, so a script can wait for this line. The flush gets it
    // through a pipe, where stdout is block buffered, and leaves nothing unwritten for fork to
    // copy.
    std::printf("ready\n");
    std::fflush(stdout);

    std::ofstream trace;
    if (!options.traceFile.empty()) trace.open(options.traceFile, std::ios::app);

    pid_t child = -1;
    if (!options.command.empty()) {
        for (std::size_t i = 0; pseudoTerminals && i < units.size(); ++i) {
            setenv(("QUIVELTA_COM" + std::to_string(i + 1)).c_str(), units[i]->serialLink.c_str(),
                   1);
        }
        if (virtualHid) {
            setenv("QUIVELTA_SYSFS_ROOT", firstHid.SysfsRoot().c_str(), 1);
            setenv("QUIVELTA_DEV_ROOT", firstHid.DevRoot().c_str(), 1);
        }
        child = StartCommand(options.command);
    }

    int status = 0;
    const std::uint64_t startUs = simprogram::NowUs();
    while (!g_stop) {
        std::uint64_t now = simprogram::NowUs();
        if (options.warmingSeconds) {
            // Cycles since the start: 90 seconds into a 60-second cycle gives 1.5. The value is
            // not wrapped here.
            const double fraction =
                static_cast<double>(now - startUs) / 1e6 / *options.warmingSeconds;
            for (auto& unit : units) unit->cleaner.live = sim::WarmingCycle(fraction);
        }
        if (child > 0) {
            int childStatus = 0;
            // WNOHANG returns 0 while the child runs. Once it has ended, its exit status becomes
            // the simulator's, or 1 if a signal killed it.
            if (waitpid(child, &childStatus, WNOHANG) == child) {
                status = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 1;
                break;
            }
        }
        std::vector<pollfd> fds;
        std::vector<Unit*> owners;            // the unit of each entry of fds
        std::uint64_t wakeUs = now + 100000;  // look at the child and the signals now and then
        for (const std::unique_ptr<Unit>& unit : units) {
            if (unit->reattachAtUs != 0 && now >= unit->reattachAtUs) {
                unit->reattachAtUs = 0;
                unit->cleaner.Reattach();
                if (!open(*unit)) std::fprintf(stderr, "quivelta-sim: %s\n", error.c_str());
            }
            if (options.talkativeMs && (unit->hid.IsOpen() || unit->uhid.IsOpen()) &&
                now >= unit->nextUnsolicitedUs) {
                unit->hid.SendUnsolicited(now);
                unit->uhid.SendUnsolicited(now);
                // Counted from now and not from the last due time, so reports missed while
                // unplugged are not made up.
                unit->nextUnsolicitedUs = now + std::uint64_t{*options.talkativeMs} * 1000;
            }
            // What is due goes out before the next due times are asked for below; a time already
            // served would otherwise cut the wait to zero.
            unit->serial.Flush(now);
            unit->hid.Flush(now);
            unit->uhid.Flush(now);
            if (unit->serial.IsOpen()) {
                // POLLOUT is asked for just while output is waiting, since a writable port would
                // otherwise end each wait at once. Its event needs no branch below, because the
                // next round calls Flush.
                fds.push_back(
                    {unit->serial.PollFd(),
                     static_cast<short>(POLLIN | (unit->serial.WantsWrite() ? POLLOUT : 0)), 0});
            }
            unit->hid.AddPollFds(fds);
            unit->uhid.AddPollFds(fds);
            // resize fills just the new entries, so the descriptors this unit added get its
            // pointer. Both vectors must keep the same length and order.
            owners.resize(fds.size(), unit.get());
            for (std::uint64_t due :
                 {unit->serial.NextDueUs(), unit->hid.NextDueUs(), unit->uhid.NextDueUs(),
                  unit->reattachAtUs, options.talkativeMs ? unit->nextUnsolicitedUs : 0}) {
                // 0 means that nothing is due, and would otherwise win the minimum.
                if (due != 0) wakeUs = std::min(wakeUs, due);
            }
        }
        // Waits to the microsecond: serial bytes and USB frames are due at exact times.
        const std::uint64_t waitUs = wakeUs <= now ? 0 : wakeUs - now;
        // A wait of 2500 microseconds becomes 0 seconds and 2,500,000 nanoseconds.
        const timespec timeout{static_cast<time_t>(waitUs / 1000000),
                               static_cast<long>(waitUs % 1000000) * 1000};
        // An interrupted wait is no error: the round goes on and the loop condition then sees
        // g_stop. A signal that lands just before the wait is noticed when the wait runs out,
        // after at most 100 ms.
        if (ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) break;

        // Read again because the wait has made the earlier time stale, and replies are timed from
        // this one.
        now = simprogram::NowUs();
        for (std::size_t i = 0; i < fds.size(); ++i) {
            Unit& unit = *owners[i];
            // The serial and uhid links are each known by one descriptor; what is left is the HID
            // listener or one of its clients.
            if (unit.serial.IsOpen() && fds[i].fd == unit.serial.PollFd()) {
                if (fds[i].revents & POLLIN) unit.serial.OnReadable(now);
            } else if (unit.uhid.IsOpen() && fds[i].fd == unit.uhid.PollFd()) {
                unit.uhid.OnEvents(fds[i], now);
            } else {
                unit.hid.OnEvents(fds[i], now);
            }
        }
        for (const std::unique_ptr<Unit>& unit : units) {
            if (trace.is_open()) {
                WriteTrace(trace, unit->cleaner, unit->traced,
                           options.traceTimes ? std::optional<std::uint64_t>(now) : std::nullopt);
            }
            // A cleaner that disappeared is unplugged: its links go and come back later.
            if (!unit->cleaner.IsPresent() && unit->reattachAtUs == 0) {
                unit->serial.Close();
                unit->hid.Close();
                unit->uhid.Close();
                // Being nonzero from here on, it keeps the test above from closing the links again
                // and pushing the return back each round.
                unit->reattachAtUs = now + std::uint64_t{options.reattachMs} * 1000;
            }
        }
    }

    for (const std::unique_ptr<Unit>& unit : units) {
        unit->serial.Close();
        unit->hid.Close();
        unit->uhid.Close();
    }
    if (temporary) RemoveStateDir(options.stateDir, serialLinks);
    // The loop also ends once the child has been reaped, and its pid may then belong to another
    // process, hence the test of g_stop.
    if (child > 0 && g_stop) kill(child, SIGTERM);
    return status;
}
