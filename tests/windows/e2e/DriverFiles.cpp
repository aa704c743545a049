#include "DriverFiles.h"

#include <windows.h>

#include "win32/Win32WindowHost.h"
#include "window/ControlIds.h"

namespace win32::e2e {

bool FileExists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

bool SelectPort(Win32WindowHost& host, const std::wstring& port) {
    if (!host.SelectComboItem(ids::kPort, port)) return false;
    HWND combo = ::GetDlgItem(host.Window(), ids::kPort);
    ::SendMessageW(host.Window(), WM_COMMAND, MAKEWPARAM(ids::kPort, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
    return true;
}

}  // namespace win32::e2e
