/*
 * Builds command frames, judges reply frames and formats the text that traces an exchange. The
 * functions keep no state, so the caller carries the form, the buffer and its lengths from one
 * call to the next. A serial reply is judged by its count byte, a USB reply by its length alone.
 */
#include "link/Frames.h"

#include <algorithm>
#include <cwchar>

namespace frames {

namespace {

constexpr std::size_t kHeaderBytes = 3;  // first byte, code, complement
constexpr std::size_t kTracedBytes = 17;

// The text has room for 127 characters; swprintf returns a negative value for a longer one, which
// then gives an empty string, not a cut one.
template <typename... Args>
std::wstring Printf(const wchar_t* format, Args... args) {
    wchar_t text[128];
    const int n = std::swprintf(text, sizeof text / sizeof text[0], format, args...);
    return n < 0 ? std::wstring() : std::wstring(text, static_cast<std::size_t>(n));
}

}  // namespace

std::size_t BuildCommand(Form form, std::uint8_t* frame, std::size_t frameLength,
                         std::uint16_t word, const std::uint8_t* payload, std::uint16_t n) {
    const std::size_t used = kHeaderBytes + n;
    // The serial count byte holds n + 2 in eight bits.
    if (used > frameLength || (form == Form::kSerial && n + 2u > 0xFFu)) return 0;
    // With n = 4 the count byte is 6 and the whole frame 7 bytes: the count leaves itself out.
    frame[0] = form == Form::kUsb ? 0 : static_cast<std::uint8_t>(n + 2);
    frame[1] = static_cast<std::uint8_t>(word);
    // The word goes out low byte first: 0x12ED is sent as ED 12.
    frame[2] = static_cast<std::uint8_t>(word >> 8);
    if (n > 0 && payload != nullptr) std::copy_n(payload, n, frame + kHeaderBytes);
    return form == Form::kUsb ? frameLength : used;
}

std::size_t ReplyReadLength(Form form, std::uint16_t expected, std::size_t reportLength) {
    if (form == Form::kUsb || expected == 0) return reportLength;
    // An expected count of 8 reads 9 bytes, the count byte included.
    return std::min<std::size_t>(expected + 1u, reportLength);
}

bool IsValidReply(Form form, const std::uint8_t* frame, std::size_t count,
                  std::size_t reportLength) {
    if (form == Form::kUsb) return count > 0 && count == reportLength;
    // The count test comes first, so frame[0] is not read from an empty reply.
    return count > 0 && count == frame[0] + 1u;
}

std::wstring CommandTrace(std::uint16_t word) {
    return Printf(L"%04x? ", unsigned{word});
}

std::wstring ReplyTrace(std::uint32_t elapsedMs, const std::uint8_t* frame, std::size_t length) {
    std::wstring line = Printf(L"%03dms", static_cast<int>(elapsedMs));
    for (std::size_t i = 0; i < kTracedBytes; ++i)
        line += Printf(L" %02x", i < length ? unsigned{frame[i]} : 0u);
    return line + L" ...\r\n";
}

std::wstring TimeoutTrace(std::uint32_t elapsedMs, std::size_t count) {
    return Printf(L"Timed out..%03dms, %04x bytes read\r\n", static_cast<int>(elapsedMs),
                  static_cast<unsigned>(count));
}

std::wstring TimeoutStatus(std::int32_t timeouts) {
    return Printf(L"Timeout ... %d", static_cast<int>(timeouts));
}

}  // namespace frames
