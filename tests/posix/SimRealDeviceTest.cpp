// The simulator program on real device stacks: the event that makes the cleaner a kernel HID
// device through /dev/uhid, the message when there is none, and an existing serial port set
// to the cleaner's line settings. The kernel's side runs in scripts/test-real-kernel.sh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "UniqueFd.h"
#include "program/SerialEndpoint.h"
#include "program/UhidEndpoint.h"
#include "sim/Cleaner.h"

namespace {

TEST(SimUhid, CreateEventPresentsTheCleanerOnUsb) {
    sim::Cleaner cleaner;
    cleaner.settings.esn = "AB12345";
    const uhid_event event = simprogram::UhidCreateEvent(cleaner);
    EXPECT_EQ(event.type, UHID_CREATE2);
    const uhid_create2_req& create = event.u.create2;
    EXPECT_EQ(create.bus, 0x03) << "bus USB";
    EXPECT_EQ(create.vendor, 0x0B6Au);
    EXPECT_EQ(create.product, 0xA348u);
    EXPECT_STREQ(reinterpret_cast<const char*>(create.uniq), "AB12345");
    EXPECT_STREQ(reinterpret_cast<const char*>(create.name), "Quivelta Ultrasonic Cleaner");
    // 65-byte reports with their ID byte: 64 data bytes each way, no report ID item.
    const std::vector<std::uint8_t> expected = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
        0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0};
    EXPECT_EQ(std::vector<std::uint8_t>(create.rd_data, create.rd_data + create.rd_size), expected);
}

TEST(SimUhid, WithoutTheDeviceSaysWhatIsMissing) {
    TempDir dir;
    sim::Cleaner cleaner;
    simprogram::UhidEndpoint uhid(cleaner, dir.Path() + "/uhid");
    std::string error;
    EXPECT_FALSE(uhid.Open(error));
    EXPECT_FALSE(uhid.IsOpen());
    EXPECT_NE(error.find("modprobe uhid"), std::string::npos) << error;
}

TEST(SimSerialDevice, ExistingPortServedAt115200_8N1WithoutFlowControl) {
    posix::UniqueFd line(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(line.Valid());
    ASSERT_EQ(grantpt(line.Get()), 0);
    ASSERT_EQ(unlockpt(line.Get()), 0);
    const std::string port = ptsname(line.Get());
    posix::UniqueFd other(open(port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(other.Valid());
    // The port as another program left it: 9600 baud, 7E2, both kinds of flow control, echo.
    termios tio{};
    ASSERT_EQ(tcgetattr(other.Get(), &tio), 0);
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    tio.c_iflag |= IXON | IXOFF;
    tio.c_lflag |= ICANON | ECHO;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    ASSERT_EQ(tcsetattr(other.Get(), TCSANOW, &tio), 0);

    sim::Cleaner cleaner;
    cleaner.processingMs = 0;
    simprogram::SerialEndpoint serial(cleaner, false);
    std::string error;
    ASSERT_TRUE(serial.OpenDevice(port, error)) << error;
    ASSERT_EQ(tcgetattr(other.Get(), &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), B115200);
    EXPECT_EQ(cfgetospeed(&tio), B115200);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

    // A command from the other end is answered there.
    constexpr std::uint8_t kGetDisplay = 0x28;
    const std::uint8_t frame[] = {2, kGetDisplay, static_cast<std::uint8_t>(~kGetDisplay)};
    ASSERT_EQ(write(line.Get(), frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
    pollfd ready{serial.PollFd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 2000), 1);
    serial.OnReadable(0);
    serial.Flush(1000000);
    std::vector<std::uint8_t> reply(256);
    pollfd back{line.Get(), POLLIN, 0};
    ASSERT_EQ(poll(&back, 1, 2000), 1);
    const ssize_t got = read(line.Get(), reply.data(), reply.size());
    ASSERT_GT(got, 1);
    EXPECT_EQ(reply[0], got - 1) << "one whole frame: its count byte, then that many bytes";
}

}  // namespace
