/*
 * Gives the self-test drivers their shared path check, text conversion and port selection.
 */
#include "DriverFiles.h"

#include <windows.h>

#include "platform/Utf8.h"
#include "win32/Win32WindowHost.h"
#include "window/ControlIds.h"

namespace win32::e2e {

bool FileExists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Utf8(std::wstring_view text) {
    return platform::ToUtf8(text);
}

bool SelectPort(Win32WindowHost& host, const std::wstring& port) {
    if (!host.SelectComboItem(ids::kPort, port)) return false;
    // Selecting from code raises no CBN_SELCHANGE, so it is sent here; otherwise the window would
    // not learn of the choice.
    HWND combo = ::GetDlgItem(host.Window(), ids::kPort);
    ::SendMessageW(host.Window(), WM_COMMAND, MAKEWPARAM(ids::kPort, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
    return true;
}

}  // namespace win32::e2e
