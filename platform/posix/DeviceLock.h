// The lock that gives a hidraw device to one program at a time while it exchanges frames.
//
// It is an exclusive flock on the device's sysfs entry (<sysfs>/class/hidraw/<node>) rather
// than on the node's own descriptor: a virtual cleaner's node is a Unix socket, and an flock on
// a connected socket locks that socket alone. The sysfs entry is the one thing every opener of a
// node, real or virtual, opens alike.
#pragma once

#include <string>

#include "Sysfs.h"
#include "UniqueFd.h"

namespace posix {

enum class LockOutcome { kTaken, kInUse, kFailed };

// Takes the lock without waiting; the returned descriptor holds it until it is closed.
UniqueFd LockHidrawEntry(const DeviceRoots& roots, const std::string& node, LockOutcome& outcome);

// True when another open description holds the lock (another program, or another open of the
// same device in this one).
bool HidrawEntryLocked(const DeviceRoots& roots, const std::string& node);

}  // namespace posix
