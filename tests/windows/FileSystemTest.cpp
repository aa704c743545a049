// Saving a file through the kernel file calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Win32FileSystem.h"

namespace {

// Tests in one process share the same folder name, so each must leave nothing behind for the next.
// TearDown deletes a.txt and b.txt only: a test that uses another name has to add it there, or the
// folder stays.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        folder = std::wstring(temp) + L"quivelta-files-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder.c_str(), nullptr);
    }
    void TearDown() override {
        for (const wchar_t* name : {L"a.txt", L"b.txt"}) {
            ::DeleteFileW((folder + L"\\" + name).c_str());
        }
        ::RemoveDirectoryW(folder.c_str());
    }
    std::wstring Path(const wchar_t* name) const { return folder + L"\\" + name; }
    // Returns the marker "<missing>" when the file can't be opened, whatever the cause, and at
    // most the first 256 bytes otherwise.
    std::string Contents(const std::wstring& path) const {
        win32::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
        if (!file.IsValid()) return "<missing>";
        char buffer[256];
        DWORD count = 0;
        ::ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr);
        return std::string(buffer, count);
    }
    // The && chain stops at the first step that fails, so true means the file was created,
    // written, flushed and closed, in that order.
    bool Save(const std::wstring& path, const std::string& bytes) {
        auto file = files.Create(path);
        if (!file) return false;
        return file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) &&
               file->Flush() && file->Close();
    }
    std::wstring folder;
    win32::Win32FileSystem files;
};

TEST_F(TempFolder, CreateWritesTheBytesAsGivenAndTruncates) {
    // The explicit length keeps the NUL and the byte after it: 16 characters, CR, LF, NUL and 0xE9
    // make 20. Without it the string would end at the NUL.
    ASSERT_TRUE(Save(Path(L"a.txt"), std::string("Serial number QV\r\n\0\xe9", 20)));
    EXPECT_EQ(Contents(Path(L"a.txt")), std::string("Serial number QV\r\n\0\xe9", 20));
    // Five bytes over twenty: if Create kept the old length, 15 stale bytes would follow "short".
    ASSERT_TRUE(Save(Path(L"a.txt"), "short"));
    EXPECT_EQ(Contents(Path(L"a.txt")), "short");
}

TEST_F(TempFolder, CloseTwiceReportsTheSecond) {
    auto file = files.Create(Path(L"a.txt"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Close());
    // Once closed, the object stays usable but reports failure, for a second Close as well as for
    // a Write.
    EXPECT_FALSE(file->Close());
    const std::uint8_t byte = 1;
    EXPECT_FALSE(file->Write(&byte, 1));
}

TEST_F(TempFolder, ExistingFileCountsOnlyWhenItCanBeOpened) {
    EXPECT_FALSE(files.CanOpenForRead(Path(L"a.txt")));
    ASSERT_TRUE(Save(Path(L"a.txt"), "x"));
    EXPECT_TRUE(files.CanOpenForRead(Path(L"a.txt")));
    {
        // Held without sharing by another program.
        win32::UniqueHandle held(::CreateFileW(Path(L"a.txt").c_str(), GENERIC_READ, 0, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.IsValid());
        EXPECT_FALSE(files.CanOpenForRead(Path(L"a.txt")));
        // A sharing conflict shows up as a null pointer, not as a file object whose writes fail.
        EXPECT_EQ(files.Create(Path(L"a.txt")), nullptr);
    }
    // The unshared handle has gone out of scope by now; while it was open, the removal would fail
    // too.
    EXPECT_TRUE(files.Remove(Path(L"a.txt")));
    EXPECT_FALSE(files.CanOpenForRead(Path(L"a.txt")));
    EXPECT_FALSE(files.Remove(Path(L"a.txt")));
}

TEST_F(TempFolder, ReplacePutsTheNewFileInPlace) {
    ASSERT_TRUE(Save(Path(L"a.txt"), "new"));
    ASSERT_TRUE(Save(Path(L"b.txt"), "old contents"));
    // The first path is the source and the second the target. An existing target is overwritten,
    // and the source name is gone afterwards.
    EXPECT_TRUE(files.Replace(Path(L"a.txt"), Path(L"b.txt")));
    EXPECT_EQ(Contents(Path(L"b.txt")), "new");
    EXPECT_EQ(Contents(Path(L"a.txt")), "<missing>");
}

}  // namespace
