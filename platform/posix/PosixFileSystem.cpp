#include "PosixFileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "PathEncoding.h"
#include "UniqueFd.h"

namespace posix {

namespace {

class PosixOutputFile final : public platform::IOutputFile {
  public:
    explicit PosixOutputFile(UniqueFd fd) : m_fd(std::move(fd)) {}

    bool Write(const std::uint8_t* data, std::size_t length) override {
        while (length > 0) {
            if (!m_fd.Valid()) return false;
            const ssize_t written = ::write(m_fd.Get(), data, length);
            if (written < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += written;
            length -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Flushing goes to the medium: a saved log must survive a power cut right after saving.
    bool Flush() override {
        if (!m_fd.Valid()) return false;
        return ::fsync(m_fd.Get()) == 0 || errno == EINVAL;
    }

    bool Close() override { return m_fd.Valid() && m_fd.Reset(); }

  private:
    UniqueFd m_fd;
};

// Logs go to plain files only; a directory, a device or a pipe is not a log file.
bool IsRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The directory of `path`, for making a rename durable.
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a symbolic link at `path` leads to, through every link of a chain (a dangling link
// leads to the name it holds); `path` itself when it is no link.
std::string FinalTarget(std::string path) {
    constexpr int kMaxLinks = 40;  // as the kernel allows, so a loop ends
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return path;
        link.resize(static_cast<std::size_t>(length));
        path = link.front() == '/' ? link : ParentOf(path) + "/" + link;
    }
    return path;
}

}  // namespace

bool PosixFileSystem::Exists(const std::wstring& path) const {
    struct stat info {};
    return ::lstat(PathBytes(path).c_str(), &info) == 0;
}

bool PosixFileSystem::CanOpenForRead(const std::wstring& path) {
    UniqueFd fd(::open(PathBytes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid() || !IsRegularFile(fd.Get())) return false;
    // A file another program holds locked, shared or exclusive, is "in use", as a file open
    // elsewhere is to an open without sharing.
    return ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
}

PosixFileSystem::Claim PosixFileSystem::ClaimForReplace(const std::string& path) {
    Claim claim;
    claim.fd = UniqueFd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!claim.fd.Valid()) {
        claim.state = errno == ENOENT ? ClaimState::kMissing : ClaimState::kRefused;
        return claim;
    }
    const bool ours =
        IsRegularFile(claim.fd.Get()) && ::flock(claim.fd.Get(), LOCK_EX | LOCK_NB) == 0;
    claim.state = ours ? ClaimState::kHeld : ClaimState::kRefused;
    return claim;
}

bool PosixFileSystem::CanReplace(const std::wstring& path) {
    return ClaimForReplace(PathBytes(path)).state != ClaimState::kRefused;
}

std::unique_ptr<platform::IOutputFile> PosixFileSystem::Create(const std::wstring& path) {
    // Truncate only once the lock is ours, so a file in use elsewhere is left whole. Opening
    // without blocking keeps a pipe chosen by mistake from hanging the window.
    UniqueFd fd(::open(PathBytes(path).c_str(),
                       O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (!fd.Valid() || !IsRegularFile(fd.Get())) return nullptr;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return nullptr;
    if (::ftruncate(fd.Get(), 0) != 0) return nullptr;
    return std::make_unique<PosixOutputFile>(std::move(fd));
}

std::unique_ptr<platform::IOutputFile> PosixFileSystem::CreateNew(const std::wstring& path) {
    UniqueFd fd(::open(PathBytes(path).c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return nullptr;
    return std::make_unique<PosixOutputFile>(std::move(fd));
}

bool PosixFileSystem::Remove(const std::wstring& path) {
    const std::string name = PathBytes(path);
    const Claim claim = ClaimForReplace(name);
    return claim.state == ClaimState::kHeld && ::unlink(name.c_str()) == 0;
}

bool PosixFileSystem::Replace(const std::wstring& from, const std::wstring& to) {
    // A link stays and the file it leads to is replaced.
    const std::string target = FinalTarget(PathBytes(to));
    const std::string source = PathBytes(from);
    // The lock on the old file is held until the new one has taken its place, so no other
    // program can take it in between.
    const Claim claim = ClaimForReplace(target);
    if (claim.state == ClaimState::kRefused) return false;
    struct stat old {};
    if (claim.state == ClaimState::kHeld && ::fstat(claim.fd.Get(), &old) == 0) {
        // The new file keeps the old one's mode, and its group where this user may give it.
        if (::chmod(source.c_str(), old.st_mode & 07777) != 0) return false;
        if (::chown(source.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Another group gets none of the old group's rights.
            ::chmod(source.c_str(), old.st_mode & 0707);
        }
    }
    if (::rename(source.c_str(), target.c_str()) != 0) return false;
    UniqueFd directory(::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Valid()) ::fsync(directory.Get());
    return true;
}

}  // namespace posix
