// The cleaner's 8-bit text converted with the thread's ANSI code page.
#pragma once

#include "platform/TextCodec.h"

namespace win32 {

class Win32TextCodec final : public platform::ITextCodec {
  public:
    std::wstring AnsiToWide(const std::uint8_t* bytes, std::size_t length) const override;
};

}  // namespace win32
