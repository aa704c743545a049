// quivelta as its own process against quivelta-sim as its own process, over the real Linux
// devices: the pseudo-terminal ("COM1") and the virtual hidraw device ("USB"). Real time runs
// here; waits for what must come are generous and no durations are measured.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "ProcessFiles.h"
#include "SimProcess.h"
#include "TempDir.h"

namespace {

constexpr const char* kEsn = "QV20077";
// A CSV row of the simulator's live values after its time stamp.
constexpr const char* kLiveRow =
    ",42.0\xC2\xB0"
    "C,31.5\xC2\xB0"
    "C,\"48.2,52.7\",12.5,"
    "\"0.82,1.31\",40150";

using processtest::Contents;
using processtest::WaitFor;
using processtest::Write;

// Where a run's standard streams go besides files.
struct Streams {
    bool terminalInput = false;  // standard input a pseudo-terminal (TerminalFd) or /dev/null
    std::string output;          // standard output to this file in place of out.txt
    int outputFd = -1;           // or to this descriptor (a pipe's end)
};

// One run of quivelta, standard input from /dev/null, its output kept in files.
class Quivelta {
  public:
    // `name` tells the output files of runs at the same time apart.
    Quivelta(const TempDir& dir, const std::vector<std::string>& arguments,
             const std::string& name = "", const Streams& streams = {})
        : m_out(dir / (name + "out.txt")), m_err(dir / (name + "err.txt")) {
        int terminal = -1;
        if (streams.terminalInput) {
            m_terminal = posix_openpt(O_RDWR | O_NOCTTY);
            grantpt(m_terminal);
            unlockpt(m_terminal);
            terminal = open(ptsname(m_terminal), O_RDWR | O_NOCTTY);
        }
        m_pid = fork();
        if (m_pid == 0) {
            const int in = terminal >= 0 ? terminal : open("/dev/null", O_RDONLY);
            const int out =
                streams.outputFd >= 0
                    ? streams.outputFd
                    : open(streams.output.empty() ? m_out.c_str() : streams.output.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(QUIVELTA_PROGRAM)};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (terminal >= 0) close(terminal);
    }
    ~Quivelta() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_terminal >= 0) close(m_terminal);
    }
    void Signal(int signal) { kill(m_pid, signal); }
    // The exit status; -1 when it did not end in time.
    int Wait() {
        int status = 0;
        if (!WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; })) return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Out() const { return Contents(m_out); }
    std::string Err() const { return Contents(m_err); }

  private:
    pid_t m_pid = -1;
    int m_terminal = -1;  // the pseudo-terminal's master side
    std::string m_out;
    std::string m_err;
};

// A TCP port on the loopback interface that nothing listens on now.
std::string FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return std::to_string(ntohs(address.sin_port));
}

