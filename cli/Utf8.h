// UTF-8 for everything the program reads from and writes to the outside (arguments, output,
// settings files); wide text inside, as the core keeps it.
#pragma once

#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace cli {

using platform::ToUtf8;
// Bytes that are not UTF-8 become U+FFFD.
std::wstring FromUtf8(std::string_view text);
// A file name as the system gave it: bytes that are not UTF-8 are kept as U+DC80 to U+DCFF,
// which the Linux file system turns back into the same bytes.
std::wstring FileNameFromUtf8(std::string_view bytes);

}  // namespace cli
