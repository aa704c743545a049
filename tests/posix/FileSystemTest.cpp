// Saving a log to real files: exclusive use, truncation, replacement.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "PosixFileSystem.h"
#include "TempDir.h"
#include "UniqueFd.h"
#include "platform/Utf8.h"

namespace {

// Checks the backend's answers against what is really on disk, reading files back here through a
// plain stream that takes no lock and converts no bytes. Each test gets a fresh fixture with its
// own folder and backend, puts files there directly, then calls the backend with the same paths in
// wide form. Use by another program is played by a second descriptor with an flock on it.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileSystemTest : public ::testing::Test {
  protected:
    std::wstring Wide(const std::string& path) { return platform::FileNameFromUtf8(path); }
    void Put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    TempDir dir;
    posix::PosixFileSystem files;
};

TEST_F(FileSystemTest, CreateTruncatesWritesAndFlushes) {
    const std::string path = dir / "log \xC3\xA9.txt";  // a name beyond ASCII
    // These 23 characters outnumber the 5 bytes written below, so a missing truncation would leave
    // a tail.
    Put(path, "an older and longer log");
    std::unique_ptr<platform::IOutputFile> file = files.Create(Wide(path));
    ASSERT_NE(file, nullptr);
    const std::uint8_t bytes[] = {'S', 0, '\r', '\n', 0xB0};
    EXPECT_TRUE(file->Write(bytes, sizeof bytes));
    EXPECT_TRUE(file->Flush());
    EXPECT_TRUE(file->Close());
    // The length is given because the data holds a zero byte, at which a plain literal would end
    // after "S".
    EXPECT_EQ(Contents(path), std::string("S\0\r\n\xB0", 5));
    EXPECT_FALSE(file->Write(bytes, 1)) << "a closed file takes nothing";
}

TEST_F(FileSystemTest, WhatCountsAsAnExistingReadableFile) {
    Put(dir / "there.txt", "x");
    EXPECT_TRUE(files.CanOpenForRead(Wide(dir / "there.txt")));
    EXPECT_FALSE(files.CanOpenForRead(Wide(dir / "missing.txt")));
    // On POSIX a directory can be opened for reading, so a successful open alone does not prove a
    // log file.
    EXPECT_FALSE(files.CanOpenForRead(Wide(dir.Path()))) << "a directory is no log file";
    EXPECT_EQ(files.Create(Wide(dir.Path())), nullptr);
    EXPECT_EQ(files.Create(Wide(dir / "no/such/dir.txt")), nullptr);
}

TEST_F(FileSystemTest, AFileInUseIsNeitherReadNorTruncated) {
    const std::string path = dir / "held.txt";
    Put(path, "keep me");
    posix::UniqueFd holder(open(path.c_str(), O_RDONLY));
    ASSERT_EQ(flock(holder.Get(), LOCK_EX), 0);
    EXPECT_FALSE(files.CanOpenForRead(Wide(path)));
    // The lock has to be tested before the file is emptied: opening with O_TRUNC would lose the
    // text even though Create then fails.
    EXPECT_EQ(files.Create(Wide(path)), nullptr);
    EXPECT_EQ(Contents(path), "keep me");
    holder.Reset();
    EXPECT_TRUE(files.CanOpenForRead(Wide(path)));
}

TEST_F(FileSystemTest, ReplaceAndRemove) {
    Put(dir / "new.part", "new");
    Put(dir / "log.txt", "old");
    EXPECT_TRUE(files.Replace(Wide(dir / "new.part"), Wide(dir / "log.txt")));
    EXPECT_EQ(Contents(dir / "log.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.part"));
    // The source went away with the first call. This failure must leave log.txt in place, as the
    // Remove below still expects it.
    EXPECT_FALSE(files.Replace(Wide(dir / "new.part"), Wide(dir / "log.txt")));
    EXPECT_TRUE(files.Remove(Wide(dir / "log.txt")));
    EXPECT_FALSE(files.Remove(Wide(dir / "log.txt")));
}

}  // namespace
