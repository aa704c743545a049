// The simulated devices keep the timing of the real links in virtual time: serial bytes at
// 115200 baud ended by the port's total time-out, HID reports within the wait given, and a
// discard that drops only what has arrived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "SimDevices.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

class SimSerial : public ::testing::Test {
  protected:
    testhost::VirtualClock clock;
    sim::Cleaner cleaner;
    testhost::SimSerialPorts ports{clock, cleaner};
    std::unique_ptr<platform::ISerialPort> port = ports.Open(L"\\\\.\\COM1");
    void SetUp() override {
        ASSERT_TRUE(port);
        ASSERT_TRUE(port->SetTimeouts({0, 3, 152, 10, 10}));
    }
    void Send(const Bytes& frame) {
        ASSERT_EQ(port->Write(frame.data(), frame.size(), 50), frame.size());
    }
};

TEST_F(SimSerial, ReadEndsWhenItsBytesAreInOrAtTheTotalDeadline) {
    cleaner.displayLength = 64;
    struct Case {
        Bytes command;
        std::size_t asked;
        std::size_t got;
        std::uint64_t tookMs;
    };
    // Three bytes out (261 us), 2 ms for the cleaner, then 87 us a byte back.
    const std::vector<Case> cases = {
        {{2, 0x03, 0xFC}, 3, 3, 3},     // 2.52 ms, rounded up
        {{2, 0x28, 0xD7}, 65, 65, 8},   // 65 bytes take 5.7 ms more
        {{2, 0x03, 0xFC}, 65, 3, 347},  // fewer than asked: the whole deadline
        {{2, 0x06, 0xF9}, 10, 0, 182},  // no answer: 3 * 10 + 152
    };
    for (const Case& c : cases) {
        Send(c.command);
        const std::uint64_t start = clock.Now();
        Bytes buffer(c.asked);
        EXPECT_EQ(port->Read(buffer.data(), c.asked, 150), c.got);
        EXPECT_EQ(clock.Now() - start, c.tookMs) << c.asked;
    }
}

TEST_F(SimSerial, FrameReadEndsWithItsFrame) {
    cleaner.displayLength = 64;
    struct Case {
        Bytes command;
        std::size_t asked;
        std::size_t got;
        std::uint64_t tookMs;
    };
    const std::vector<Case> cases = {
        {{2, 0x03, 0xFC}, 65, 3, 3},    // a three-byte frame ends the read, not the deadline
        {{2, 0x28, 0xD7}, 65, 65, 8},   // a frame that fills the read
        {{2, 0x28, 0xD7}, 10, 10, 4},   // a frame of 65 cannot fit 10: read on to 10 bytes
        {{2, 0x06, 0xF9}, 10, 0, 182},  // no answer: the deadline of 10 bytes
    };
    for (const Case& c : cases) {
        clock.Advance(20);  // what the last case left is all in and goes with the discard
        ASSERT_TRUE(port->PurgeInput());
        Send(c.command);
        const std::uint64_t start = clock.Now();
        Bytes buffer(c.asked);
        EXPECT_EQ(port->ReadFrame(buffer.data(), c.asked, 150), c.got) << c.asked;
        EXPECT_EQ(clock.Now() - start, c.tookMs) << c.asked;
    }
}

TEST_F(SimSerial, FrameReadLeavesTheNextFrameUnread) {
    Send({2, 0x03, 0xFC});
    Send({2, 0x24, 0xDB});
    Bytes buffer(65);
    ASSERT_EQ(port->ReadFrame(buffer.data(), 65, 150), 3u);
    EXPECT_EQ(buffer[1], 85) << "the HS limit";
    ASSERT_EQ(port->ReadFrame(buffer.data(), 65, 150), 2u);
    EXPECT_EQ(buffer[1], cleaner.settings.model);
}

TEST_F(SimSerial, DiscardDropsOnlyWhatHasArrived) {
    Send({2, 0x03, 0xFC});
    EXPECT_TRUE(port->PurgeInput());
    Bytes buffer(3);
    EXPECT_EQ(port->Read(buffer.data(), 3, 150), 3u);

    Send({2, 0x03, 0xFC});
    clock.Advance(5);
    EXPECT_TRUE(port->PurgeInput());
    EXPECT_EQ(port->Read(buffer.data(), 3, 150), 0u);
}

