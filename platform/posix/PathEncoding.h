// File names: the program keeps wide text, the kernel takes bytes. Names are UTF-8; a byte of a
// name that is not UTF-8 is kept as the character U+DC80 to U+DCFF (a lone low surrogate, which
// UTF-8 never decodes to) by platform::FileNameFromUtf8, so that every name the system gives
// comes back byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace posix {

// The bytes of a name made by platform::FileNameFromUtf8 (or any wide text: UTF-8 for the rest).
std::string PathBytes(std::wstring_view path);

}  // namespace posix