bool Accepting(const std::string& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A serial device server whose port is busy or gone closes the connection, before or after it
// agreed to the COM port option: the open or the settings fail.
// The message says which: the server's port in use ("Port already in use"), or closed.
bool ServerClosed(const std::string& err) {
    const bool said =
        err.rfind("quivelta: connect COM1: rfc2217://127.0.0.1:", 0) == 0 &&
        (err.find("the server closed the connection") != std::string::npos ||
         err.find("in use by another client (\"Port already in use\")") != std::string::npos);
    return said || err == "quivelta: connect COM1: Port not configured\n";
}

// kRemote: the simulator's pseudo-terminal served by ser2net (RFC 2217), as COM1.
enum class Link { kSerial, kUsb, kRemote };

class ProcessTest : public ::testing::TestWithParam<Link> {
  protected:
    void TearDown() override {
        StopServer();
        sim.Stop();
        for (const char* name :
             {"QUIVELTA_COM1", "QUIVELTA_COM2", "QUIVELTA_SYSFS_ROOT", "QUIVELTA_DEV_ROOT"}) {
            unsetenv(name);
        }
    }
    // The remote port is a serial line too: the same frames, the same trace.
    bool Serial() const { return GetParam() != Link::kUsb; }
    bool Remote() const { return GetParam() == Link::kRemote; }
    // ser2net serving the simulator's COM1 on a port of its own; QUIVELTA_COM1 points there.
    void StartServer() {
        const std::string terminal = std::filesystem::canonical(dir / "com1");
        const std::string port = FreePort();
        const std::string log = dir / "ser2net.txt";
        server = fork();
        if (server == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            const std::string accepter = "  accepter: telnet(rfc2217),tcp,127.0.0.1," + port;
            const std::string connector = "  connector: serialdev," + terminal + ",115200n81,local";
            execlp("ser2net", "ser2net", "-n", "-u", "-Y", "connection: &com1", "-Y",
                   accepter.c_str(), "-Y", connector.c_str(), nullptr);
            _exit(127);
        }
        ASSERT_TRUE(WaitFor([&] { return Accepting(port); })) << Contents(log);
        setenv("QUIVELTA_COM1", ("rfc2217://127.0.0.1:" + port).c_str(), 1);
    }
    // Ends the server at once: its connections close.
    void StopServer() {
        if (server <= 0) return;
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        server = -1;
    }
    std::string Port() const { return Serial() ? "COM1" : "USB"; }
    std::string LinkName() const { return Serial() ? "serial" : "usb"; }

    void StartSim(const std::vector<std::string>& extra = {}) {
        simArguments = {"--state-dir", dir / "state", "--serial-link",
                        dir / "com1",  "--trace",     dir / "trace.txt",
                        "--esn",       kEsn,          Serial() ? "--no-usb" : "--no-serial"};
        simArguments.insert(simArguments.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(simArguments));
        for (const auto& [name, value] : sim.Environment()) setenv(name.c_str(), value.c_str(), 1);
        if (Remote()) StartServer();
    }
    // Runs quivelta to its end, on the link under test unless the arguments name a port.
    int Run(std::vector<std::string> arguments) {
        if (arguments.front() != "--port") arguments.insert(arguments.begin(), {"--port", Port()});
        last = std::make_unique<Quivelta>(dir, arguments);
        return last->Wait();
    }
    std::string Trace() const { return Contents(dir / "trace.txt"); }
    // The device a program names when the cleaner is held: the port, or the hidraw node.
    std::string Device() const {
        return Serial() ? "COM1" : sim.Environment().at("QUIVELTA_DEV_ROOT") + "/hidraw1";
    }
    // The frames of the set commands and the flash save in the trace, from line `from` on.
    std::vector<std::string> TraceWrites(std::size_t from = 0) const {
        std::vector<std::string> writes;
        std::istringstream lines(Trace());
        std::size_t n = 0;
        for (std::string line; std::getline(lines, line); ++n) {
            if (n < from) continue;
            const std::string code = line.substr(line.find(' ') + 1, 2);
            for (const char* write : {"08", "25", "04", "0f", "15", "23", "02", "27", "2c", "0b"}) {
                if (code == write) writes.push_back(line);
            }
        }
        return writes;
    }
    // Where line `line` of the trace starts.
    std::size_t TraceOffset(std::size_t line) const {
        const std::string trace = Trace();
        std::size_t offset = 0;
        for (std::size_t n = 0; n < line && offset != std::string::npos; ++n) {
            offset = trace.find('\n', offset);
            if (offset != std::string::npos) ++offset;
        }
        return offset == std::string::npos ? trace.size() : offset;
    }
    std::size_t TraceLines() const {
        const std::string trace = Trace();
        return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), '\n'));
    }

    TempDir dir;
    SimProcess sim;
    pid_t server = -1;
    std::vector<std::string> simArguments;
    std::unique_ptr<Quivelta> last;
};

TEST_P(ProcessTest, Info) {
    StartSim({"--records", "4"});
    ASSERT_EQ(Run({"info"}), 0) << last->Err();
    EXPECT_EQ(last->Out(), std::string("interface version  2.3\n"
                                       "firmware           QV 2.13 Dec 2025\n"
                                       "esn                ") +
                               kEsn + "\nmodel              3\nrecords            4\n");
    EXPECT_EQ(last->Err(), "");
}

