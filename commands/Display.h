// Decoding of the cleaner's display text: two lines of characters, each half of the text ending
// in a zero byte, and a cursor marked by the top bit of one byte of the first half.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/TextCodec.h"

namespace commands {

struct DisplayView {
    std::wstring line1;
    std::wstring line2;
    // Column of the cursor in the first line; empty when the first half holds no marker.
    std::optional<int> cursor;

    // The text of the front-panel display: the two lines on two rows.
    std::wstring Text() const { return line1 + L"\r\n" + line2; }
};

// Decodes a display text of `text.size()` bytes (the display length). The first half is
// text[0, h) and the second text[h, size) with h = size / 2; the last byte of each half ends
// its line whatever it holds. Only bytes inside `text` are looked at.
DisplayView DecodeDisplay(std::span<const std::uint8_t> text, const platform::ITextCodec& codec);

// The display's character height in twips for a client height of `clientHeight` pixels on a
// control that converts twips at `pixelsPerInch`: 7 twips per pixel at 96 pixels per inch, so
// that two lines fill the display. Twips do not grow with the DPI while pixels do, so the twips
// per pixel shrink as the DPI grows and the text keeps its share of the client height.
int DisplayCharHeightTwips(int clientHeight, int pixelsPerInch);

}  // namespace commands
