// Faults end to end: the window with the real Linux backends against quivelta-sim, one fault per
// case, on each link where it applies. After every fault the window must have found the cleaner
// again by itself (the simulator's trace shows each start-up sequence), read it out, enabled its
// controls, and a log file that was there before must be whole unless a complete log replaced
// it. Real time runs here: the tests wait for what the window shows, with generous bounds, and
// measure no durations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LinkedWindowTest.h"
#include "window/ControlIds.h"

namespace {

constexpr int kWaitMs = 30000;
constexpr const char* kOldLog = "Serial number QV20077\r\n\r\nan earlier log\r\n";
constexpr const char* kCompleteLog =
    "Serial number QV20077\r\n\r\nCycle 1 done\r\nCycle 2 done\r\n";
constexpr const char* kOverwriteQuestion =
    "This file already exists, are you sure you want to overwrite?";
constexpr const char* kIncompleteText =
    "Sorry, transmission was corrupted and log was not completely retrieved. Please try again";
constexpr const char* kWriteFailedText = "Failed to write the log file, log was not saved";

enum class Links { kBoth, kSerialOnly };

// What the test does once the window has read the cleaner out.
enum class Action {
    kNone,           // the fault hits the start-up sequence or the poll cycle by itself
    kWriteBack,      // "Save all settings to flash" with a changed HS limit
    kSaveLog,        // Save log over an earlier log file
    kSaveLogNoRoom,  // the same with the file size limit reached on the way
    kHoldPort,       // another program holds the serial port before the window connects
};

// How a Save log must end.
enum class Saved { kNotAsked, kComplete, kEarlierKept };

struct FaultCase {
    const char* name;
    std::vector<std::string> fault;  // simulator options that make the fault
    Links links;
    Action action;
    // Start-up sequences in the cleaner's trace, on the serial link and on USB: 2 or more after
    // a reconnect.
    std::array<int, 2> startups;
    Saved saved;
    const char* message;  // the one message box the case must show, besides the overwrite question
};

// Chunk requests are code 0x0A, display reads 0x28, the firmware read 0x20 (start-up step 2),
// the HS limit put 0x02; with no code a fault takes the next commands, which right after
// connecting are those of the start-up sequence. Eleven failed replies in a row make the window
// reconnect. A frame the cleaner lost or vanished with is not in its trace, hence the firmware
// read as the point of loss at start-up: the trace then shows both start-ups.
// Over USB the HID backend hands every input report over at its full length, as the Windows HID
// driver does, and the reply's first byte is the report ID: a short or miscounted report is taken
// as valid there, so those faults need no reconnect on USB. A pseudo-terminal and a hidraw node
// take every write whole, so a partial write reaches the window as a frame the cleaner lost.
// Late or noisy chunks are left out of the downloads: the protocol carries no check that could
// tell them from good ones.
// clang-format off
const std::vector<FaultCase> kCases = {
    // name                          fault options                               links               action                  start-ups serial, usb  Save log ends   message
    {"NoReplyAtStartUp",             {"--fault", "no-reply*11"},                 Links::kBoth,       Action::kNone,          {2, 2}, Saved::kNotAsked,   nullptr},
    {"ShortReplyAtStartUp",          {"--fault", "short-reply*11"},              Links::kBoth,       Action::kNone,          {2, 1}, Saved::kNotAsked,   nullptr},
    {"InconsistentReplyAtStartUp",   {"--fault", "inconsistent-reply*11"},       Links::kBoth,       Action::kNone,          {2, 1}, Saved::kNotAsked,   nullptr},
    {"PartialWriteAtStartUp",        {"--fault", "partial-write@0x20"},          Links::kBoth,       Action::kNone,          {1, 1}, Saved::kNotAsked,   nullptr},
    {"GoneAtStartUp",                {"--fault", "disappear@0x20"},              Links::kBoth,       Action::kNone,          {2, 2}, Saved::kNotAsked,   nullptr},
    {"GarbageInPollCycle",           {"--fault", "garbage@0x28*4"},              Links::kBoth,       Action::kNone,          {1, 1}, Saved::kNotAsked,   nullptr},
    {"LateRepliesInPollCycle",       {"--fault", "delayed-reply@0x28*2"},        Links::kBoth,       Action::kNone,          {1, 1}, Saved::kNotAsked,   nullptr},
    {"GoneDuringExchange",           {"--fault", "disappear@0x28"},              Links::kBoth,       Action::kNone,          {2, 2}, Saved::kNotAsked,   nullptr},
    {"GoneDuringWriteBack",          {"--fault", "disappear@0x02"},              Links::kBoth,       Action::kWriteBack,     {3, 3}, Saved::kNotAsked,   nullptr},
    {"NoReplyToChunks",              {"--fault", "no-reply@0x0A*3"},             Links::kBoth,       Action::kSaveLog,       {1, 1}, Saved::kComplete,   nullptr},
    {"ShortChunks",                  {"--fault", "short-reply@0x0A*3"},          Links::kBoth,       Action::kSaveLog,       {1, 1}, Saved::kComplete,   nullptr},
    {"InconsistentChunks",           {"--fault", "inconsistent-reply@0x0A*3"},   Links::kBoth,       Action::kSaveLog,       {1, 1}, Saved::kComplete,   nullptr},
    {"PartialWriteDuringDownload",   {"--fault", "partial-write@0x0A*3"},        Links::kBoth,       Action::kSaveLog,       {1, 1}, Saved::kComplete,   nullptr},
    {"GoneDuringDownload",           {"--fault", "disappear@0x0A"},              Links::kBoth,       Action::kSaveLog,       {2, 2}, Saved::kEarlierKept, kIncompleteText},
    {"FileSizeLimitWhileSaving",     {},                                         Links::kSerialOnly, Action::kSaveLogNoRoom, {1, 1}, Saved::kEarlierKept, kWriteFailedText},
    {"PortHeldByAnotherProgram",     {},                                         Links::kSerialOnly, Action::kHoldPort,      {1, 1}, Saved::kNotAsked,   nullptr},
};
// clang-format on

struct Param {
    const FaultCase* fault;
    Link link;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Param& param, std::ostream* out) {
    *out << param.fault->name << (param.link == Link::kSerial ? " on serial" : " on USB");
}

std::vector<Param> Params() {
    std::vector<Param> params;
    for (const FaultCase& c : kCases) {
        params.push_back({&c, Link::kSerial});
        if (c.links == Links::kBoth) params.push_back({&c, Link::kUsb});
    }
    return params;
}

// Lines of the simulator's trace that start with `head`.
int CountLines(const std::string& trace, const std::string& head) {
    int count = 0;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(head, 0) == 0) ++count;
    }
    return count;
}