TEST_P(ProcessTest, ExportThenImportWritesTheWriteBackAndSavesToFlash) {
    StartSim();
    const std::string file = dir / "settings.json";
    ASSERT_EQ(Run({"settings", "export", file}), 0) << last->Err();
    EXPECT_TRUE(TraceWrites().empty());
    ASSERT_EQ(Run({"settings", "set", "hs_limit=90", "--yes"}), 0) << last->Err();
    const std::size_t before = TraceLines();
    ASSERT_EQ(Run({"settings", "import", file, "--yes"}), 0) << last->Err();
    EXPECT_EQ(last->Out(), "hs_limit: 90 -> 85\nwritten, saved to flash and read back\n");
    // The window's write-back of the simulator's settings: ESN QV20077, model 3, 4800 and 5300
    // tens of Hz, calibrations 100, 7260 s, HS limit 85, day 9497, then the flash save.
    const std::vector<std::string> expected = {"08 51 56 32 30 30 37 37 00",
                                               "25 03",
                                               "04 c0 12",
                                               "0f 64 00",
                                               "15 64 00",
                                               "23 5c 1c 00 00",
                                               "02 55 00",
                                               "27 19 25",
                                               "2c b4 14",
                                               "0b"};
    const std::vector<std::string> writes = TraceWrites(before);
    ASSERT_EQ(writes.size(), expected.size()) << Trace();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A USB report carries the frame and then bytes that mean nothing to the cleaner.
        const std::string frame = LinkName() + " " + expected[i];
        if (Serial()) {
            EXPECT_EQ(writes[i], frame);
        } else {
            EXPECT_EQ(writes[i].rfind(frame, 0), 0u) << writes[i];
        }
    }
}

TEST_P(ProcessTest, SetChangesOnlyThatValueAndRefusesOutOfRange) {
    StartSim();
    ASSERT_EQ(Run({"settings", "show", "--json"}), 0) << last->Err();
    std::string expected = last->Out();
    ASSERT_EQ(Run({"settings", "set", "hs_limit=90", "--yes"}), 0) << last->Err();
    EXPECT_EQ(last->Out(), "hs_limit: 85 -> 90\nwritten, saved to flash and read back\n");
    ASSERT_EQ(Run({"settings", "show", "--json"}), 0) << last->Err();
    expected.replace(expected.find("\"hs_limit\": 85"), 14, "\"hs_limit\": 90");
    EXPECT_EQ(last->Out(), expected);

    const std::size_t before = TraceLines();
    EXPECT_EQ(Run({"settings", "set", "hs_limit=200", "--yes"}), 2);
    EXPECT_EQ(last->Err(),
              "quivelta: hs_limit: Enter an integer between 30 and 120.\n"
              "quivelta: nothing was written\n");
    EXPECT_TRUE(TraceWrites(before).empty());
}

TEST_P(ProcessTest, LiveCsv) {
    StartSim();
    ASSERT_EQ(Run({"live", "--count", "3", "--csv"}), 0) << last->Err();
    std::istringstream lines(last->Out());
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 4u) << last->Out();
    EXPECT_EQ(rows[0], "time,tank_temp,pcb_temp,prereg_volts,phase,current,frequency");
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].substr(19), kLiveRow);
}

