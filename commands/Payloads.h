// Payloads of the set commands and decoders of the cleaner's numeric replies, with the
// conversions between the window's units and the wire's. Pure functions of their arguments.
// Every integer on the wire is unsigned and little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/Clock.h"

namespace commands {

// The ESN travels as exactly this many characters and a zero byte.
inline constexpr std::size_t kEsnChars = 7;

// Payload of CMD_KEY_SHIFT_LEFT, always the same two bytes.
inline constexpr std::array<std::uint8_t, 2> kShiftLeftPayload = {0x07, 0x08};

std::array<std::uint8_t, 2> Le16(std::uint16_t value);
std::array<std::uint8_t, 4> Le32(std::uint32_t value);
// The value of the first 1 to 4 bytes, low byte first; a shorter value is zero-extended.
std::uint32_t ReadLe(std::span<const std::uint8_t> bytes);

// The ESN cut to its first seven characters or filled up to seven with blanks.
std::wstring FitEsn(const std::wstring& esn);
// The fitted ESN, each character cut to the low 8 bits of its code, then a zero byte.
std::array<std::uint8_t, kEsnChars + 1> EsnPayload(const std::wstring& esn);

// CMD_SET_CLOCK: year + 48 (low 8 bits), 0, day, month, hour, weekday (1 = Sunday), second,
// minute; without a local time the bytes the cleaner takes for "no time".
std::array<std::uint8_t, 8> ClockPayload(const std::optional<platform::LocalTime>& time);

// CMD_GET_LOG_CHUNK: record index, offset inside the record and chunk length.
std::array<std::uint8_t, 6> ChunkRequest(std::uint16_t record, std::uint16_t offset,
                                         std::uint16_t length);

// Frequencies: Hz in the window, units of 10 Hz on the wire (truncated toward zero).
std::uint16_t FreqToWire(std::int32_t hz);
std::int32_t FreqFromWire(std::uint16_t tensOfHz);
// Run time: minutes in the window, seconds on the wire (product modulo 2^32).
std::uint32_t RunTimeToWire(std::uint32_t minutes);
std::uint32_t RunTimeFromWire(std::uint32_t seconds);
// The low 16 bits of a plain number (HS limit, calibrations).
std::uint16_t Low16(std::int32_t value);

// "major.minor" from the interface version, major in the high byte.
std::wstring InterfaceVersionText(std::uint16_t version);

}  // namespace commands
