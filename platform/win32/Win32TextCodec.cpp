/*
 * Converts 8-bit text to UTF-16 in two calls, one to measure and one to fill; failure gives an
 * empty string.
 */
#include "platform/win32/Win32TextCodec.h"

#include <windows.h>

#include <limits>

namespace win32 {

std::wstring Win32TextCodec::AnsiToWide(const std::uint8_t* bytes, std::size_t length) const {
    if (bytes == nullptr || length == 0) return {};
    // The system call takes an int, and a length of -1 would mean zero-terminated text.
    if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    const char* text = reinterpret_cast<const char*>(bytes);
    const int size = static_cast<int>(length);
    const int wide = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text, size, nullptr, 0);
    if (wide <= 0) return {};
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    const int written = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text, size, out.data(), wide);
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

}  // namespace win32
