/*
 * Splits the name at kept-byte characters, converting the runs between them to UTF-8 and emitting
 * each kept byte raw.
 */
#include "PathEncoding.h"

#include "platform/Utf8.h"

namespace posix {

namespace {

constexpr char32_t kKeptByte = 0xDC00;  // + the byte, for bytes 0x80 to 0xFF

}  // namespace

std::string PathBytes(std::wstring_view path) {
    std::string out;
    std::size_t start = 0;
    // Goes one step past the end to flush the last run.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        const bool kept = i < path.size() && static_cast<char32_t>(path[i]) >= kKeptByte + 0x80 &&
                          static_cast<char32_t>(path[i]) <= kKeptByte + 0xFF;
        if (!kept && i < path.size()) continue;
        out += platform::ToUtf8(path.substr(start, i - start));
        // U+DCE9 gives back the byte 0xE9.
        if (kept) out.push_back(static_cast<char>(static_cast<char32_t>(path[i]) - kKeptByte));
        start = i + 1;
    }
    return out;
}

}  // namespace posix
