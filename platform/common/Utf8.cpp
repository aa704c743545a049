/*
 * Converts between wide text and UTF-8 for a wchar_t of 16 or 32 bits. No conversion fails: ToUtf8
 * and FromUtf8 put U+FFFD where the input is malformed, while FileNameFromUtf8 keeps each
 * undecodable byte as a lone low surrogate. ToUtf8 does not turn such a surrogate back into its
 * byte but replaces it as well.
 */
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Does not check `c`, so the caller must have replaced surrogates and values above 0x10FFFF.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            // Clears the upper bits that sign extension sets where wchar_t is signed.
            c &= 0xFFFF;
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
                const char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low < 0xE000) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = kReplacement;
        Append(out, c);
    }
    return out;
}

namespace {

// Kept bytes are 0x80 or higher, so they land in DC80 to DCFF, which valid UTF-8 never decodes to.
constexpr char32_t kKeptByte = 0xDC00;  // + the byte

void AppendWide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(c));
}

}  // namespace

namespace {

std::wstring Decode(std::string_view text, bool keepBytes) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // The smallest code point that needs this length; it exposes overlong forms such as C0 AF,
        // which decodes to 0x2F.
        char32_t min = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
            min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
            min = 0x10000;
        } else {
            AppendWide(out, keepBytes ? kKeptByte + lead : kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool valid = true;
        for (int k = 0; k < extra; ++k, ++j) {
            // `j` stays on the offending byte, which may itself begin the next character.
            if (j >= text.size() || (static_cast<std::uint8_t>(text[j]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (static_cast<std::uint8_t>(text[j]) & 0x3F);
        }
        if (!valid || c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            if (keepBytes) {
                // Only the lead is consumed; the bytes after it are tried afresh, so none is lost:
                // a final E2 82 becomes DCE2 DC82.
                AppendWide(out, kKeptByte + lead);
                ++i;
                continue;
            }
            AppendWide(out, kReplacement);
            // One replacement covers the whole bad sequence: E2 82 41 gives U+FFFD and then "A".
            i = valid ? j : std::max(j, i + 1);
            continue;
        }
        AppendWide(out, c);
        i = j;
    }
    return out;
}

}  // namespace

std::wstring FromUtf8(std::string_view text) {
    return Decode(text, false);
}

std::wstring FileNameFromUtf8(std::string_view bytes) {
    return Decode(bytes, true);
}

}  // namespace platform
