// Conversion of the cleaner's 8-bit text to wide text with the ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ITextCodec {
  public:
    virtual ~ITextCodec() = default;
    virtual std::wstring AnsiToWide(const std::uint8_t* bytes, std::size_t length) const = 0;
};

// Windows-1252, the ANSI code page of Western systems; used where the OS has none.
class Windows1252Codec final : public ITextCodec {
  public:
    std::wstring AnsiToWide(const std::uint8_t* bytes, std::size_t length) const override;
};

// `text` in Windows-1252, a byte per character; empty when a character has no byte there or
// is the zero character.
std::optional<std::string> ToWindows1252(std::wstring_view text);

}  // namespace platform
