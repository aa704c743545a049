#pragma once

#include <string>
#include <string_view>

// What the end-to-end drivers share for their report files: a look at a path and the UTF-8
// bytes of a report written from the window's wide texts.
namespace win32::e2e {

bool FileExists(const std::wstring& path);
std::string Utf8(std::wstring_view text);

}  // namespace win32::e2e
