// The file-system contract against the POSIX backend in a folder of its own. Run as root, each
// step runs in a child process with the rights of the user "nobody", for whom a read-only file
// is read-only; the folder and its files are given to that user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "FileSystemContract.h"
#include "PosixFileSystem.h"
#include "TempDir.h"
#include "UniqueFd.h"
#include "platform/Utf8.h"

namespace {

// Gives the contract tests a real folder to work in and the POSIX backend to try on it. The rig
// prepares and inspects files with plain streams and system calls, so a fault in the backend
// cannot hide itself. What the rig creates is handed to the unprivileged user, because a step run
// through AsUser must be able to change it. Locks taken through HoldElsewhere last until
// ReleaseHolds or the end of the rig.
constexpr uid_t kNobody = 65534;

class PosixRig final : public contract::FileSystemRig {
  public:
    PosixRig() { GiveAway(m_dir.Path()); }

    platform::IFileSystem& Files() override { return m_files; }
    std::wstring PathOf(const std::string& name) override {
        return platform::FileNameFromUtf8(m_dir / name);
    }
    void Put(const std::string& name, const std::string& bytes) override {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        GiveAway(m_dir / name);
    }
    // flock ties the lock to this one open of the file, so the backend's own open conflicts with
    // it even in the same process. The call waits: holding the same name twice without
    // ReleaseHolds in between would hang.
    void HoldElsewhere(const std::string& name) override {
        posix::UniqueFd fd(::open((m_dir / name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.Valid());
        ASSERT_EQ(::flock(fd.Get(), LOCK_EX), 0);
        m_holds.push_back(std::move(fd));
    }
    void ReleaseHolds() override { m_holds.clear(); }
    void MakeReadOnly(const std::string& name) override {
        ASSERT_EQ(::chmod((m_dir / name).c_str(), 0444), 0);
    }
    std::optional<std::string> Contents(const std::string& name) override {
        if (!std::filesystem::exists(m_dir / name)) return std::nullopt;
        std::ifstream in(m_dir / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool AsUser(const std::function<bool(platform::IFileSystem&)>& step) override {
        if (::geteuid() != 0) return step(m_files);
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first, since after setuid the process may no longer change it. _exit
            // skips the destructors and exit handlers copied from the parent. Only the step's
            // result comes back, as 0 for true and 1 for false, with 2 for a failed change of
            // user; variables the step sets stay in the child.
            const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
            ::_exit(!dropped ? 2 : step(m_files) ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become nobody";
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    void GiveAway(const std::string& path) {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        }
    }

    // Declared first and so destroyed last, after the held descriptors are closed.
    TempDir m_dir;
    posix::PosixFileSystem m_files;
    std::vector<posix::UniqueFd> m_holds;
};

}  // namespace

std::unique_ptr<contract::FileSystemRig> contract::MakeFileSystemRig() {
    return std::make_unique<PosixRig>();
}
