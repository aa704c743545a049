// Cleaners coming and going: `quivelta ports --watch` and the wait of `--wait SECONDS`.
#pragma once

#include <string>
#include <vector>

#include "Context.h"

namespace cli {

// The cleaners on USB now, held or free, in enumeration order.
std::vector<std::wstring> CleanerPaths(Backends& backends);

// Returns the word that cleaners came or went as soon as it comes, or nothing after `waitMs`;
// without a device monitor, nothing after `waitMs`.
std::vector<platform::DeviceEvent> AwaitPlugging(Backends& backends, std::uint32_t waitMs);

// The list as `ports` prints it (with --json: one JSON line per cleaner on USB), then one line
// per arrival or removal, until interrupted.
int PortsWatchCommand(Context& ctx, bool json);

// When the link's cleaner is not there (on USB: no free cleaner, or none with the chosen ESN or
// path; a COM port that cannot be opened), waits up to `seconds` for it to appear. Fails with
// the link's status when it does not.
void WaitForCleaner(Context& ctx, int seconds);

}  // namespace cli
