// File names: the program keeps wide text, the kernel takes bytes. Names are UTF-8
// (platform::ToUtf8 writes them).
#pragma once

#include <string>
#include <string_view>

namespace posix {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

}  // namespace posix
