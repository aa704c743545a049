#include "UucpLock.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "UniqueFd.h"

namespace posix {

namespace {

// The process number in a lock file: ASCII, surrounded by blanks (binary files of old programs
// are not read); empty when there is no readable number.
std::optional<pid_t> LockPid(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid()) return std::nullopt;
    char text[32] = {};
    const ssize_t got = ::read(fd.Get(), text, sizeof text - 1);
    if (got <= 0) return std::nullopt;
    long pid = 0;
    bool digits = false;
    for (ssize_t i = 0; i < got; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            pid = pid * 10 + (c - '0');
            digits = true;
            if (pid > 0x7FFFFFFF) return std::nullopt;
        } else if (c != ' ' && c != '\n' && c != '\t') {
            return std::nullopt;
        } else if (digits) {
            break;
        }
    }
    if (!digits || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::string ProgramName(pid_t pid) {
    std::string name;
    if (FILE* comm = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "re")) {
        char text[64] = {};
        if (std::fgets(text, sizeof text, comm)) name = text;
        std::fclose(comm);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    return (name.empty() ? "another program" : name) + " (process " + std::to_string(pid) + ")";
}

bool NoLockDir(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT;
}

}  // namespace

std::string UucpLockPath(const std::string& devicePath, const std::string& lockDir) {
    std::string path = devicePath;
    if (char* real = ::realpath(devicePath.c_str(), nullptr)) {
        path = real;
        ::free(real);
    }
    const std::size_t slash = path.rfind('/');
    return lockDir + "/LCK.." + (slash == std::string::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> UucpLockHolder(const std::string& devicePath,
                                          const std::string& lockDir) {
    const std::optional<pid_t> pid = LockPid(UucpLockPath(devicePath, lockDir));
    if (!pid || *pid == ::getpid() || !Alive(*pid)) return std::nullopt;
    return ProgramName(*pid);
}

UucpLock::UucpLock(UucpLock&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}

UucpLock& UucpLock::operator=(UucpLock&& other) noexcept {
    if (this != &other) {
        if (!m_path.empty()) ::unlink(m_path.c_str());
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

UucpLock::~UucpLock() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
}

UucpLock UucpLock::Take(const std::string& devicePath, Outcome& outcome, std::string& holder,
                        const std::string& lockDir) {
    const std::string path = UucpLockPath(devicePath, lockDir);
    // The file is written whole under a name of its own and then linked to the lock's name, so
    // that no other program ever reads it half written.
    const std::string scratch = lockDir + "/LTMP." + std::to_string(::getpid());
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    {
        UniqueFd fd(
            ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (!fd.Valid()) {
            outcome = NoLockDir(errno) ? Outcome::kNoLockDir : Outcome::kHeld;
            if (outcome == Outcome::kHeld) holder = "another program";
            return UucpLock();
        }
        ::fchmod(fd.Get(), 0644);  // readable by every other program, whatever the umask
        if (::write(fd.Get(), text, 11) != 11) {
            ::unlink(scratch.c_str());
            outcome = Outcome::kNoLockDir;
            return UucpLock();
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::link(scratch.c_str(), path.c_str()) == 0) {
            ::unlink(scratch.c_str());
            outcome = Outcome::kTaken;
            UucpLock lock;
            lock.m_path = path;
            return lock;
        }
        if (errno != EEXIST) break;
        const std::optional<pid_t> pid = LockPid(path);
        if (pid && (*pid == ::getpid() || Alive(*pid))) {
            ::unlink(scratch.c_str());
            outcome = Outcome::kHeld;
            holder = *pid == ::getpid() ? "this program" : ProgramName(*pid);
            return UucpLock();
        }
        // Stale: its holder is gone (or it names none). Taken over; where another user's
        // stale file may not be removed, the port is opened without a lock file of ours.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            ::unlink(scratch.c_str());
            outcome = Outcome::kNoLockDir;
            return UucpLock();
        }
    }
    ::unlink(scratch.c_str());
    outcome = Outcome::kHeld;
    holder = "another program";
    return UucpLock();
}

}  // namespace posix
