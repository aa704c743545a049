/*
 * Tries an exclusive flock on a node's sysfs directory and hands it over as an open descriptor;
 * the query takes the same lock and drops it.
 */
#include "DeviceLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace posix {

UniqueFd LockHidrawEntry(const DeviceRoots& roots, const std::string& node, LockOutcome& outcome) {
    const std::string entry = roots.sysfs + "/class/hidraw/" + node;
    UniqueFd fd(::open(entry.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) {
        outcome = LockOutcome::kFailed;
        return fd;
    }
    int result = 0;
    do {
        result = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // EWOULDBLOCK means another open description has the lock.
        outcome = errno == EWOULDBLOCK ? LockOutcome::kInUse : LockOutcome::kFailed;
        return UniqueFd();
    }
    outcome = LockOutcome::kTaken;
    return fd;
}

bool HidrawEntryLocked(const DeviceRoots& roots, const std::string& node) {
    LockOutcome outcome = LockOutcome::kFailed;
    LockHidrawEntry(roots, node, outcome);  // released again at once
    // A missing entry gives kFailed, so the answer is false, as for a free lock.
    return outcome == LockOutcome::kInUse;
}

}  // namespace posix
