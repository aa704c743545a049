// The program's settings: the command-line fragments that unlock the service layout, and which
// USB cleaner "USB" opens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The build's default fragments, replaced by the environment variable
// QUIVELTA_SERVICE_UNLOCK_FRAGMENTS when it is set and names at least one fragment.
std::vector<std::wstring> ServiceUnlockFragments();

// The environment variable QUIVELTA_USB: a device path or an ESN; empty when unset.
std::wstring UsbChoice();

// Splits a comma-separated list; empty entries are dropped.
std::vector<std::wstring> ParseFragments(std::string_view list);

}  // namespace app
