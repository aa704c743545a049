// When the simulator program's replies leave, given when a command came: on USB reports cross
// only at the start of a 1 ms frame, one each way per frame; on the serial line the command's
// own bytes take their time at 115200 baud before the cleaner has the frame. The endpoints are
// handed the time, so these cases run without waiting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "TempDir.h"
#include "UniqueFd.h"
#include "program/HidEndpoint.h"
#include "program/SerialEndpoint.h"
#include "sim/Cleaner.h"

namespace {

constexpr std::uint8_t kGetDisplay = 0x28;

class SimHidTiming : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(hid.Open(dir.Path(), error)) << error;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, hid.NodePath().c_str(), hid.NodePath().size() + 1);
        program = posix::UniqueFd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        ASSERT_EQ(connect(program.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        Deliver(0);  // the endpoint takes the connection
    }

    // Hands the endpoint whatever is waiting for it, at `nowUs`.
    void Deliver(std::uint64_t nowUs) {
        std::vector<pollfd> fds;
        hid.AddPollFds(fds);
        ASSERT_EQ(poll(fds.data(), fds.size(), 1000), 1) << "nothing for the endpoint";
        for (const pollfd& fd : fds) hid.OnEvents(fd, nowUs);
    }

    // The program writes one command report at `nowUs`.
    void Command(std::uint64_t nowUs) {
        std::vector<std::uint8_t> report(cleaner.usbOutReportLength, 0);
        report[1] = kGetDisplay;
        report[2] = static_cast<std::uint8_t>(~kGetDisplay);
        ASSERT_EQ(send(program.Get(), report.data(), report.size(), 0),
                  static_cast<ssize_t>(report.size()));
        Deliver(nowUs);
    }

    // Input reports that reached the program.
    int Received() {
        int count = 0;
        std::vector<std::uint8_t> report(4096);
        while (recv(program.Get(), report.data(), report.size(), MSG_DONTWAIT) > 0) ++count;
        return count;
    }

    TempDir dir;
    sim::Cleaner cleaner;
    simprogram::HidEndpoint hid{cleaner};
    posix::UniqueFd program;
};

TEST_F(SimHidTiming, ReplyLeavesInTheFrameAfterTheOneThatCarriedTheCommand) {
    struct Case {
        std::uint64_t commandUs;
        std::uint32_t processingMs;
        std::uint64_t replyUs;
    };
    const Case cases[] = {
        {1500, 0, 3000},  // taken in the frame at 2000, answered in the next one
        {2000, 0, 3000},  // written right at a frame's start: taken in that frame
        {1500, 3, 5000},  // ready 3 ms after the frame that took it
    };
    std::uint64_t base = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandUs);
        cleaner.processingMs = c.processingMs;
        base += 100000;  // well after the previous case's frames
        Command(base + c.commandUs);
        EXPECT_EQ(hid.NextDueUs(), base + c.replyUs);
        hid.Flush(base + c.replyUs - 1);
        EXPECT_EQ(Received(), 0) << "not before its frame";
        hid.Flush(base + c.replyUs);
        EXPECT_EQ(Received(), 1);
    }
}

TEST_F(SimHidTiming, OneCommandReportCrossesPerFrame) {
    cleaner.processingMs = 0;
    Command(1500);
    Command(1600);  // the frame at 2000 is taken: this one goes in the frame at 3000
    hid.Flush(3000);
    EXPECT_EQ(Received(), 1);
    EXPECT_EQ(hid.NextDueUs(), 4000u);
    hid.Flush(4000);
    EXPECT_EQ(Received(), 1);
}

class SimSerialTiming : public ::testing::TestWithParam<bool> {};

TEST_P(SimSerialTiming, ReplyStartsOnceTheCommandsBytesHaveCrossedTheLine) {
    const bool pacing = GetParam();
    TempDir dir;
    sim::Cleaner cleaner;
    cleaner.processingMs = 2;
    simprogram::SerialEndpoint serial(cleaner, pacing);
    std::string error;
    ASSERT_TRUE(serial.Open(dir / "com1", error)) << error;
    posix::UniqueFd port(open(serial.TerminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(port.Valid());
    const std::uint8_t frame[] = {2, kGetDisplay, static_cast<std::uint8_t>(~kGetDisplay)};
    ASSERT_EQ(write(port.Get(), frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
    pollfd ready{serial.PollFd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 1000), 1);
    serial.OnReadable(10000);
    // Three bytes of 87 us each at 115200 baud (10 bits a byte), then the processing time.
    EXPECT_EQ(serial.NextDueUs(), pacing ? 10000u + 3 * 87 + 2000 : 10000u + 2000);
}

INSTANTIATE_TEST_SUITE_P(Pacing, SimSerialTiming, ::testing::Bool());

}  // namespace