// The file size limit of this process lowered for a while, with SIGXFSZ ignored so that a
// write past it fails with EFBIG instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return m_set; }

  private:
    rlimit m_previous{};
    sighandler_t m_previousHandler = SIG_DFL;
    bool m_set = false;
};

// The serial port opened and locked the way another program would hold it.
class HeldPort {
  public:
    explicit HeldPort(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && ::ioctl(m_fd, TIOCEXCL) == 0;
    }
    ~HeldPort() { Release(); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    bool Held() const { return m_held; }
    void Release() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd;
    bool m_held = false;
};

class FaultTableTest : public LinkedWindowTest, public ::testing::WithParamInterface<Param> {
  protected:
    FaultTableTest() : LinkedWindowTest(GetParam().link, kWaitMs) {}

    const FaultCase& Case() const { return *GetParam().fault; }

    bool StartSimulator() {
        std::vector<std::string> extra = {
            "--reattach-after",   "200",      "--records",         "0", "--record",
            "Cycle 1 done\\r\\n", "--record", "Cycle 2 done\\r\\n"};
        extra.insert(extra.end(), Case().fault.begin(), Case().fault.end());
        return LinkedWindowTest::StartSimulator(extra);
    }

    // The overwrite question is answered but not kept.
    bool RecordsBox(const QString& text) const override {
        return text != QLatin1String(kOverwriteQuestion);
    }

