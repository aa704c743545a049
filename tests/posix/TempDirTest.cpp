// The tests' own temporary directories.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "TempDir.h"

namespace {

TEST(TempDir, MadeEmptyAndRemovedWithItsContents) {
    std::string path;
    {
        // The inner scope ends the directory's life before the last check, while the copied path
        // outlives it.
        TempDir dir;
        path = dir.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(std::filesystem::is_empty(path));
        // Nested directories mean that removal has to be recursive.
        std::filesystem::create_directories(dir / "a/b");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TempDir, FailsLoudlyWhenItCannotBeMade) {
    const char* old = std::getenv("TMPDIR");
    // Copied, because setenv may invalidate the pointer from getenv.
    const std::string saved = old != nullptr ? old : "";
    TempDir parent;
    // The parent was made under the old TMPDIR; mkdtemp creates no missing parent directories, so
    // it fails here.
    setenv("TMPDIR", (parent / "missing").c_str(), 1);
    EXPECT_THROW(TempDir{}, std::system_error);
    if (old != nullptr) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

}  // namespace
