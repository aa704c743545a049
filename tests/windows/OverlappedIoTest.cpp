// Bounded transfers on a real kernel handle: a named pipe stands in for the device.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/OverlappedIo.h"
#include "platform/win32/UniqueHandle.h"

namespace {

using win32::Transfer;
using win32::TransferDirection;

// Both ends of a byte pipe, the reading end opened for overlapped I/O like the HID device.
class PipeDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::wstring name = L"\\\\.\\pipe\\quivelta-test-" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++s_serial);
        device = win32::UniqueHandle(::CreateNamedPipeW(
            name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
        ASSERT_TRUE(device.IsValid());
        cleaner = win32::UniqueHandle(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                    nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(cleaner.IsValid());
    }
    void CleanerSends(const std::string& bytes) {
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(cleaner.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                &written, nullptr));
        ASSERT_EQ(written, bytes.size());
    }
    win32::UniqueHandle device;
    win32::UniqueHandle cleaner;
    static inline int s_serial = 0;
};

TEST_F(PipeDevice, ReadReturnsWhatArrived) {
    CleanerSends("\x05hello");
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(Transfer(device.Get(), TransferDirection::kRead, buffer, sizeof buffer, 500), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "\x05hello");
}

TEST_F(PipeDevice, WriteReachesTheOtherEnd) {
    std::uint8_t frame[] = {3, 0x07, 0xF8};
    EXPECT_EQ(Transfer(device.Get(), TransferDirection::kWrite, frame, sizeof frame, 500), 3u);
    char received[8] = {};
    DWORD count = 0;
    ASSERT_TRUE(::ReadFile(cleaner.Get(), received, sizeof received, &count, nullptr));
    EXPECT_EQ(std::string(received, count), "\x03\x07\xF8");
}

TEST_F(PipeDevice, TimedOutReadIsCancelledBeforeItReturns) {
    std::uint8_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    EXPECT_EQ(Transfer(device.Get(), TransferDirection::kRead, buffer, sizeof buffer, 20), 0u);
    // Bytes that arrive afterwards neither land in the old buffer nor get lost to the
    // abandoned read: the next read receives them.
    CleanerSends("late");
    std::uint8_t next[16] = {};
    EXPECT_EQ(Transfer(device.Get(), TransferDirection::kRead, next, sizeof next, 500), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(next), 4), "late");
    for (std::uint8_t byte : buffer) EXPECT_EQ(byte, 0xAA);
}

TEST_F(PipeDevice, BlockingHandleReturnsWhenTheTransferIsOver) {
    // The serial port is opened for blocking I/O; the same call serves it.
    std::uint8_t frame[] = {1, 2, 3, 4};
    EXPECT_EQ(Transfer(cleaner.Get(), TransferDirection::kWrite, frame, sizeof frame, 50), 4u);
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(Transfer(device.Get(), TransferDirection::kRead, buffer, sizeof buffer, 500), 4u);
    EXPECT_EQ(buffer[3], 4);
}

TEST_F(PipeDevice, ClosedHandleMovesNothing) {
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(Transfer(INVALID_HANDLE_VALUE, TransferDirection::kRead, buffer, 4, 20), 0u);
    cleaner.Reset();
    EXPECT_EQ(Transfer(device.Get(), TransferDirection::kWrite, buffer, 4, 20), 0u);
}

}  // namespace
