// The device backends where no cleaner is attached, and the text codec.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win32/DeviceClaim.h"
#include "platform/win32/Win32HidBus.h"
#include "platform/win32/Win32SerialPorts.h"
#include "platform/win32/Win32TextCodec.h"

namespace {

// Runs the Win32 serial, HID and text backends against the running system, with no fake in
// between. Each test builds its own objects on the stack, so destructors give device claims back.
// The enumeration test follows a fixed order: open the interface set, count up through its
// indexes, close the set.
TEST(SerialPorts, MissingPortIsNotOpened) {
    win32::Win32SerialPorts ports;
    EXPECT_EQ(ports.Open(L"\\\\.\\COM15"), nullptr);
    EXPECT_EQ(ports.Open(L"\\\\.\\NOSUCHPORT"), nullptr);
}

// One holder per device at a time, the same thread included, and free again once given back.
TEST(DeviceClaim, OneHolderPerDevicePath) {
    const std::wstring path = L"\\\\?\\hid#vid_0b6a&pid_a348#claim-test#{4d1e55b2}";
    const std::wstring other = L"\\\\?\\hid#vid_0b6a&pid_a348#claim-test-2#{4d1e55b2}";
    // The claim name ignores letter case, so two spellings of one device path meet in the same
    // claim.
    EXPECT_EQ(win32::DeviceClaimName(path),
              win32::DeviceClaimName(L"\\\\?\\HID#VID_0B6A&PID_A348#CLAIM-TEST#{4D1E55B2}"));
    EXPECT_NE(win32::DeviceClaimName(path), win32::DeviceClaimName(other));
    // Starts as true so that the false seen after the first Take proves that Take wrote it.
    bool inUse = true;
    {
        win32::DeviceClaim first;
        ASSERT_TRUE(first.Take(path, inUse));
        EXPECT_FALSE(inUse);
        win32::DeviceClaim second;
        // A plain Win32 mutex would let its owning thread in a second time; a claim has to refuse
        // even then.
        EXPECT_FALSE(second.Take(path, inUse));
        EXPECT_TRUE(inUse);
        EXPECT_TRUE(win32::DeviceClaimed(path));
        EXPECT_TRUE(win32::Win32HidBus().InUse(path));
        win32::DeviceClaim elsewhere;
        EXPECT_TRUE(elsewhere.Take(other, inUse));
    }
    EXPECT_FALSE(win32::DeviceClaimed(path));
    // The claims above ended with their scope, which is what frees the path for this one.
    win32::DeviceClaim again;
    EXPECT_TRUE(again.Take(path, inUse));
}

TEST(HidBus, GuidComesThroughByteForByte) {
    win32::Win32HidBus bus;
    const platform::HidGuid guid = bus.GetHidGuid();
    // {4D1E55B2-F16F-11CF-88CB-001111000030}, the HID interface class.
    const GUID expected{
        0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
    // Compares memory layout, not text: Data1 is stored low byte first, so the bytes begin B2 55
    // 1E 4D.
    EXPECT_EQ(std::memcmp(guid.bytes, &expected, sizeof expected), 0);
}

TEST(HidBus, EnumerationEndsAndUnknownPathsDoNotOpen) {
    win32::Win32HidBus bus;
    std::wstring path;
    EXPECT_EQ(bus.EnumInterface(0, path), platform::HidEnumResult::kError) << "no set is open";
    ASSERT_TRUE(bus.OpenInterfaceSet(bus.GetHidGuid()));
    platform::HidEnumResult result = platform::HidEnumResult::kOk;
    // The bound keeps a list that does not end from hanging the test; the check after the loop
    // then fails.
    for (unsigned index = 0; index < 128; ++index) {
        path.clear();
        result = bus.EnumInterface(index, path);
        if (result == platform::HidEnumResult::kNoMoreItems) break;
        if (result == platform::HidEnumResult::kOk) {
            EXPECT_FALSE(path.empty()) << index;
        }
    }
    EXPECT_EQ(result, platform::HidEnumResult::kNoMoreItems);
    bus.CloseInterfaceSet();
    EXPECT_EQ(bus.Open(L"\\\\?\\hid#vid_0b6a&pid_a348#none", true), nullptr);
}

TEST(TextCodec, ConvertsTheGivenLengthZerosIncluded) {
    win32::Win32TextCodec codec;
    const std::uint8_t bytes[] = {'Q', 'V', 0, '1'};
    // The literal is split because \01 would be read as one octal escape, and the length is passed
    // because the constructor would otherwise stop at the zero.
    EXPECT_EQ(codec.AnsiToWide(bytes, 4), std::wstring(L"QV\0"
                                                       L"1",
                                                       4));
    EXPECT_EQ(codec.AnsiToWide(bytes, 0), L"");
    EXPECT_EQ(codec.AnsiToWide(nullptr, 3), L"");
    // Western European Windows, as the test run sets it up: the cleaner's 8-bit text.
    ASSERT_EQ(::GetACP(), 1252u);
    // 0x80 is the telling byte: code page 1252 maps it to U+20AC, while 0xB0 and 0xE9 keep their
    // values.
    const std::uint8_t western[] = {0x80, 0xB0, 0xE9};
    EXPECT_EQ(codec.AnsiToWide(western, 3), L"\u20AC\u00B0\u00E9");
}

}  // namespace
