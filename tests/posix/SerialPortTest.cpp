// The serial backend on a pseudo-terminal: the test holds the other end of the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "PosixSerialPort.h"
#include "PosixSerialPorts.h"
#include "TempDir.h"
#include "UniqueFd.h"

namespace {

std::unique_ptr<posix::PosixSerialPort> OpenPort(const std::string& path) {
    std::string holder;
    return posix::PosixSerialPort::Open(path, holder);
}

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master = posix::UniqueFd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_TRUE(master.Valid());
        ASSERT_EQ(grantpt(master.Get()), 0);
        ASSERT_EQ(unlockpt(master.Get()), 0);
        path = ptsname(master.Get());
        port = OpenPort(path);
        ASSERT_NE(port, nullptr);
        platform::SerialLineSettings line;
        ASSERT_TRUE(port->GetLineSettings(line));
        line.BaudRate = 115200;
        line.ByteSize = 8;
        line.Parity = 0;
        line.StopBits = 0;
        line.fBinary = true;
        line.fParity = false;
        line.fOutxCtsFlow = false;
        line.fOutX = false;  // the terminal's default has XON/XOFF; the dialog turns it off
        line.fInX = false;
        line.fDtrControl = 1;
        line.fRtsControl = 1;
        ASSERT_TRUE(port->SetLineSettings(line));
        ASSERT_TRUE(port->SetTimeouts(kDataExpected));
    }

    // Reads that wait for data have seconds, so that a busy machine cannot fail them; reads
    // where nothing must come have a short deadline. No test measures time.
    static constexpr platform::SerialTimeouts kDataExpected{0, 0, 5000, 10, 1000};
    static constexpr platform::SerialTimeouts kNothingComes{0, 0, 50, 10, 1000};
    void ExpectNothingMore() {
        ASSERT_TRUE(port->SetTimeouts(kNothingComes));
        EXPECT_EQ(Read(1), "") << "nothing more comes";
        pollfd fd{master.Get(), POLLIN, 0};
        EXPECT_EQ(poll(&fd, 1, 50), 0) << "nothing comes back on the line";
    }

    // The test's end of the line: what the port wrote, once it is there.
    std::string ReceiveOnLine(std::size_t count) {
        std::string got;
        while (got.size() < count) {
            pollfd fd{master.Get(), POLLIN, 0};
            if (poll(&fd, 1, 5000) <= 0) break;
            char buffer[256];
            const ssize_t n = read(master.Get(), buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    void SendOnLine(const std::string& bytes) {
        ASSERT_EQ(write(master.Get(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::string Read(std::size_t length) {
        std::string buffer(length, '\0');
        buffer.resize(port->Read(reinterpret_cast<std::uint8_t*>(buffer.data()), length, 150));
        return buffer;
    }
    std::string ReadFrame(std::size_t length) {
        std::string buffer(length, '\0');
        buffer.resize(port->ReadFrame(reinterpret_cast<std::uint8_t*>(buffer.data()), length, 150));
        return buffer;
    }
    std::size_t Write(const std::string& bytes) {
        return port->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 50);
    }

    posix::UniqueFd master;
    std::string path;
    std::unique_ptr<posix::PosixSerialPort> port;
};

TEST_F(SerialPortTest, FramesTravelBothWaysUnchanged) {
    const std::string frame("\x02\x07\xF8", 3);
    EXPECT_EQ(Write(frame), 3u);
    EXPECT_EQ(ReceiveOnLine(3), frame);
    // Raw: CR, LF, zero and bytes with the top bit set pass as they are.
    const std::string reply("\x05\r\n\x00\xDF\x11", 6);
    SendOnLine(reply);
    EXPECT_EQ(Read(6), reply);
}

TEST_F(SerialPortTest, RawModePassesEveryByteValueBothWays) {
    // Among them LF, CR, ^C, XON, XOFF and DEL, which a terminal's defaults would act on.
    std::string every;
    for (int value = 0; value < 256; ++value) every.push_back(static_cast<char>(value));
    EXPECT_EQ(Write(every), every.size());
    EXPECT_EQ(ReceiveOnLine(every.size()), every);
    SendOnLine(every);
    EXPECT_EQ(Read(every.size()), every);
    ExpectNothingMore();
}

TEST_F(SerialPortTest, TerminalIsInRawMode) {
    // The line's side of a pseudo-terminal reports the settings of the port's side.
    termios tio{};
    ASSERT_EQ(tcgetattr(master.Get(), &tio), 0);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK |
                             INPCK | IGNBRK),
              0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
}

TEST_F(SerialPortTest, ReadEndsAtItsDeadlineWithWhatArrived) {
    SendOnLine(
        "\x03"
        "ab");
    // The bytes arrive long before the deadline; the read still waits for the rest of its 65.
    ASSERT_TRUE(port->SetTimeouts({0, 0, 1500, 10, 1000}));
    EXPECT_EQ(Read(65),
              "\x03"
              "ab");
    ExpectNothingMore();
}

// A serial reply frame: the count byte, then the data.
std::string Frame(unsigned count, const std::string& data) {
    return std::string(1, static_cast<char>(count)) + data;
}

TEST_F(SerialPortTest, FrameReadEndsWithItsFrameLongBeforeTheDeadline) {
    // A deadline of ten seconds: a read that waited for it would show in the time taken.
    ASSERT_TRUE(port->SetTimeouts({0, 0, 10000, 10, 10}));
    const auto start = std::chrono::steady_clock::now();
    // Sent in pieces: the count byte with part of the data, the rest a little later, then the
    // next frame, which the read must leave on the line.
    std::thread line([this] {
        SendOnLine(Frame(5, "ab"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SendOnLine("cde" + Frame(2, "xy"));
    });
    EXPECT_EQ(ReadFrame(65), Frame(5, "abcde"));
    line.join();
    EXPECT_EQ(ReadFrame(65), Frame(2, "xy")) << "the bytes after the frame were left unread";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(SerialPortTest, FrameReadThatCannotEndWithAFrame) {
    // The line holds each case's bytes before the read starts; reads expected to end on their
    // bytes get a deadline of seconds, those that must run out a short one.
    struct Case {
        std::string line;
        std::size_t asked;
        std::uint32_t deadlineMs;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"", 65, 20, ""},                                                // nothing comes
        {Frame(5, "ab"), 65, 300, Frame(5, "ab")},                       // short: what came in time
        {Frame(255, "abcdefghijk"), 10, 5000, Frame(255, "abcdefghi")},  // too long: read on to 10
        {Frame(0, "z"), 65, 5000, Frame(0, "")},  // an empty frame is one byte
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(port->PurgeInput());
        ASSERT_TRUE(port->SetTimeouts({0, 0, c.deadlineMs, 10, 10}));
        if (!c.line.empty()) SendOnLine(c.line);
        EXPECT_EQ(ReadFrame(c.asked), c.read) << c.asked;
    }
}

TEST_F(SerialPortTest, PurgeDropsUnreadInput) {
    SendOnLine("xstale");
    ASSERT_EQ(Read(1), "x") << "the line's bytes are in";
    EXPECT_TRUE(port->PurgeInput());
    ExpectNothingMore();
}

TEST_F(SerialPortTest, OpenIsExclusiveAndTheNextOpenWorksAfterClose) {
    EXPECT_EQ(OpenPort(path), nullptr) << "held by the fixture's port";
    port.reset();
    port = OpenPort(path);
    EXPECT_NE(port, nullptr);
}

TEST_F(SerialPortTest, AHungUpLineFailsEveryTransfer) {
    master.Reset();
    ASSERT_TRUE(port->SetTimeouts(kNothingComes));
    EXPECT_LT(Write("\x02\x1f\xe0"), 3u);
    EXPECT_EQ(Read(65), "");
    EXPECT_FALSE(port->PurgeInput());
    platform::SerialLineSettings line;
    EXPECT_FALSE(port->GetLineSettings(line));
}

TEST_F(SerialPortTest, LineSettingsAreThoseSet) {
    platform::SerialLineSettings line;
    ASSERT_TRUE(port->GetLineSettings(line));
    EXPECT_EQ(line.BaudRate, 115200u);
    EXPECT_EQ(line.ByteSize, 8);
    EXPECT_EQ(line.Parity, 0);
    EXPECT_EQ(line.StopBits, 0);
    EXPECT_FALSE(line.fOutxCtsFlow);
    EXPECT_FALSE(line.fOutX);
    EXPECT_FALSE(line.fInX);
    EXPECT_EQ(line.fDtrControl, 1) << "a pseudo-terminal has no modem lines: kept as set";

    for (auto change : {+[](platform::SerialLineSettings& s) { s.BaudRate = 12345; },
                        +[](platform::SerialLineSettings& s) { s.ByteSize = 9; },
                        +[](platform::SerialLineSettings& s) { s.StopBits = 1; }}) {
        platform::SerialLineSettings unsupported = line;
        change(unsupported);
        EXPECT_FALSE(port->SetLineSettings(unsupported));
    }
    platform::SerialTimeouts timeouts;
    ASSERT_TRUE(port->GetTimeouts(timeouts));
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 5000u);
}

TEST(SerialPorts, ComPortFromTheEnvironmentAndDevicesThatAreNoPort) {
    TempDir dir;
    const std::string file = dir / "plain-file";
    ASSERT_EQ(close(open(file.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    setenv("QUIVELTA_COM9", file.c_str(), 1);
    posix::PosixSerialPorts ports;
    std::unique_ptr<platform::ISerialPort> port = ports.Open(L"\\\\.\\COM9");
    ASSERT_NE(port, nullptr) << "opens the path the environment names";
    platform::SerialLineSettings line;
    EXPECT_FALSE(port->GetLineSettings(line)) << "a file is no terminal: not configurable";
    setenv("QUIVELTA_COM9", (dir / "missing").c_str(), 1);
    EXPECT_EQ(ports.Open(L"\\\\.\\COM9"), nullptr);
    unsetenv("QUIVELTA_COM9");
}

}  // namespace
