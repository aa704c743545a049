// Where the backends look for devices: COM port names, sysfs ids and node order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "SerialPortPath.h"
#include "Sysfs.h"
#include "TempDir.h"
#include "UdevMonitor.h"

namespace {

TEST(SerialPortPath, ComPortNamesMapToTheEnvironmentOrTtyS) {
    // COM3 has a value, COM4 is present but empty and the other ports are absent, so the table
    // below meets all three outcomes of a lookup.
    const std::map<std::string, std::string> environment = {{"QUIVELTA_COM3", "/tmp/pty-three"},
                                                            {"QUIVELTA_COM4", ""}};
    const posix::EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
        auto it = environment.find(name);
        if (it == environment.end()) return std::nullopt;
        return it->second;
    };
    // The default path counts from zero while COM names count from one, so COM15 gives
    // /dev/ttyS14. The device prefix is optional and letter case is ignored. Port 0, a leading
    // zero, a missing number and text after the number give no path.
    const struct {
        const wchar_t* name;
        std::optional<std::string> path;
    } cases[] = {
        {L"\\\\.\\COM1", "/dev/ttyS0"},  {L"\\\\.\\COM15", "/dev/ttyS14"},
        {L"COM10", "/dev/ttyS9"},        {L"\\\\.\\com3", "/tmp/pty-three"},
        {L"\\\\.\\COM4", "/dev/ttyS3"},  // set but empty: the default
        {L"\\\\.\\COM0", std::nullopt},  {L"\\\\.\\COM01", std::nullopt},
        {L"\\\\.\\COM", std::nullopt},   {L"USB", std::nullopt},
        {L"\\\\.\\COM1x", std::nullopt}, {L"\\\\.\\LPT1", std::nullopt},
    };
    for (const auto& c : cases) {
        // The names are plain ASCII, so narrowing them one wchar_t at a time loses nothing.
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        EXPECT_EQ(posix::SerialDevicePath(c.name, env), c.path);
    }
}

// The kernel names a HID device "<bus>:<vendor>:<product>.<instance>" in upper-case hex.
TEST(UdevMonitor, CleanerDevicePathsByTheHidDeviceName) {
    // The accepted paths differ in bus, 0003 and 0005, so either will do. The rejected ones change
    // the vendor or product, put a character before the bus or drop the dot before the instance:
    // the whole device name has to fit the pattern.
    const struct {
        const char* devpath;
        bool cleaner;
    } cases[] = {
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:0B6A:A348.0004/hidraw/hidraw2",
         true},
        {"/devices/virtual/misc/uhid/0005:0B6A:A348.0001/hidraw/hidraw0", true},
        {"/devices/virtual/misc/uhid/0003:046D:C31C.0002/hidraw/hidraw1", false},
        {"/devices/virtual/misc/uhid/0003:0B6A:A349.0002/hidraw/hidraw1", false},
        {"/devices/virtual/misc/uhid/0003:0B6B:A348.0002/hidraw/hidraw1", false},
        {"/devices/virtual/misc/uhid/x0003:0B6A:A348.0002/hidraw/hidraw1", false},
        {"/devices/virtual/misc/uhid/0003:0B6A:A3480002/hidraw/hidraw1", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devpath ? c.devpath : "(none)");
        EXPECT_EQ(posix::IsCleanerDevicePath(c.devpath), c.cleaner);
    }
}

TEST(Sysfs, VendorAndProductFromTheUevent) {
    // The ids have eight hex digits but must fit in 16 bits: 00000B6A gives 0x0B6A, while 00010B6A
    // is refused rather than cut down to the same value. Lower-case digits and a missing final
    // newline are accepted.
    const struct {
        const char* uevent;
        bool valid;
        std::uint16_t vendor, product;
    } cases[] = {
        {"DRIVER=hid-generic\nHID_ID=0003:00000B6A:0000A348\nHID_NAME=x\n", true, 0x0B6A, 0xA348},
        {"HID_ID=0005:0000046d:0000b33c", true, 0x046D, 0xB33C},
        {"HID_NAME=no id here\n", false, 0, 0},
        {"HID_ID=0003:00000B6A\n", false, 0, 0},
        {"HID_ID=0003:00010B6A:0000A348\n", false, 0, 0},  // more than 16 bits
        {"HID_ID=0003:0000XB6A:0000A348\n", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uevent);
        platform::HidAttributes attributes;
        ASSERT_EQ(posix::ParseHidId(c.uevent, attributes), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(attributes.VendorID, c.vendor);
        EXPECT_EQ(attributes.ProductID, c.product);
    }
}

TEST(Sysfs, HidrawNodesInNumberOrder) {
    TempDir dir;
    const posix::DeviceRoots roots{dir.Path() + "/sys", dir.Path() + "/dev"};
    std::vector<std::string> names;
    EXPECT_TRUE(posix::ListHidrawNodes(roots, names)) << "no hidraw class: simply no devices";
    EXPECT_TRUE(names.empty());

    std::filesystem::create_directories(roots.sysfs + "/class/hidraw");
    // Sorted as text, hidraw10 would come before hidraw2; by number it comes last. The name
    // without a number and the one with another prefix are left out.
    for (const char* node : {"hidraw10", "hidraw2", "hidraw0", "hidrawx", "event3"}) {
        std::filesystem::create_directories(roots.sysfs + "/class/hidraw/" + node);
    }
    ASSERT_TRUE(posix::ListHidrawNodes(roots, names));
    EXPECT_EQ(names, (std::vector<std::string>{"hidraw0", "hidraw2", "hidraw10"}));
}

}  // namespace
