// The header that opens every downloaded cycle log: which cleaner the log came from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cyclelog {

inline constexpr std::size_t kLogHeaderLength = 25;
using LogHeader = std::array<std::uint8_t, kLogHeaderLength>;

// "Serial number " and the ESN's first seven characters, each cut to its low 8 bits, then
// CR LF CR LF. A shorter ESN (an empty one after a failed read too) leaves the rest of its
// field blank, so the header always has the same 25-byte form.
LogHeader MakeLogHeader(std::wstring_view esn);

}  // namespace cyclelog
