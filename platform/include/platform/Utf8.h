// UTF-8 for what crosses the program's edge as bytes (arguments, file names, console output,
// files); wide text inside.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-16 surrogate pairs (where wchar_t is 16 bits) become one character; lone surrogates and
// values beyond U+10FFFF become U+FFFD.
std::string ToUtf8(std::wstring_view text);
// Bytes that are not UTF-8 become U+FFFD.
std::wstring FromUtf8(std::string_view text);
// A file name as the system gave it: bytes that are not UTF-8 are kept as U+DC80 to U+DCFF,
// which the Linux file system turns back into the same bytes.
std::wstring FileNameFromUtf8(std::string_view bytes);

}  // namespace platform