TEST_F(SimSerial, PortsWithoutTheCleanerTakeBytesAndStaySilent) {
    auto other = ports.Open(L"\\\\.\\COM2");
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->SetTimeouts({0, 3, 152, 10, 10}));
    const Bytes frame{2, 0x03, 0xFC};
    EXPECT_EQ(other->Write(frame.data(), 3, 50), 3u);
    Bytes buffer(3);
    EXPECT_EQ(other->Read(buffer.data(), 3, 150), 0u);
    EXPECT_TRUE(cleaner.received.empty());
    EXPECT_FALSE(ports.Open(L"\\\\.\\COM9"));
    EXPECT_FALSE(ports.Open(L"COM1"));
}

class SimHid : public ::testing::Test {
  protected:
    testhost::VirtualClock clock;
    sim::Cleaner cleaner;
    testhost::SimHidBus bus{clock, cleaner};
    std::unique_ptr<platform::IHidDevice> device =
        bus.Open(testhost::SimHidBus::CleanerPath(), true);
    Bytes Command(std::uint8_t code) {
        Bytes report(cleaner.usbOutReportLength, 0);
        report[1] = code;
        report[2] = static_cast<std::uint8_t>(0xFF - code);
        return report;
    }
};

TEST_F(SimHid, OneReportPerReadWithinTheWait) {
    ASSERT_TRUE(device);
    Bytes report(65);
    // A report the wrong length is refused whole.
    EXPECT_EQ(device->Write(report.data(), 64, 500), 0u);
    for (std::uint8_t code : {0x03, 0x24}) {
        const Bytes command = Command(code);
        ASSERT_EQ(device->Write(command.data(), command.size(), 500), 65u);
    }
    std::uint64_t start = clock.Now();
    EXPECT_EQ(device->Read(report.data(), 65, 500), 65u);
    EXPECT_EQ(report[1], 85);
    EXPECT_EQ(clock.Now() - start, cleaner.processingMs);
    EXPECT_EQ(device->Read(report.data(), 65, 500), 65u);
    EXPECT_EQ(report[1], cleaner.settings.model);
    start = clock.Now();
    EXPECT_EQ(device->Read(report.data(), 65, 500), 0u);
    EXPECT_EQ(clock.Now() - start, 500u);
}

TEST_F(SimHid, TalkativeCleanerKeepsSendingItsDisplay) {
    bus.unsolicitedPeriodMs = 20;
    device.reset();
    device = bus.Open(testhost::SimHidBus::CleanerPath(), true);
    Bytes report(65);
    const std::uint64_t start = clock.Now();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(device->Read(report.data(), 65, 500), 65u);
        EXPECT_EQ(clock.Now() - start, 20u * i);
    }
    // Report ID 0, the 34 display characters, zeros to the report's end.
    const std::string_view display =
        "Ready\0\0\0\0\0\0\0\0\0\0\0\0Tank 42.0\xDF"
        "C\0\0\0\0\0\0"sv;
    Bytes expected(65, 0);
    std::copy(display.begin(), display.end(), expected.begin() + 1);
    EXPECT_EQ(report, expected);
    clock.Advance(50);
    EXPECT_TRUE(device->PurgeInput());
    ASSERT_EQ(device->Read(report.data(), 65, 500), 65u);
    EXPECT_EQ(clock.Now() - start, 120u);
}

// As on the real buses: one open for exchanges at a time, the search's opens beside it.
TEST_F(SimHid, OpenForExchangesHoldsTheDeviceUntilClosed) {
    const std::wstring path = testhost::SimHidBus::CleanerPath();
    ASSERT_TRUE(device);
    EXPECT_TRUE(bus.InUse(path));
    EXPECT_FALSE(bus.Open(path, true));
    EXPECT_TRUE(bus.Open(path, false));
    device.reset();
    EXPECT_FALSE(bus.InUse(path));
    EXPECT_TRUE(bus.Open(path, true));
}

TEST_F(SimHid, HandlesGoDeadWhenTheCleanerDisappears) {
    cleaner.InjectFault(sim::Fault::kDisappear);
    const Bytes command = Command(0x03);
    EXPECT_EQ(device->Write(command.data(), command.size(), 500), 0u);
    Bytes report(65);
    EXPECT_EQ(device->Read(report.data(), 65, 500), 0u);
    EXPECT_FALSE(device->PurgeInput());
    EXPECT_FALSE(bus.Open(testhost::SimHidBus::CleanerPath(), false));
    cleaner.Reattach();
    EXPECT_EQ(device->Write(command.data(), command.size(), 500), 0u);
    device.reset();
    device = bus.Open(testhost::SimHidBus::CleanerPath(), true);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Write(command.data(), command.size(), 500), 65u);
}

}  // namespace
