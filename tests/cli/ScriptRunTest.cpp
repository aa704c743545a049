// quivelta run as scripts run it, against quivelta-sim over the pseudo-terminal: under GNU
// `timeout`, which signals the program and then its whole process group; with files appearing
// at its output names; with output names that cannot be written. Real time runs here; waits
// for what must come are generous and no durations are measured.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "ProcessFiles.h"
#include "SimProcess.h"
#include "TempDir.h"

namespace {

using processtest::Contents;
using processtest::WaitFor;
using processtest::Write;

// The names in `dir`, sorted, without the test's own files.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        if (name != "state" && name != "com1" && name != "trace.txt" && name != "out.txt" &&
            name != "err.txt") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One program run in `dir` (its working directory), standard input from /dev/null, standard
// output and error to out.txt and err.txt there.
class Process {
  public:
    Process(const std::string& dir, const std::vector<std::string>& argv) : m_dir(dir) {
        m_pid = fork();
        if (m_pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Process() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    void Signal(int signal) const { kill(m_pid, signal); }
    // The exit status, 128 and the signal's number for a program a signal ended; -1 when it
    // did not end in time.
    int Wait() {
        int status = 0;
        if (!WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; })) return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Out() const { return Contents(m_dir + "/out.txt"); }
    std::string Err() const { return Contents(m_dir + "/err.txt"); }

  private:
    std::string m_dir;
    pid_t m_pid = -1;
};

class ScriptRunTest : public ::testing::Test {
  protected:
    void TearDown() override {
        sim.Stop();
        for (const char* name : {"QUIVELTA_COM1", "QUIVELTA_SYSFS_ROOT", "QUIVELTA_DEV_ROOT"}) {
            unsetenv(name);
        }
    }
    // The cleaner on "COM1" without the wire's pacing; 300 records take a download some
    // seconds.
    void StartSim(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments = {
            "--state-dir",     dir / "state", "--serial-link", dir / "com1", "--trace",
            dir / "trace.txt", "--no-usb",    "--no-pacing",   "--records",  "300"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(arguments));
        for (const auto& [name, value] : sim.Environment()) setenv(name.c_str(), value.c_str(), 1);
    }
    // quivelta on COM1 with these arguments, as a process of its own.
    std::unique_ptr<Process> Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {QUIVELTA_PROGRAM, "--port", "COM1"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::make_unique<Process>(dir.Path(), argv);
    }
    // The same under `timeout`, as a script writes it: timeout's options, then quivelta's.
    std::unique_ptr<Process> StartUnderTimeout(const std::vector<std::string>& timeoutArguments,
                                               const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"timeout"};
        argv.insert(argv.end(), timeoutArguments.begin(), timeoutArguments.end());
        argv.insert(argv.end(), {QUIVELTA_PROGRAM, "--port", "COM1"});
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::make_unique<Process>(dir.Path(), argv);
    }
    std::string Trace() const { return Contents(dir / "trace.txt"); }
    // The download is under way once the cleaner was asked for a chunk of record 3.
    bool AtRecord3() const { return Trace().find(" 0a 03 00 00 00") != std::string::npos; }
    void RemoveOutputs() {
        for (const std::string& name : Names(dir.Path())) {
            std::filesystem::remove_all(dir / name);
        }
    }

    TempDir dir;
    SimProcess sim;
};

// `timeout -s INT` ends live as Ctrl-C does: after a whole row, with the chart and the record
// written. Run a few times: the two signals come at moments that differ from run to run.
TEST_F(ScriptRunTest, TimeoutEndsLiveWithTheChartAndTheRecord) {
    StartSim();
    for (int run = 0; run < 3; ++run) {
        RemoveOutputs();
        auto live = StartUnderTimeout({"-s", "INT", "3"},
                                      {"--record", "r.txt", "live", "--csv", "--svg", "x.svg"});
        EXPECT_EQ(live->Wait(), 124) << live->Err();
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"r.txt", "x.svg"})) << run;
        EXPECT_NE(Contents(dir / "x.svg").find("</svg>"), std::string::npos) << run;
        EXPECT_NE(Contents(dir / "r.txt").find("quivelta "), std::string::npos) << run;
        const std::string out = live->Out();
        EXPECT_TRUE(out.empty() || out.back() == '\n') << run;
    }
}

// `timeout` (SIGTERM) ends a log save as an interruption: what was received is kept aside
// under .incomplete with a message, and no staging file is left.
TEST_F(ScriptRunTest, TimeoutEndsLogSaveWithTheIncompleteLogKeptAside) {
    StartSim();
    for (int run = 0; run < 3; ++run) {
        RemoveOutputs();
        auto save = StartUnderTimeout({"6"}, {"log", "save", "log.txt"});
        EXPECT_EQ(save->Wait(), 124) << save->Err();
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"log.txt.incomplete"})
            << run << ": " << save->Err();
        EXPECT_NE(save->Err().find("interrupted after"), std::string::npos) << save->Err();
        EXPECT_EQ(Contents(dir / "log.txt.incomplete").rfind("Serial number ", 0), 0u);
    }
}

