// The ESN as the cleaner keeps it: up to seven bytes of its 8-bit character set, Windows-1252,
// the same set the window shows the ESN in. The window's write-back sends the low 8 bits of
// each character of its ESN box, so the command line puts each byte into the box as the
// character of that code: what the cleaner receives is the encoded text, byte for byte.
#pragma once

#include <optional>
#include <string>

#include "platform/TextCodec.h"

namespace cli {

// The box text whose characters carry the bytes of `esn` in the cleaner's character set;
// empty, with the reason in `error`, when a character has no byte there (or is the zero byte
// that ends the ESN) or there are more characters than the cleaner holds.
std::optional<std::wstring> EsnBoxText(const std::wstring& esn, const platform::ITextCodec& codec,
                                       std::string& error);

}  // namespace cli
