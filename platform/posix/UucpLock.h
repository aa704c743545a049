// The lock file serial programs agree on (ser2net, minicom, picocom, ...): /var/lock/LCK..<name>,
// <name> the device's file name, holding the holder's process number as ten characters and a
// line end. A file whose process is gone is stale and is taken over, so a holder that was
// killed locks nobody out.
#pragma once

#include <optional>
#include <string>

namespace posix {

inline constexpr const char* kUucpLockDir = "/var/lock";

// The lock file of the device at `devicePath` (links followed, so that every name of a device
// leads to one lock).
std::string UucpLockPath(const std::string& devicePath, const std::string& lockDir = kUucpLockDir);

// The live program that holds the device's lock, as "ser2net (process 1234)"; empty when none
// does (no file, a stale one, or this process's own).
std::optional<std::string> UucpLockHolder(const std::string& devicePath,
                                          const std::string& lockDir = kUucpLockDir);

class UucpLock {
  public:
    enum class Outcome { kTaken, kHeld, kNoLockDir };

    UucpLock() = default;
    UucpLock(UucpLock&& other) noexcept;
    UucpLock& operator=(UucpLock&& other) noexcept;
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;
    ~UucpLock();

    // Takes the lock for this process. kHeld names the holder in `holder`; kNoLockDir when
    // locks cannot be made here (no lock folder, or no right to write in it): then nothing is
    // taken and the port is opened without.
    static UucpLock Take(const std::string& devicePath, Outcome& outcome, std::string& holder,
                         const std::string& lockDir = kUucpLockDir);

  private:
    std::string m_path;  // empty when nothing is held
};

}  // namespace posix
