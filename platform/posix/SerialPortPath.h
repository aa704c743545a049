// Where a COM port lives on Linux. "COMn" (also in its device-name form "\\.\COMn") opens the
// path in the environment variable QUIVELTA_COMn when that is set, else /dev/ttyS<n-1>.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace posix {

// n of "COMn" or "\\.\COMn" (letter case ignored); empty for any other name.
std::optional<int> ComPortNumber(std::wstring_view deviceName);

// Looks up an environment variable; empty when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;
std::optional<std::string> ProcessEnvironment(const std::string& name);

// The device path for a port name; empty when the name is no COM port.
std::optional<std::string> SerialDevicePath(std::wstring_view deviceName,
                                            const EnvLookup& env = ProcessEnvironment);

}  // namespace posix
