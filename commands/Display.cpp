#include "commands/Display.h"

#include <algorithm>
#include <vector>

namespace commands {

namespace {

// Byte 0xDF is the cleaner's degree sign, never a cursor marker.
constexpr std::uint8_t kDegreeByte = 0xDF;
constexpr std::uint8_t kCursorBit = 0x80;

// The bytes of one half, from its start up to its first zero byte, converted and with the
// cleaner's degree sign and arrows in their Unicode form.
std::wstring LineText(std::span<const std::uint8_t> half, const platform::ITextCodec& codec) {
    const auto end = std::find(half.begin(), half.end(), std::uint8_t{0});
    std::wstring line = codec.AnsiToWide(half.data(), static_cast<std::size_t>(end - half.begin()));
    std::replace(line.begin(), line.end(), L'\u00DF', L'\u00B0');
    std::replace(line.begin(), line.end(), L'\u0001', L'\u2191');
    std::replace(line.begin(), line.end(), L'\u0002', L'\u2193');
    return line;
}

}  // namespace

DisplayView DecodeDisplay(std::span<const std::uint8_t> text, const platform::ITextCodec& codec) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const std::size_t h = bytes.size() / 2;
    // Each half ends its line; with a length of 1 there is no first half to end.
    if (h > 0) bytes[h - 1] = 0;
    if (!bytes.empty()) bytes.back() = 0;

    DisplayView view;
    for (std::size_t i = 0; i < h; ++i) {
        if (bytes[i] != kDegreeByte && (bytes[i] & kCursorBit) != 0) {
            bytes[i] = static_cast<std::uint8_t>(bytes[i] & ~kCursorBit);
            view.cursor = static_cast<int>(i);
            break;
        }
    }
    const std::span<const std::uint8_t> all(bytes);
    view.line1 = LineText(all.first(h), codec);
    view.line2 = LineText(all.subspan(h), codec);
    return view;
}

int DisplayCharHeightTwips(int clientHeight, int pixelsPerInch) {
    constexpr int kTwipsPerPixel = 7;
    constexpr int kBaseDpi = 96;
    if (pixelsPerInch <= 0) pixelsPerInch = kBaseDpi;
    // Rounded to the nearest twip.
    const long long scaled = static_cast<long long>(kTwipsPerPixel) * clientHeight * kBaseDpi;
    return static_cast<int>((scaled + pixelsPerInch / 2) / pixelsPerInch);
}

}  // namespace commands
