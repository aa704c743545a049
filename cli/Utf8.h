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

}  // namespace cli
