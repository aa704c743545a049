#include "PathEncoding.h"

#include "platform/Utf8.h"

namespace posix {

namespace {

constexpr char32_t kKeptByte = 0xDC00;  // + the byte, for bytes 0x80 to 0xFF

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        char32_t c = length == 1   ? lead
                     : length == 2 ? (lead & 0x1F)
                     : length == 3 ? (lead & 0x0F)
                                   : (lead & 0x07);
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8 either.
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= kLeast[length] && !(c >= 0xD800 && c < 0xE000) && c <= 0x10FFFF;
        if (!valid) {
            out.push_back(static_cast<wchar_t>(kKeptByte + lead));
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += length;
    }
    return out;
}

std::string PathBytes(std::wstring_view path) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        const bool kept = i < path.size() && static_cast<char32_t>(path[i]) >= kKeptByte + 0x80 &&
                          static_cast<char32_t>(path[i]) <= kKeptByte + 0xFF;
        if (!kept && i < path.size()) continue;
        out += platform::ToUtf8(path.substr(start, i - start));
        if (kept) out.push_back(static_cast<char>(static_cast<char32_t>(path[i]) - kKeptByte));
        start = i + 1;
    }
    return out;
}

}  // namespace posix
