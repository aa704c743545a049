/*
 * Converts Windows-1252 bytes to wide text and back through one shared table, so every byte except
 * zero survives the round trip. Decoding accepts any byte; encoding gives up on the whole text at
 * the first character without a byte.
 */
#include "platform/TextCodec.h"

namespace platform {

namespace {
// 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined map to their C1 control code,
// as the Windows conversion does.
constexpr wchar_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

std::wstring Windows1252Codec::AnsiToWide(const std::uint8_t* bytes, std::size_t length) const {
    std::wstring text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = bytes[i];
        text.push_back(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : static_cast<wchar_t>(b));
    }
    return text;
}

std::optional<std::string> ToWindows1252(std::wstring_view text) {
    std::string bytes;
    for (wchar_t c : text) {
        // Zero is refused, and 0x80 to 0x9F must be found in the table: U+0081 is there, U+0080 is
        // not and fails.
        int byte = c >= 0x01 && c <= 0xFF && (c < 0x80 || c >= 0xA0) ? static_cast<int>(c) : -1;
        for (int high = 0x80; high < 0xA0 && byte < 0; ++high) {
            if (kHighControls[high - 0x80] == c) byte = high;
        }
        if (byte < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

}  // namespace platform
