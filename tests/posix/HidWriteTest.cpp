// Writes to a HID device that stops taking reports, through the hidraw backend on a node the
// test serves (a SOCK_SEQPACKET socket, written with write(2) as a hidraw node is). A write
// that cannot finish is given up at its wait's end and closing the device does not wait for
// it; the report goes out whole once the device takes reports again, and only then is the
// descriptor closed.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "PosixHidBus.h"
#include "TempDir.h"
#include "UniqueFd.h"
#include "platform/Utf8.h"
#include "program/ReportDescriptor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Generous: a write or a close that is not held up ends within milliseconds.
constexpr auto kHeldUp = 10s;

class HidWriteTest : public ::testing::Test {
  protected:
    // The cleaner's hidraw entry, with 65-byte reports, whose node is a socket served here.
    void SetUp() override {
        const std::string device = dir / "sys/class/hidraw/hidraw0/device";
        std::filesystem::create_directories(device);
        std::filesystem::create_directories(dir / "dev");
        std::ofstream(device + "/uevent") << "HID_ID=0003:00000B6A:0000A348\n";
        const Bytes descriptor = simprogram::CleanerReportDescriptor(65, 65);
        std::ofstream(device + "/report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor.data()),
                   static_cast<std::streamsize>(descriptor.size()));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string node = dir / "dev/hidraw0";
        std::memcpy(address.sun_path, node.c_str(), node.size() + 1);
        posix::UniqueFd listener(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        ASSERT_EQ(bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener.Get(), 1), 0);
        posix::PosixHidBus bus({dir / "sys", dir / "dev"});
        device_ = bus.Open(platform::FileNameFromUtf8(node), true);
        ASSERT_NE(device_, nullptr);
        served = posix::UniqueFd(accept(listener.Get(), nullptr, nullptr));
    }

    // The next report the device side takes; empty once the other end has closed.
    Bytes Take() {
        pollfd entry{served.Get(), POLLIN, 0};
        EXPECT_EQ(poll(&entry, 1, 10000), 1) << "neither a report nor the close came";
        Bytes report(128);
        const ssize_t got = recv(served.Get(), report.data(), report.size(), MSG_DONTWAIT);
        report.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return report;
    }

    TempDir dir;
    std::unique_ptr<platform::IHidDevice> device_;
    posix::UniqueFd served;
};

TEST_F(HidWriteTest, ADeviceThatStopsTakingReports) {
    // Reports go out until the device's queue is full; the first that cannot is given up.
    Bytes report(65, 0x5A);
    report[0] = 0;
    std::size_t taken = 0;
    for (;; ++taken) {
        ASSERT_LT(taken, 100000u) << "the device never filled up";
        report[1] = static_cast<std::uint8_t>(taken);
        report[2] = static_cast<std::uint8_t>(taken >> 8);
        std::future<std::size_t> write = std::async(
            std::launch::async, [&] { return device_->Write(report.data(), report.size(), 100); });
        if (write.wait_for(kHeldUp) != std::future_status::ready) {
            served.Reset();  // lets the held-up write fail, so the test can end
            FAIL() << "write " << taken << " was held up beyond its wait";
        }
        const std::size_t written = write.get();
        if (written == 0) break;
        ASSERT_EQ(written, report.size());
    }

    // The failed write closes the link: the device goes at once, its write still running.
    std::future<void> close = std::async(std::launch::async, [&] { device_.reset(); });
    if (close.wait_for(kHeldUp) != std::future_status::ready) {
        served.Reset();
        FAIL() << "closing the device waited for the held-up write";
    }

    // Once the device takes reports again, the given-up one arrives whole after the others,
    // and then the descriptor closes.
    Bytes last;
    std::size_t arrived = 0;
    for (Bytes got = Take(); !got.empty(); got = Take()) {
        last = got;
        ++arrived;
    }
    EXPECT_EQ(arrived, taken + 1);
    EXPECT_EQ(last, report);
}

}  // namespace
