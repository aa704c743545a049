/*
 * Builds a table of the character each byte shows as, then looks each character of the ESN up in
 * it and writes the byte's number as a character. The first failure ends the call with no text.
 */
#include "EsnBytes.h"

#include <array>

#include "Utf8.h"
#include "commands/Payloads.h"

namespace cli {

std::optional<std::wstring> EsnBoxText(const std::wstring& esn, const platform::ITextCodec& codec,
                                       std::string& error) {
    if (esn.size() > commands::kEsnChars) {
        error = "\"" + ToUtf8(esn) + "\" has " + std::to_string(esn.size()) +
                " characters; the cleaner holds " + std::to_string(commands::kEsnChars);
        return std::nullopt;
    }
    // The codec's table read backwards: every byte but zero, and the character it shows as.
    std::array<wchar_t, 256> shown{};
    for (unsigned b = 1; b < shown.size(); ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::wstring one = codec.AnsiToWide(&byte, 1);
        shown[b] = one.size() == 1 ? one[0] : L'\0';
    }
    std::wstring box;
    for (wchar_t c : esn) {
        // The lowest matching byte wins, and 0 is never tried. A zero character must not match the
        // slots left at zero, so it runs to 256, the not-found value. The euro sign, byte 0x80,
        // becomes the character 0x80.
        unsigned byte = 1;
        while (byte < shown.size() && (shown[byte] != c || c == L'\0')) ++byte;
        if (byte == shown.size()) {
            error = "\"" + ToUtf8(std::wstring(1, c)) +
                    "\" is not in the cleaner's character set (Windows-1252)";
            return std::nullopt;
        }
        box.push_back(static_cast<wchar_t>(byte));
    }
    return box;
}

}  // namespace cli