// While one program exchanges frames with the cleaner another is refused by name, and nothing of
// the other reaches the first: every row it prints holds the cleaner's own values.
TEST_P(ProcessTest, SecondProgramRefusedWhileTheFirstHoldsTheCleaner) {
    StartSim();
    Quivelta first(dir, {"--port", Port(), "live", "--csv"}, "first-");
    ASSERT_TRUE(WaitFor([&] { return first.Out().find("40150") != std::string::npos; }));
    const std::string file = dir / "settings.json";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info"}, {"settings", "export", file}, {"info"}}) {
        EXPECT_EQ(Run(command), 1) << last->Out();
        if (Remote()) {
            EXPECT_NE(last->Err().find("(\"Port already in use\")"), std::string::npos)
                << last->Err();
        } else if (Serial()) {
            // The lock file names the holder.
            EXPECT_EQ(last->Err().rfind("quivelta: COM1 is in use by quivelta (process ", 0), 0u)
                << last->Err();
        } else {
            EXPECT_EQ(last->Err(), "quivelta: " + Device() + " is in use by another program\n");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    first.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    std::istringstream lines(first.Out());
    std::string line;
    std::getline(lines, line);
    int rows = 0;
    for (; std::getline(lines, line); ++rows) EXPECT_EQ(line.substr(19), kLiveRow);
    EXPECT_GT(rows, 0);
    // Free again once the first is done.
    EXPECT_EQ(Run({"info"}), 0) << last->Err();
}

TEST_P(ProcessTest, LogSavedByteForByteAndAnEarlierFileKept) {
    const std::string first = "Cycle 0001  01/01/26 08:00\r\nSet 45C 10min\r\n";
    StartSim({"--records", "0", "--record", first, "--record", std::string(500, 'F'), "--record",
              "Cycle 0003 \\xB0C\\r\\n"});
    const std::string file = dir / "cycles.txt";
    ASSERT_EQ(Run({"log", "save", file}), 0) << last->Err();
    const std::string expected = std::string("Serial number ") + kEsn + "\r\n\r\n" + first +
                                 std::string(500, 'F') +
                                 "Cycle 0003 \xB0"
                                 "C\r\n";
    EXPECT_EQ(Contents(file), expected);

    Write(file, "earlier log");
    EXPECT_EQ(Run({"log", "save", file}), 3);
    EXPECT_EQ(last->Err(),
              "quivelta: " + file + " exists and is kept: give --force to replace it\n");
    EXPECT_EQ(Contents(file), "earlier log");
    ASSERT_EQ(Run({"log", "save", file, "--force"}), 0) << last->Err();
    EXPECT_EQ(Contents(file), expected);
}

// A cleaner that answers at once: its reply may be in before the read begins, and must not be
// thrown away as stale input. 200 records of 64 bytes take two chunks each, the second empty;
// one chunk request more than 400 would be a retry.
TEST_P(ProcessTest, ImmediateRepliesCostNoRetry) {
    const std::string record(64, 'R');
    std::vector<std::string> options{"--reply-delay", "0", "--records", "0"};
    for (int i = 0; i < 200; ++i) options.insert(options.end(), {"--record", record});
    StartSim(options);
    const std::size_t before = TraceLines();
    const std::string file = dir / "cycles.txt";
    ASSERT_EQ(Run({"log", "save", file}), 0) << last->Err();
    std::string expected = std::string("Serial number ") + kEsn + "\r\n\r\n";
    for (int i = 0; i < 200; ++i) expected += record;
    EXPECT_EQ(Contents(file), expected);
    std::istringstream lines(Trace());
    std::size_t n = 0;
    std::size_t chunkRequests = 0;
    for (std::string line; std::getline(lines, line); ++n) {
        if (n >= before && line.substr(line.find(' ') + 1, 2) == "0a") ++chunkRequests;
    }
    EXPECT_EQ(chunkRequests, 400u);
}

// The download is under way once the cleaner was asked for a chunk of record 3.
bool AtRecord3(const std::string& trace) {
    return trace.find(" 0a 03 00 00 00") != std::string::npos;
}

// Ctrl-C, SIGTERM or SIGHUP during a download: the earlier file kept, no staging file left.
TEST_P(ProcessTest, SignalAbortsTheDownloadAndKeepsTheEarlierFile) {
    StartSim({"--records", "40"});
    const std::string file = dir / "cycles.txt";
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        Write(file, "earlier log");
        const std::size_t before = TraceLines();
        Quivelta run(dir, {"--port", Port(), "log", "save", file, "--force"});
        ASSERT_TRUE(WaitFor([&] { return AtRecord3(Trace().substr(TraceOffset(before))); }))
            << Trace();
        run.Signal(c.signal);
        EXPECT_EQ(run.Wait(), c.status) << c.signal;
        EXPECT_NE(run.Err().find("interrupted after"), std::string::npos) << run.Err();
        EXPECT_EQ(Contents(file), "earlier log");
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            EXPECT_NE(entry.path().extension(), ".part") << "staging file left: " << entry.path();
        }
    }
}

