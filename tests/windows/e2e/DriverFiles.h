#pragma once

#include <string>
#include <string_view>

namespace win32 {
class Win32WindowHost;
}

// What the end-to-end drivers share: a look at a path and the UTF-8 bytes of a report written
// from the window's wide texts, for their report files; and their first step.
namespace win32::e2e {

bool FileExists(const std::wstring& path);
std::string Utf8(std::wstring_view text);

// Picks `port` in the link choice as the operator does, which connects the window. False when
// the choice has no such entry.
bool SelectPort(Win32WindowHost& host, const std::wstring& port);

}  // namespace win32::e2e
