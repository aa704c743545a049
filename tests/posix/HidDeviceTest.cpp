// The hidraw backend on a device tree made by the test, whose node is a socket the test serves.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "PosixHidBus.h"
#include "TempDir.h"
#include "UniqueFd.h"
#include "platform/Utf8.h"
#include "program/ReportDescriptor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the hidraw backend without hardware, on a made-up sysfs and dev tree in a temporary folder.
// AddDevice writes what the backend reads about a device and listens on a socket in place of its
// node; OpenCleaner then opens that node and accepts the connection. From there `served` is the
// device's end: what a test sends on it the backend reads as reports, and what the backend writes
// arrives there. AddDevice must therefore come before OpenCleaner, and OpenCleaner before Send.
const Bytes kNumberedDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08,
                                   0x85, 0x07, 0x95, 0x03, 0x81, 0x02, 0x85, 0x08, 0x95,
                                   0x05, 0x81, 0x02, 0x95, 0x02, 0x91, 0x02, 0xC0};

// Runs `check` in a child process; as root, the child first becomes the unprivileged user
// "nobody". The child prints what went wrong and exits non-zero; its exit status is returned.
int RunAsOrdinaryUser(const std::function<std::string()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
            const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
            // The order matters: dropping the extra groups and changing the group both need root,
            // which setuid gives up. Groups left in place could still open files closed to an
            // ordinary user.
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
                std::fprintf(stderr, "cannot become an ordinary user: %s\n", std::strerror(errno));
                _exit(2);
            }
        }
        const std::string failure = check();
        if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
        _exit(failure.empty() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    // A child ended by a signal gives 128 plus its number, so signal 11 gives 139, and a failed
    // fork or wait gives -1. Zero thus means only that the check ran and found nothing wrong.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Holds one listener and one accepted connection, so a second AddDevice would replace the first
// device's listener. The folder is declared first and outlives both sockets.
class HidDeviceTest : public ::testing::Test {
  protected:
    posix::DeviceRoots Roots() const { return {dir / "sys", dir / "dev"}; }

    // A hidraw entry with its uevent and descriptor; a socket the test serves as its node.
    void AddDevice(const std::string& node, const std::string& hidId, const Bytes& descriptor) {
        const std::string device = Roots().sysfs + "/class/hidraw/" + node + "/device";
        std::filesystem::create_directories(device);
        std::filesystem::create_directories(Roots().dev);
        std::ofstream(device + "/uevent") << "DRIVER=hid-generic\nHID_ID=" << hidId << "\n";
        std::ofstream(device + "/report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor.data()),
                   static_cast<std::streamsize>(descriptor.size()));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = Roots().dev + "/" + node;
        // Copies the closing zero too. The whole path must fit in sun_path, which has 108 bytes on
        // Linux.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // SOCK_SEQPACKET keeps message borders, so one send is one report, as with a hidraw node;
        // a stream socket could join two.
        listener = posix::UniqueFd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        ASSERT_EQ(bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // From here the kernel completes connections by itself, which lets a test open the device
        // and accept afterwards on the same thread.
        ASSERT_EQ(listen(listener.Get(), 4), 0);
    }

    std::unique_ptr<platform::IHidDevice> OpenCleaner(posix::PosixHidBus& bus) {
        std::unique_ptr<platform::IHidDevice> device =
            bus.Open(platform::FileNameFromUtf8(Roots().dev + "/hidraw3"), true);
        // Only after a successful open is a connection waiting; without one accept would block the
        // test forever.
        if (device) served = posix::UniqueFd(accept(listener.Get(), nullptr, nullptr));
        return device;
    }

    void Send(const Bytes& report) {
        ASSERT_EQ(send(served.Get(), report.data(), report.size(), 0),
                  static_cast<ssize_t>(report.size()));
    }

    TempDir dir;
    posix::UniqueFd listener;
    posix::UniqueFd served;
};

TEST_F(HidDeviceTest, EnumeratesAndOpensTheCleanerWithItsIdsAndLengths) {
    // HID_ID is bus, vendor and product in hexadecimal, so the attributes below must come out as
    // 0x0B6A and 0xA348. The descriptor's lengths count the ID byte: 65 is 64 bytes of data and
    // one for the ID.
    AddDevice("hidraw3", "0003:00000B6A:0000A348", simprogram::CleanerReportDescriptor(65, 65));
    posix::PosixHidBus bus(Roots());
    ASSERT_TRUE(bus.OpenInterfaceSet(bus.GetHidGuid()));
    std::wstring path;
    ASSERT_EQ(bus.EnumInterface(0, path), platform::HidEnumResult::kOk);
    EXPECT_EQ(path, platform::FileNameFromUtf8(Roots().dev + "/hidraw3"));
    EXPECT_EQ(bus.EnumInterface(1, path), platform::HidEnumResult::kNoMoreItems);
    bus.CloseInterfaceSet();

    std::unique_ptr<platform::IHidDevice> device = OpenCleaner(bus);
    ASSERT_NE(device, nullptr);
    platform::HidAttributes attributes;
    ASSERT_TRUE(device->GetAttributes(attributes));
    EXPECT_EQ(attributes.VendorID, 0x0B6A);
    EXPECT_EQ(attributes.ProductID, 0xA348);
    platform::HidPreparsedData data;
    platform::HidCaps caps;
    ASSERT_TRUE(device->GetPreparsedData(data));
    ASSERT_TRUE(device->GetCaps(data, caps));
    EXPECT_EQ(caps.InputReportByteLength, 65);
    EXPECT_EQ(caps.OutputReportByteLength, 65);
    EXPECT_TRUE(device->FreePreparsedData(data));
    EXPECT_FALSE(device->GetCaps(data, caps)) << "freed data gives no capabilities";
}

// One program at a time exchanges frames with a device, whether its node is a socket (a virtual
// cleaner) or a file: a second bus, as a second program has, is refused the open for exchanges
// and sees the device in use, while its search may still read the attributes.
TEST_F(HidDeviceTest, OpenForExchangesHoldsTheDeviceAgainstAnotherProgram) {
    AddDevice("hidraw3", "0003:00000B6A:0000A348", simprogram::CleanerReportDescriptor(65, 65));
    // Written by hand rather than by AddDevice, which would make a socket. This entry has no
    // report descriptor, so opening it and reading its attributes must work from the uevent alone.
    std::filesystem::create_directories(Roots().sysfs + "/class/hidraw/hidraw4/device");
    std::ofstream(Roots().sysfs + "/class/hidraw/hidraw4/device/uevent")
        << "HID_ID=0003:00000B6A:0000A348\n";
    std::ofstream(Roots().dev + "/hidraw4") << "";
    for (const std::string node : {"hidraw3", "hidraw4"}) {
        const std::wstring path = platform::FileNameFromUtf8(Roots().dev + "/" + node);
        // Both buses live in one process, so the hold must also work there. Record locks of fcntl
        // would not do, as they never conflict within a process.
        posix::PosixHidBus first(Roots());
        posix::PosixHidBus second(Roots());
        std::unique_ptr<platform::IHidDevice> held = first.Open(path, true);
        ASSERT_NE(held, nullptr) << node;
        EXPECT_TRUE(second.InUse(path)) << node;
        EXPECT_EQ(second.Open(path, true), nullptr) << node;
        EXPECT_EQ(first.Open(path, true), nullptr) << node << ": another open of the same bus";
        std::unique_ptr<platform::IHidDevice> search = second.Open(path, false);
        ASSERT_NE(search, nullptr) << node;
        platform::HidAttributes attributes;
        EXPECT_TRUE(search->GetAttributes(attributes)) << node;
        // The search handle stays open past this point, so the checks below also show that an open
        // for attributes does not count as use.
        held.reset();
        EXPECT_FALSE(second.InUse(path)) << node;
        EXPECT_NE(second.Open(path, true), nullptr) << node;
    }
}

TEST_F(HidDeviceTest, OneReportPerTransferWithTheIdByteFirst) {
    AddDevice("hidraw3", "0003:00000B6A:0000A348", simprogram::CleanerReportDescriptor(9, 9));
    posix::PosixHidBus bus(Roots());
    std::unique_ptr<platform::IHidDevice> device = OpenCleaner(bus);
    ASSERT_NE(device, nullptr);

    const Bytes command = {0, 0x28, 0xD7, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(device->Write(command.data(), command.size(), 500), 9u);
    // Larger than the report, so that bytes added by the backend would show in the size.
    Bytes received(64);
    received.resize(
        static_cast<std::size_t>(recv(served.Get(), received.data(), received.size(), 0)));
    EXPECT_EQ(received, command) << "written as the program gives it, ID byte first";

    // An unnumbered device's reports come without the ID: the backend puts the 0 in front.
    Send({'R', 'e', 'a', 'd', 'y', 0, 0, 0});
    Send({'N', 'e', 'x', 't', 0, 0, 0, 0});
    // Filled with 0xEE so that the leading 0 must have been written by the backend and not simply
    // left there.
    Bytes report(9, 0xEE);
    ASSERT_EQ(device->Read(report.data(), report.size(), 500), 9u);
    EXPECT_EQ(report, (Bytes{0, 'R', 'e', 'a', 'd', 'y', 0, 0, 0}));
    ASSERT_EQ(device->Read(report.data(), report.size(), 500), 9u);
    EXPECT_EQ(report[1], 'N') << "one report per read";
    EXPECT_EQ(device->Read(report.data(), report.size(), 10), 0u) << "none waiting: the wait ends";
}

TEST_F(HidDeviceTest, NumberedReportsPassWithTheirIdPaddedToTheInputLength) {
    AddDevice("hidraw3", "0003:00000B6A:0000A348", kNumberedDescriptor);
    posix::PosixHidBus bus(Roots());
    std::unique_ptr<platform::IHidDevice> device = OpenCleaner(bus);
    ASSERT_NE(device, nullptr);
    Send({7, 'a', 'b', 'c'});
    // The report is 4 bytes, its ID and three of data, and the buffer takes 6. The last two must
    // turn from 0xEE to 0, so no stale bytes pass for data.
    Bytes report(6, 0xEE);
    ASSERT_EQ(device->Read(report.data(), report.size(), 500), 6u);
    EXPECT_EQ(report, (Bytes{7, 'a', 'b', 'c', 0, 0}));
}

TEST_F(HidDeviceTest, FlushDropsWaitingReportsAndAVanishedDeviceFailsTransfers) {
    AddDevice("hidraw3", "0003:00000B6A:0000A348", simprogram::CleanerReportDescriptor(9, 9));
    posix::PosixHidBus bus(Roots());
    std::unique_ptr<platform::IHidDevice> device = OpenCleaner(bus);
    ASSERT_NE(device, nullptr);
    Send({1, 1, 1, 1, 1, 1, 1, 1});
    Send({2, 2, 2, 2, 2, 2, 2, 2});
    EXPECT_TRUE(device->PurgeInput());
    Bytes report(9);
    // Two reports were waiting; had the purge dropped only one, this read would return 9.
    EXPECT_EQ(device->Read(report.data(), report.size(), 10), 0u);

    // Closes the device's end, as unplugging would. Read gives 0 here as it does when a wait runs
    // out, so it is PurgeInput's false that tells a lost device from a quiet one.
    served.Reset();
    EXPECT_EQ(device->Read(report.data(), report.size(), 500), 0u);
    EXPECT_EQ(device->Write(report.data(), report.size(), 500), 0u);
    EXPECT_FALSE(device->PurgeInput());
}

TEST_F(HidDeviceTest, NodesThatCannotBeOpenedAreNotDevices) {
    AddDevice("hidraw3", "0003:00000B6A:0000A348", simprogram::CleanerReportDescriptor(65, 65));
    // The socket's file stays on disk, so this open finds a node and is refused the connection,
    // while hidraw9 below has no node at all. Neither is a permission error, hence the empty hint.
    listener.Reset();  // nobody serves the node any more
    posix::PosixHidBus bus(Roots());
    EXPECT_EQ(bus.Open(platform::FileNameFromUtf8(Roots().dev + "/hidraw3"), true), nullptr);
    EXPECT_EQ(bus.Open(platform::FileNameFromUtf8(Roots().dev + "/hidraw9"), true), nullptr);
    EXPECT_EQ(bus.AccessHint(), L"") << "missing is no matter of permission";
}

TEST_F(HidDeviceTest, APermissionProblemWithTheCleanerNamesTheUdevRule) {
    AddDevice("hidraw3", "0003:00000B6A:0000A348", simprogram::CleanerReportDescriptor(65, 65));
    // With no rights at all even the owner is refused, so the test also holds when not started as
    // root and the child keeps its user.
    std::filesystem::permissions(Roots().dev + "/hidraw3", std::filesystem::perms::none);
    // Root may open any node: the search runs in a child that is an ordinary user.
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    // The bus is made inside the child, where the hint is also read, since nothing but the exit
    // status returns to the parent. The folder was opened to others above so that the refusal
    // comes from the node and not from the way to it.
    const int status = RunAsOrdinaryUser([this]() -> std::string {
        posix::PosixHidBus bus(Roots());
        if (!bus.OpenInterfaceSet(bus.GetHidGuid())) return "no interface set";
        if (bus.Open(platform::FileNameFromUtf8(Roots().dev + "/hidraw3"), false))
            return "node opened";
        if (bus.AccessHint().find(L"60-quivelta-usb.rules") == std::wstring::npos)
            return "no udev hint after a refused open";
        // A new search starts with a clean slate: the hint speaks of the latest search only, and
        // would mislead once access has been granted.
        if (!bus.OpenInterfaceSet(bus.GetHidGuid())) return "no second interface set";
        if (!bus.AccessHint().empty()) return "a new search kept the hint";
        return {};
    });
    EXPECT_EQ(status, 0) << "the child's report is above";
}

}  // namespace
