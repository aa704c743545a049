#include "PosixFileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

    bool Close() override { return m_fd.Reset(); }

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

}  // namespace

bool PosixFileSystem::CanOpenForRead(const std::wstring& path) {
    UniqueFd fd(::open(WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid() || !IsRegularFile(fd.Get())) return false;
    // A file another program holds with an exclusive lock is "in use".
    return ::flock(fd.Get(), LOCK_SH | LOCK_NB) == 0;
}

std::unique_ptr<platform::IOutputFile> PosixFileSystem::Create(const std::wstring& path) {
    // Truncate only once the lock is ours, so a file in use elsewhere is left whole. Opening
    // without blocking keeps a pipe chosen by mistake from hanging the window.
    UniqueFd fd(::open(WideToUtf8(path).c_str(),
                       O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (!fd.Valid() || !IsRegularFile(fd.Get())) return nullptr;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return nullptr;
    if (::ftruncate(fd.Get(), 0) != 0) return nullptr;
    return std::make_unique<PosixOutputFile>(std::move(fd));
}

bool PosixFileSystem::Remove(const std::wstring& path) {
    return ::unlink(WideToUtf8(path).c_str()) == 0;
}

bool PosixFileSystem::Replace(const std::wstring& from, const std::wstring& to) {
    const std::string target = WideToUtf8(to);
    if (::rename(WideToUtf8(from).c_str(), target.c_str()) != 0) return false;
    UniqueFd directory(::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Valid()) ::fsync(directory.Get());
    return true;
}

}  // namespace posix
