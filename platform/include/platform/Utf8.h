// Wide text to UTF-8, for what leaves the program as bytes (file names, console output, files).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-16 surrogate pairs (where wchar_t is 16 bits) become one character; lone surrogates and
// values beyond U+10FFFF become U+FFFD.
std::string ToUtf8(std::wstring_view text);

}  // namespace platform