// Signals that come once the first setting frame is out wait until the nine settings and the
// flash save are out; then the program says so and ends with the signal's status.
TEST_P(ProcessTest, SignalsWaitForTheWriteBack) {
    StartSim();
    const struct {
        std::vector<int> signals;
        int status;
    } cases[] = {{{SIGINT}, 130}, {{SIGINT, SIGINT}, 130}, {{SIGTERM}, 143}, {{SIGHUP}, 129}};
    int hsLimit = 90;
    for (const auto& c : cases) {
        const std::size_t before = TraceLines();
        Quivelta run(dir, {"--port", Port(), "settings", "set",
                           "hs_limit=" + std::to_string(hsLimit++), "--yes"});
        ASSERT_TRUE(WaitFor([&] { return !TraceWrites(before).empty(); })) << Trace();
        for (int signal : c.signals) {
            run.Signal(signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        EXPECT_EQ(run.Wait(), c.status);
        EXPECT_EQ(run.Err(),
                  "quivelta: interrupted: the nine settings were written and saved to flash; "
                  "not read back\n");
        // The flash save may still be on its way through a device server when the program
        // has ended: wait for the frames to reach the cleaner, then check there are just ten.
        WaitFor([&] { return TraceWrites(before).size() >= 10u; });
        const std::vector<std::string> writes = TraceWrites(before);
        ASSERT_EQ(writes.size(), 10u) << Trace();
        EXPECT_EQ(writes.back().substr(writes.back().find(' ') + 1, 2), "0b");
    }
}

// Ctrl-C at the confirmation question cancels: nothing is written.
TEST_P(ProcessTest, CtrlCAtTheQuestionWritesNothing) {
    StartSim();
    const std::size_t before = TraceLines();
    Quivelta run(dir, {"--port", Port(), "settings", "set", "hs_limit=90"}, "",
                 Streams{true, "", -1});
    ASSERT_TRUE(WaitFor([&] { return run.Err().find("[y/N] ") != std::string::npos; }))
        << run.Err();
    run.Signal(SIGINT);
    EXPECT_EQ(run.Wait(), 130);
    EXPECT_NE(run.Err().find("quivelta: interrupted at the question: nothing was written\n"),
              std::string::npos)
        << run.Err();
    EXPECT_TRUE(TraceWrites(before).empty());
}

// Output closed by its reader ends the program at once and quietly, as SIGPIPE does (the
// display watch, which has nothing to write until the display changes, with status 0);
// output that cannot be written otherwise is status 3.
TEST_P(ProcessTest, ClosedOrFullStandardOutput) {
    StartSim({"--records", "40"});
    const struct {
        std::vector<std::string> command;
        int status;
    } cases[] = {{{"live", "--csv"}, 128 + SIGPIPE},
                 {{"display", "--watch"}, 0},
                 {{"log", "show"}, 128 + SIGPIPE}};
    for (const auto& [command, status] : cases) {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        std::vector<std::string> arguments = {"--port", Port()};
        arguments.insert(arguments.end(), command.begin(), command.end());
        Quivelta run(dir, arguments, "", Streams{false, "", ends[1]});
        close(ends[1]);
        char first = 0;
        ASSERT_EQ(read(ends[0], &first, 1), 1) << command[0];
        close(ends[0]);
        EXPECT_EQ(run.Wait(), status) << command[0];
        EXPECT_EQ(run.Err(), "") << command[0];
    }
    Quivelta full(dir, {"--port", Port(), "info"}, "", Streams{false, "/dev/full", -1});
    EXPECT_EQ(full.Wait(), 3);
    EXPECT_EQ(full.Err(), "quivelta: cannot write to standard output\n");
}

TEST_P(ProcessTest, CleanerGoneMidDownloadKeepsTheEarlierFile) {
    StartSim({"--records", "40"});
    const std::string file = dir / "cycles.txt";
    Write(file, "earlier log");
    Quivelta run(dir, {"--port", Port(), "log", "save", file, "--force"});
    ASSERT_TRUE(WaitFor([&] { return AtRecord3(Trace()); })) << Trace();
    sim.Kill();
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_NE(run.Err().find("Sorry, transmission was corrupted and log was not completely "
                             "retrieved. Please try again"),
              std::string::npos)
        << run.Err();
    EXPECT_EQ(Contents(file), "earlier log");
}

TEST_P(ProcessTest, CleanerGoneDuringLive) {
    StartSim();
    Quivelta run(dir, {"--port", Port(), "live"});
    ASSERT_TRUE(WaitFor([&] { return run.Out().find("40150") != std::string::npos; }));
    sim.Kill();
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_EQ(run.Err().rfind("quivelta: read live values: ", 0), 0u) << run.Err();
}

TEST_P(ProcessTest, ExitStatuses) {
    StartSim();
    EXPECT_EQ(Run({"display"}), 0);
    EXPECT_EQ(Run({"key", "sideways"}), 2);
    EXPECT_EQ(Run({"settings", "export", dir / "missing-dir/s.json"}), 3);
    EXPECT_EQ(last->Err(), "quivelta: cannot write " + (dir / "missing-dir/s.json") + "\n");
    sim.Stop();
    EXPECT_EQ(Run({"info"}), 1);
    if (Remote()) {
        EXPECT_TRUE(ServerClosed(last->Err())) << last->Err();
    } else {
        EXPECT_EQ(last->Err(), Serial() ? "quivelta: connect COM1: Port unavailable\n"
                                        : "quivelta: connect USB: No ultrasonic cleaner found\n");
    }
}

// Two cleaners: a second program on the same link gets the other one; on USB the cleaner a
// program holds is passed over and listed as in use, and USB:<ESN> picks a cleaner by its ESN.
TEST_P(ProcessTest, TwoCleanersServeTwoPrograms) {
    StartSim({"--cleaners", "2", "--esn", "QV30088"});
    Quivelta first(dir, {"--port", Port(), "live"}, "first-");
    ASSERT_TRUE(WaitFor([&] { return first.Out().find("40150") != std::string::npos; }));
    ASSERT_EQ(Run({"--port", Serial() ? "COM2" : "USB", "info", "--json"}), 0) << last->Err();
    EXPECT_NE(last->Out().find("\"esn\": \"QV30088\""), std::string::npos) << last->Out();
    if (!Serial()) {
        const std::string dev = sim.Environment().at("QUIVELTA_DEV_ROOT");
        ASSERT_EQ(Run({"ports"}), 0) << last->Err();
        EXPECT_EQ(last->Out().substr(0, last->Out().find("COM1")),
                  dev + "/hidraw1  in use\n" + dev + "/hidraw2  ESN QV30088, model 3\n");
        EXPECT_EQ(Run({"--port", std::string("USB:") + kEsn, "info"}), 1);
        EXPECT_EQ(last->Err(), "quivelta: " + dev + "/hidraw1 is in use by another program\n");
    }
    first.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    if (!Serial()) {
        for (const std::string esn : {kEsn, "QV30088"}) {
            ASSERT_EQ(Run({"--port", "USB:" + esn, "info", "--json"}), 0) << last->Err();
            EXPECT_NE(last->Out().find("\"esn\": \"" + esn + "\""), std::string::npos)
                << last->Out();
        }
    }
}

std::string LinkTestName(const ::testing::TestParamInfo<Link>& param) {
    return param.param == Link::kSerial ? "Serial" : param.param == Link::kUsb ? "Usb" : "Remote";
}

// What a log save leaves at its target on a Linux file system.
TEST_P(ProcessTest, LogSaveTargets) {
    StartSim({"--records", "2"});
    const std::string log = dir / "cycles.txt";
    const struct {
        std::string name;
        std::string target;  // the name given
        std::function<void()> setUp;
        std::function<void()> check;
    } cases[] = {
        {"mode and group kept", log,
         [&] {
             Write(log, "earlier");
             ASSERT_EQ(chmod(log.c_str(), 0640), 0);
             ASSERT_EQ(chown(log.c_str(), static_cast<uid_t>(-1), 65534), 0);  // nogroup
         },
         [&] {
             struct stat info {};
             ASSERT_EQ(stat(log.c_str(), &info), 0);
             EXPECT_EQ(info.st_mode & 07777, 0640u);
             EXPECT_EQ(info.st_gid, 65534u);
         }},
        {"link kept, its file replaced", dir / "link.txt",
         [&] {
             Write(log, "earlier");
             ASSERT_EQ(symlink("cycles.txt", (dir / "link.txt").c_str()), 0);
         },
         [&] {
             struct stat info {};
             ASSERT_EQ(lstat((dir / "link.txt").c_str(), &info), 0);
             EXPECT_TRUE(S_ISLNK(info.st_mode));
             EXPECT_EQ(Contents(log).rfind("Serial number ", 0), 0u);
         }},
        {"name not UTF-8", dir / "caf\xE9.txt", [] {},
         [&] { EXPECT_EQ(Contents(dir / "caf\xE9.txt").rfind("Serial number ", 0), 0u); }},
        {"long name", dir / (std::string(250, 'n') + ".txt"), [] {},
         [&] {
             EXPECT_EQ(Contents(dir / (std::string(250, 'n') + ".txt")).rfind("Serial number ", 0),
                       0u);
         }},
    };
    for (const auto& c : cases) {
        for (const char* name : {"cycles.txt", "link.txt"}) unlink((dir / name).c_str());
        c.setUp();
        ASSERT_EQ(Run({"log", "save", c.target, "--force"}), 0) << c.name << last->Err();
        c.check();
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            EXPECT_NE(entry.path().extension(), ".part") << c.name << ": " << entry.path();
        }
    }
}

// A settings file is read only when it is a regular file of at most 64 KiB.
TEST_P(ProcessTest, SettingsFileMustBeASmallRegularFile) {
    StartSim();
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = dir / "sparse.json";
    Write(sparse, "");
    ASSERT_EQ(truncate(sparse.c_str(), 2'000'000'000), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {{"/dev/zero", "not a regular file"},
                 {fifo, "not a regular file"},
                 {dir.Path(), "not a regular file"},
                 {sparse, "larger than 64 KiB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run({"settings", "import", c.path, "--yes"}), 3) << c.path;
        EXPECT_EQ(last->Err(), "quivelta: cannot read " + c.path + ": " + c.reason + "\n");
    }
    EXPECT_TRUE(TraceWrites().empty());
}

// Replies late or sent twice over the real devices: info, settings export and settings import
// print, save and write the cleaner's values or fail with 1, never a wrong value with 0. Late
// here is past the read's wait (347 ms for a serial text reply, 500 ms on USB) and within the
// quiet time that follows it; the doubled replies come right behind the first.
TEST_P(ProcessTest, LateAndDoubledRepliesGiveTheCleanersValuesOrFail) {
    const std::string late = Serial() ? "late:450" : "late:650";
    const std::vector<std::string> faults = {"--fault", late + "@0x20", "--fault", late + "@0x24*2",
                                             "--fault", late + "@0x03", "--fault", "double@0x07",
                                             "--fault", "double@0x01",  "--fault", "double@0x05"};
    const auto withFaults = [&](std::vector<std::string> options) {
        options.insert(options.end(), faults.begin(), faults.end());
        return options;
    };
    StartSim(withFaults({"--records", "4"}));
    int status = Run({"info"});
    EXPECT_TRUE(status == 0 || status == 1) << last->Err();
    if (status == 0) {
        EXPECT_EQ(last->Out(), std::string("interface version  2.3\n"
                                           "firmware           QV 2.13 Dec 2025\n"
                                           "esn                ") +
                                   kEsn + "\nmodel              3\nrecords            4\n");
    }
    EXPECT_EQ(status, 0) << "each fault costs a retry, not the command: " << last->Err();

    sim.Stop();
    StopServer();
    StartSim(withFaults({}));
    const std::string file = dir / "settings.json";
    status = Run({"settings", "export", file});
    EXPECT_EQ(status, 0) << last->Err();
    const std::string exported = Contents(file);
    const std::string expected = std::string("{\n  \"format\": \"quivelta-settings-1\",\n") +
                                 "  \"esn\": \"" + kEsn +
                                 "\",\n  \"model\": 3,\n  \"empty_freq\": 48000,\n"
                                 "  \"upper_freq\": 53000,\n  \"power_cal\": 100,\n"
                                 "  \"temp_cal\": 100,\n  \"hs_limit\": 85,\n"
                                 "  \"run_time\": 121,\n  \"first_date\": 260101,\n"
                                 "  \"firmware\": \"QV 2.13 Dec 2025\",\n"
                                 "  \"interface_version\": \"2.3\"\n}\n";
    if (status == 0) {
        EXPECT_EQ(exported, expected);
    }

    sim.Stop();
    StopServer();
    StartSim(withFaults({}));
    std::string changed = expected;
    changed.replace(changed.find("\"hs_limit\": 85"), 14, "\"hs_limit\": 90");
    Write(file, changed);
    status = Run({"settings", "import", file, "--yes"});
    EXPECT_TRUE(status == 0 || status == 1) << last->Err();
    EXPECT_EQ(status, 0) << last->Err();
    if (status == 0) {
        EXPECT_EQ(last->Out(), "hs_limit: 85 -> 90\nwritten, saved to flash and read back\n");
        // What the cleaner holds now, read once more without faults.
        const std::string check = dir / "check.json";
        ASSERT_EQ(Run({"settings", "export", check}), 0) << last->Err();
        EXPECT_EQ(Contents(check), changed);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ProcessTest,
                         ::testing::Values(Link::kSerial, Link::kUsb, Link::kRemote), LinkTestName);

// A serial device server of the test's own that speaks just enough RFC 2217 and answers every
// setting as asked but the baud rate, which it sets to 9600.
class BaudRefusingServer {
  public:
    BaudRefusingServer() : m_listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 4);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = std::to_string(ntohs(address.sin_port));
        m_thread = std::thread([this] { Serve(); });
    }
    ~BaudRefusingServer() {
        m_stop = true;
        m_thread.join();
        close(m_listener);
    }
    std::string port;

  private:
    void Serve() {
        while (!m_stop) {
            pollfd ready{m_listener, POLLIN, 0};
            if (poll(&ready, 1, 50) != 1) continue;
            const int client = accept(m_listener, nullptr, nullptr);
            if (client >= 0) Answer(client);
        }
    }
    // Telnet: IAC WILL COM-PORT-OPTION gets IAC DO; IAC SB 44 <command> <value> IAC SE gets the
    // same back with the command's number plus 100.
    void Answer(int client) {
        std::vector<std::uint8_t> in;
        std::uint8_t chunk[512];
        for (;;) {
            const ssize_t got = recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            in.insert(in.end(), chunk, chunk + got);
            for (std::size_t i = 0; i + 2 < in.size(); ++i) {
                if (in[i] != 255) continue;
                std::vector<std::uint8_t> out;
                if (in[i + 1] == 251 && in[i + 2] == 44) out = {255, 253, 44};
                if (in[i + 1] == 250 && in[i + 2] == 44) {
                    std::size_t end = i + 3;
                    while (end + 1 < in.size() && !(in[end] == 255 && in[end + 1] == 240)) ++end;
                    if (end + 1 >= in.size()) break;
                    std::vector<std::uint8_t> value(in.begin() + i + 4, in.begin() + end);
                    if (in[i + 3] == 1) value = {0, 0, 0x25, 0x80};
                    out = {255, 250, 44, static_cast<std::uint8_t>(in[i + 3] + 100)};
                    out.insert(out.end(), value.begin(), value.end());
                    out.insert(out.end(), {255, 240});
                }
                if (!out.empty()) send(client, out.data(), out.size(), MSG_NOSIGNAL);
            }
            in.clear();
        }
        close(client);
    }

    int m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class RemoteTest : public ProcessTest {};

TEST_P(RemoteTest, ServerThatRefusesTheBaudRateLeavesThePortNotConfigured) {
    BaudRefusingServer refusing;
    setenv("QUIVELTA_COM1", ("rfc2217://127.0.0.1:" + refusing.port).c_str(), 1);
    EXPECT_EQ(Run({"info"}), 1);
    EXPECT_EQ(last->Err(), "quivelta: connect COM1: Port not configured\n");
}

TEST_P(RemoteTest, ServerClosingMidDownloadKeepsTheEarlierFile) {
    StartSim({"--records", "40"});
    const std::string file = dir / "cycles.txt";
    Write(file, "earlier log");
    Quivelta run(dir, {"--port", Port(), "log", "save", file, "--force"});
    ASSERT_TRUE(WaitFor([&] { return AtRecord3(Trace()); })) << Trace();
    StopServer();
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_EQ(Contents(file), "earlier log");
}

INSTANTIATE_TEST_SUITE_P(Remote, RemoteTest, ::testing::Values(Link::kRemote), LinkTestName);

}  // namespace
