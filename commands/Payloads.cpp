/*
 * Turns window values into the byte arrays that commands carry, and reply bytes back into numbers.
 * A put chains a unit conversion with Le16 or Le32; a get runs ReadLe and then the reverse
 * conversion. Nothing here reports an error: values too large for their field lose their high
 * bits.
 */
#include "commands/Payloads.h"

#include <algorithm>

namespace commands {

namespace {
std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
}  // namespace

// Shifts fix the byte order whatever the host's own is: 0x1234 becomes 0x34, 0x12.
std::array<std::uint8_t, 2> Le16(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

std::array<std::uint8_t, 4> Le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::uint32_t ReadLe(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    // The cap keeps the shift below at most 24 bits; an empty span yields 0.
    const std::size_t count = std::min<std::size_t>(bytes.size(), 4);
    for (std::size_t i = 0; i < count; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
    return value;
}

std::wstring FitEsn(const std::wstring& esn) {
    std::wstring fitted = esn.substr(0, kEsnChars);
    fitted.resize(kEsnChars, L' ');
    return fitted;
}

std::array<std::uint8_t, kEsnChars + 1> EsnPayload(const std::wstring& esn) {
    const std::wstring fitted = FitEsn(esn);
    // Starts zeroed, so the last byte, which the loop never reaches, is the terminator.
    std::array<std::uint8_t, kEsnChars + 1> payload{};
    for (std::size_t i = 0; i < kEsnChars; ++i) {
        payload[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(fitted[i]) & 0xFF);
    }
    return payload;
}

// A year of 2024 gives 2072, or 0x818, of which Byte keeps 0x18.
std::array<std::uint8_t, 8> ClockPayload(const std::optional<platform::LocalTime>& time) {
    if (!time) return {0x30, 0, 0, 0, 0xFF, 0, 0xFF, 0xFF};
    // The cleaner counts weekdays from 1 = Sunday; LocalTime counts from 0 = Sunday.
    return {Byte(time->year + 48), 0,
            Byte(time->day),       Byte(time->month),
            Byte(time->hour),      Byte(time->dayOfWeek + 1),
            Byte(time->second),    Byte(time->minute)};
}

std::array<std::uint8_t, 6> ChunkRequest(std::uint16_t record, std::uint16_t offset,
                                         std::uint16_t length) {
    const auto r = Le16(record);
    const auto o = Le16(offset);
    const auto l = Le16(length);
    return {r[0], r[1], o[0], o[1], l[0], l[1]};
}

// 1239 Hz is sent as 123 and reads back as 1230; from 655360 Hz on, the 16-bit result wraps.
std::uint16_t FreqToWire(std::int32_t hz) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(hz / 10));
}

std::int32_t FreqFromWire(std::uint16_t tensOfHz) {
    return std::int32_t{tensOfHz} * 10;
}

std::uint32_t RunTimeToWire(std::uint32_t minutes) {
    return minutes * 60u;
}

// Drops the odd seconds: 119 becomes 1 minute, which a later put writes as 60.
std::uint32_t RunTimeFromWire(std::uint32_t seconds) {
    return seconds / 60u;
}

// A negative value wraps, so -1 is sent as 65535.
std::uint16_t Low16(std::int32_t value) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value));
}

// The minor part is not padded: 0x010A gives "1.10", 0x0101 gives "1.1".
std::wstring InterfaceVersionText(std::uint16_t version) {
    return std::to_wstring(version / 256) + L"." + std::to_wstring(version % 256);
}

}  // namespace commands