// The same signal again within a moment is the same request: the download ends as after one.
TEST_F(ScriptRunTest, TheSameSignalTwiceIsOneRequest) {
    StartSim();
    for (int signal : {SIGTERM, SIGINT}) {
        RemoveOutputs();
        const std::size_t before = Trace().size();
        auto save = Start({"log", "save", "log.txt"});
        ASSERT_TRUE(
            WaitFor([&] { return Trace().find(" 0a 03 00 00 00", before) != std::string::npos; }));
        save->Signal(signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        save->Signal(signal);
        EXPECT_EQ(save->Wait(), 128 + signal) << save->Err();
        EXPECT_NE(save->Err().find("interrupted after"), std::string::npos) << save->Err();
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"log.txt.incomplete"});
    }
}

// A second, other signal ends the program at once, but first removes its staging files: no
// half-made file is left, at the names asked for or beside them.
TEST_F(ScriptRunTest, ASignalThatEndsTheProgramLeavesNoStagingFile) {
    StartSim();
    auto save = Start({"--record", "r.txt", "log", "save", "log.txt"});
    ASSERT_TRUE(WaitFor([&] { return AtRecord3(); }));
    save->Signal(SIGINT);
    save->Signal(SIGTERM);
    EXPECT_EQ(save->Wait(), 128 + SIGTERM) << save->Err();
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{});
}

// A file or a symbolic link that appears at an output's name during the run is kept, and the
// message says the file exists.
TEST_F(ScriptRunTest, AFileThatAppearsDuringTheRunIsKept) {
    StartSim();
    Write(dir / "precious.txt", "precious");
    auto live = Start({"--record", "r.txt", "live", "--csv", "--svg", "x.svg"});
    ASSERT_TRUE(WaitFor([&] { return live->Out().find("40150") != std::string::npos; }));
    ASSERT_EQ(symlink("precious.txt", (dir / "x.svg").c_str()), 0);
    Write(dir / "r.txt", "mine");
    live->Signal(SIGINT);
    EXPECT_EQ(live->Wait(), 3);
    EXPECT_EQ(live->Err(),
              "quivelta: --svg x.svg: the file exists (it appeared during the run); it is not "
              "replaced\n"
              "quivelta: --record r.txt: the file exists (it appeared during the run); it is not "
              "replaced\n");
    EXPECT_EQ(Contents(dir / "precious.txt"), "precious");
    EXPECT_EQ(Contents(dir / "r.txt"), "mine");
    struct stat info {};
    ASSERT_EQ(lstat((dir / "x.svg").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"precious.txt", "r.txt", "x.svg"}));
}

// An output that cannot be written is found before the link is opened: nothing reaches the
// cleaner.
TEST_F(ScriptRunTest, AnOutputThatCannotBeWrittenStopsTheRunBeforeTheCleaner) {
    StartSim();
    const std::string missing = dir / "missing-dir";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--record", missing + "/r.txt", "settings", "set", "model=7", "--yes"},
         "quivelta: --record " + missing +
             "/r.txt: cannot be written (no such folder, or no right to write in it); nothing "
             "was done\n"},
        {{"live", "--count", "3", "--svg", missing + "/c.svg"},
         "quivelta: --svg " + missing +
             "/c.svg: cannot be written (no such folder, or no right to write in it); nothing "
             "was done\n"},
        {{"log", "save", missing + "/log.txt"},
         "quivelta: cannot write " + missing + "/log.txt; nothing was downloaded\n"},
    };
    for (const auto& c : cases) {
        auto run = Start(c.arguments);
        EXPECT_EQ(run->Wait(), 3);
        EXPECT_EQ(run->Err(), c.message);
    }
    EXPECT_EQ(Trace(), "");
}

// The cleaner gone during live --svg: the link is lost, and the chart of the rows read is
// written all the same.
TEST_F(ScriptRunTest, TheChartIsSavedWhenTheLinkDrops) {
    StartSim();
    auto live = Start({"live", "--csv", "--svg", "x.svg"});
    ASSERT_TRUE(WaitFor([&] {
        const std::string out = live->Out();
        return std::count(out.begin(), out.end(), '\n') >= 4;  // the header and three rows
    }));
    sim.Kill();
    EXPECT_EQ(live->Wait(), 1);
    EXPECT_EQ(live->Err(),
              "quivelta: read live values: link lost (a command may not have been written)\n");
    EXPECT_NE(Contents(dir / "x.svg").find("</svg>"), std::string::npos);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"x.svg"});
}

// The simulator holds an ESN given in UTF-8 in the cleaner's character set, and quivelta shows
// it back as it was given.
TEST_F(ScriptRunTest, TheSimulatorsEsnIsTheCleanersCharacters) {
    StartSim({"--esn",
              "QV\xC3\xA9"
              "0042"});
    auto info = Start({"info", "--json"});
    EXPECT_EQ(info->Wait(), 0) << info->Err();
    EXPECT_NE(info->Out().find("\"esn\": \"QV\xC3\xA9"
                               "0042\""),
              std::string::npos)
        << info->Out();
}

}  // namespace
