/*
 * Maps a Windows COM port name to a device path: the name is parsed to a number, an environment
 * entry for that number wins, and a ttyS device is the fallback.
 */
#include "SerialPortPath.h"

#include <cstdlib>
#include <cwctype>

namespace posix {

std::optional<int> ComPortNumber(std::wstring_view deviceName) {
    constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
    if (deviceName.substr(0, kDevicePrefix.size()) == kDevicePrefix) {
        deviceName.remove_prefix(kDevicePrefix.size());
    }
    // "COM" and one to three digits, which also keeps the number below 1000, so the sum cannot
    // overflow.
    if (deviceName.size() < 4 || deviceName.size() > 6) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::towupper(static_cast<wint_t>(deviceName[i])) != static_cast<wint_t>(L"COM"[i])) {
            return std::nullopt;
        }
    }
    // Refuses COM0 and leading zeros such as COM01.
    if (deviceName[3] == L'0') return std::nullopt;
    int number = 0;
    for (wchar_t c : deviceName.substr(3)) {
        if (c < L'0' || c > L'9') return std::nullopt;
        number = number * 10 + (c - L'0');
    }
    if (number > 256) return std::nullopt;
    return number;
}

std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> SerialDevicePath(std::wstring_view deviceName, const EnvLookup& env) {
    const std::optional<int> number = ComPortNumber(deviceName);
    if (!number) return std::nullopt;
    // An empty entry counts as unset.
    if (std::optional<std::string> path = env("QUIVELTA_COM" + std::to_string(*number));
        path && !path->empty()) {
        return path;
    }
    // COM ports count from 1, ttyS devices from 0: COM3 gives /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(*number - 1);
}

}  // namespace posix
