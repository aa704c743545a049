// Decoding of the cleaner's display text into two lines and a cursor column.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/Display.h"

namespace {

struct DecodeCase {
    const char* name;
    // The first half is length / 2 bytes, rounded down, and the second half is the rest: 34 splits
    // into 17 and 17, 35 into 17 and 18, 3 into 1 and 2.
    std::size_t length;
    std::string bytes;  // the first bytes of the text; the rest are zero
    std::wstring line1;
    std::wstring line2;
    // Index from 0 of the marked character in the first line; empty when nothing there is marked.
    std::optional<int> cursor;
};

std::vector<std::uint8_t> TextOf(const DecodeCase& c) {
    std::vector<std::uint8_t> text(c.bytes.begin(), c.bytes.end());
    // Fills with zeros up to the stated length; bytes beyond that length would be cut off.
    text.resize(c.length, 0);
    return text;
}

// Two halves of 17 bytes each for the start-up length 34.
std::string Halves(const std::string& first, const std::string& second) {
    std::string text = first;
    // The zeros keep the second half at index 17 even when the first text is shorter.
    text.resize(17, '\0');
    text += second;
    return text;
}

TEST(DisplayDecode, Cases) {
    // A marker is the character with its top bit set: 0xD3 less 0x80 is 0x53, the S at index 6 of
    // "Time  Set 10". Some literals are split after a hex escape because the escape would
    // otherwise take in a following e or C as another digit.
    const DecodeCase cases[] = {
        {"cursor at 6 shows the character without its marker", 34,
         Halves("Time  \xD3"
                "et 10",
                "Standby"),
         L"Time  Set 10", L"Standby", 6},
        {"0xDF is the degree sign in either line, never a cursor", 34,
         Halves("Temp 45\xDF"
                "C",
                "Tank 42\xDF"
                "C"),
         L"Temp 45\u00B0C", L"Tank 42\u00B0C", std::nullopt},
        {"only the first top-bit byte marks; the second is a character", 34,
         Halves("A\xC2\xE9", "x"), L"AB\u00E9", L"x", 1},
        {"a top-bit byte in the second half marks nothing", 34, Halves("Ready", "Caf\xE9"),
         L"Ready", L"Caf\u00E9", std::nullopt},
        {"arrows, several in one line", 34, Halves("\x01\x02 \x01\x01", "\x02\x02"),
         L"\u2191\u2193 \u2191\u2191", L"\u2193\u2193", std::nullopt},
        {"a zero byte at index 0 gives an empty first line", 34, Halves("", "Line two"), L"",
         L"Line two", std::nullopt},
        {"the last byte of each half always ends its line", 34,
         "0123456789ABCDEF!abcdefghijklmnop?", L"0123456789ABCDEF", L"abcdefghijklmnop",
         std::nullopt},
        {"length 35: the second line is bytes 17 to 33", 35, "0123456789ABCDEF!abcdefghijklmnopq?",
         L"0123456789ABCDEF", L"abcdefghijklmnopq", std::nullopt},
        {"a marker on the first half's last byte is gone with the line end", 34,
         Halves(std::string(16, 'x') + "\xC1", "y"), std::wstring(16, L'x'), L"y", std::nullopt},
        {"length 1 has no first half", 1, "\xC1", L"", L"", std::nullopt},
        {"length 2: each half is only its line end", 2, "AB", L"", L"", std::nullopt},
        {"length 3: one character on the second line", 3,
         "\xC1\xC2"
         "C",
         L"", L"\u00C2", std::nullopt},
        {"zero length", 0, "", L"", L"", std::nullopt},
    };
    const platform::Windows1252Codec codec;
    for (const DecodeCase& c : cases) {
        const std::vector<std::uint8_t> text = TextOf(c);
        const commands::DisplayView view = commands::DecodeDisplay(text, codec);
        // One loop runs all the cases, so the name tells which of them failed.
        EXPECT_EQ(view.line1, c.line1) << c.name;
        EXPECT_EQ(view.line2, c.line2) << c.name;
        EXPECT_EQ(view.cursor, c.cursor) << c.name;
    }
}

// The line break is there even when both lines are empty, and the cursor leaves no trace in the
// text.
TEST(DisplayDecode, ShownTextIsTwoRows) {
    const commands::DisplayView view{L"Mode", L"Auto", 2};
    EXPECT_EQ(view.Text(), L"Mode\r\nAuto");
    EXPECT_EQ(commands::DisplayView{}.Text(), L"\r\n");
}

TEST(DisplayDecode, LooksAtNoByteOutsideTheText) {
    // The text sits inside a larger block whose neighbouring bytes are not zero; nothing of
    // them may show up, and the block keeps its bytes.
    std::vector<std::uint8_t> block(40, 'Z');
    // With length 1 the first half is empty, so a line end written at its last index would land
    // before the span, on a Z that the final comparison checks.
    const std::span<const std::uint8_t> text(block.data() + 3, 1);
    const platform::Windows1252Codec codec;
    const commands::DisplayView view = commands::DecodeDisplay(text, codec);
    EXPECT_EQ(view.Text(), L"\r\n");
    EXPECT_EQ(block, std::vector<std::uint8_t>(40, 'Z'));
}

}  // namespace