    // Start-up sequences begin with the interface version read (code 0x01).
    int Startups() const { return CountLines(Trace(), LinkName() + " 01"); }

    // The cleaner read out after `startups` start-up sequences, its display mirrored, its
    // records counted and the controls of an open link enabled.
    void ExpectRecovered(int startups) {
        EXPECT_TRUE(WaitFor([&] {
            return Startups() >= startups && Text(ids::kEsn) == QLatin1String(kEsn) &&
                   DisplayText().startsWith("Ready") && Text(ids::kRecords) == QStringLiteral("2");
        })) << "start-ups "
            << Startups() << ", display: " << DisplayText().toStdString();
        EXPECT_TRUE(WaitFor([this] {
            for (int id :
                 {ids::kSaveAll, ids::kGetEsn, ids::kSaveLog, ids::kViewLog, ids::kClose}) {
                if (!host->Widget(id)->isEnabled()) return false;
            }
            return !host->Widget(ids::kAbort)->isEnabled();
        }));
    }
};

TEST_P(FaultTableTest, WindowRecoversAndNoLogIsLost) {
    const FaultCase& c = Case();
    ASSERT_TRUE(StartSimulator());
    if (c.action == Action::kHoldPort) {
        HeldPort held(dir / "com1");
        ASSERT_TRUE(held.Held());
        StartWindow();
        ASSERT_TRUE(WaitFor([this] { return DisplayText() == QStringLiteral("Port unavailable"); }))
            << DisplayText().toStdString();
        EXPECT_EQ(Startups(), 0);
        held.Release();
        ExpectRecovered(1);
        return;
    }
    StartWindow();
    // Faults at start-up or in the poll cycle hit without the operator's doing.
    if (c.action == Action::kNone) {
        ExpectRecovered(c.startups[Serial() ? 0 : 1]);
        EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
        return;
    }
    ASSERT_TRUE(WaitFor([this] {
        return Text(ids::kEsn) == QLatin1String(kEsn) &&
               Text(ids::kRecords) == QStringLiteral("2") &&
               host->Widget(ids::kSaveLog)->isEnabled();
    }));

    if (c.action == Action::kWriteBack) {
        qobject_cast<QLineEdit*>(host->Widget(ids::kHsLimit))->setText(QStringLiteral("90"));
        QTest::mouseClick(host->Widget(ids::kSaveAll), Qt::LeftButton);
        ExpectRecovered(c.startups[Serial() ? 0 : 1]);
        // The write-back lost its link: it is abandoned, and nothing reaches the flash.
        EXPECT_EQ(CountLines(Trace(), LinkName() + " 0b"), 0) << Trace();
        EXPECT_TRUE(WaitFor([this] { return Text(ids::kHsLimit) == QStringLiteral("85"); }));
        return;
    }

    savePath = dir / "cycles.txt";
    std::ofstream(savePath, std::ios::binary) << kOldLog;
    std::unique_ptr<FileSizeLimit> noRoom;
    if (c.action == Action::kSaveLogNoRoom) {
        noRoom = std::make_unique<FileSizeLimit>(30);  // the header and part of the first record
        ASSERT_TRUE(noRoom->Set());
    }
    QTest::mouseClick(host->Widget(ids::kSaveLog), Qt::LeftButton);  // runs the whole download
    noRoom.reset();
    if (c.message != nullptr) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].toStdString(), c.message);
    } else {
        EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    }
    EXPECT_EQ(Contents(savePath), c.saved == Saved::kComplete ? kCompleteLog : kOldLog);
    EXPECT_FALSE(std::filesystem::exists(savePath + ".part"));
    ExpectRecovered(c.startups[Serial() ? 0 : 1]);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& param) {
                             return std::string(param.param.fault->name) +
                                    (param.param.link == Link::kSerial ? "Serial" : "Usb");
                         });

}  // namespace
