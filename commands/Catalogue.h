// The cleaner's command catalogue: every command the window sends, as its 16-bit command word.
// A word carries the code in its low byte and the code's one's complement in its high byte and
// goes out low byte first; the cleaner checks the pair to tell a command from line noise.
#pragma once

#include <cstdint>

// The word of a command code: the code, then its one's complement.
constexpr std::uint16_t CommandWord(std::uint8_t code) {
    return static_cast<std::uint16_t>(code | ((0xFFu - code) << 8));
}

// No command: the link operations then only discard unread input and, for a query, read.
inline constexpr std::uint16_t CMD_NONE = 0;

inline constexpr std::uint16_t CMD_GET_INTERFACE_VERSION = CommandWord(0x01);
inline constexpr std::uint16_t CMD_SET_HS_LIMIT = CommandWord(0x02);
inline constexpr std::uint16_t CMD_GET_HS_LIMIT = CommandWord(0x03);
inline constexpr std::uint16_t CMD_SET_EMPTY_FREQ = CommandWord(0x04);
inline constexpr std::uint16_t CMD_GET_EMPTY_FREQ = CommandWord(0x05);
inline constexpr std::uint16_t CMD_REBOOT = CommandWord(0x06);
inline constexpr std::uint16_t CMD_GET_ESN = CommandWord(0x07);
inline constexpr std::uint16_t CMD_SET_ESN = CommandWord(0x08);
inline constexpr std::uint16_t CMD_SET_CLOCK = CommandWord(0x09);
inline constexpr std::uint16_t CMD_GET_LOG_CHUNK = CommandWord(0x0A);
inline constexpr std::uint16_t CMD_SAVE_TO_FLASH = CommandWord(0x0B);
inline constexpr std::uint16_t CMD_ENTER_SERVICE = CommandWord(0x0C);
inline constexpr std::uint16_t CMD_EXIT_SERVICE = CommandWord(0x0D);
inline constexpr std::uint16_t CMD_GET_POWER_CAL = CommandWord(0x0E);
inline constexpr std::uint16_t CMD_SET_POWER_CAL = CommandWord(0x0F);
inline constexpr std::uint16_t CMD_KEY_PLUS = CommandWord(0x10);
inline constexpr std::uint16_t CMD_KEY_MINUS = CommandWord(0x11);
inline constexpr std::uint16_t CMD_KEY_RIGHT = CommandWord(0x12);
inline constexpr std::uint16_t CMD_KEY_LEFT = CommandWord(0x13);
inline constexpr std::uint16_t CMD_GET_TEMP_CAL = CommandWord(0x14);
inline constexpr std::uint16_t CMD_SET_TEMP_CAL = CommandWord(0x15);
inline constexpr std::uint16_t CMD_GET_PCB_TEMP = CommandWord(0x16);
inline constexpr std::uint16_t CMD_GET_TANK_TEMP = CommandWord(0x17);
inline constexpr std::uint16_t CMD_RUN = CommandWord(0x18);
inline constexpr std::uint16_t CMD_STOP = CommandWord(0x19);
inline constexpr std::uint16_t CMD_CLEAR_LOG = CommandWord(0x1A);
inline constexpr std::uint16_t CMD_GET_PREREG_VOLTS = CommandWord(0x1B);
inline constexpr std::uint16_t CMD_GET_PHASE = CommandWord(0x1C);
inline constexpr std::uint16_t CMD_GET_CURRENT = CommandWord(0x1D);
inline constexpr std::uint16_t CMD_GET_FREQUENCY = CommandWord(0x1E);
inline constexpr std::uint16_t CMD_GET_RECORD_COUNT = CommandWord(0x1F);
inline constexpr std::uint16_t CMD_GET_FIRMWARE = CommandWord(0x20);
inline constexpr std::uint16_t CMD_RESET_DEFAULTS = CommandWord(0x21);
inline constexpr std::uint16_t CMD_GET_RUN_TIME = CommandWord(0x22);
inline constexpr std::uint16_t CMD_SET_RUN_TIME = CommandWord(0x23);
inline constexpr std::uint16_t CMD_GET_MODEL = CommandWord(0x24);
inline constexpr std::uint16_t CMD_SET_MODEL = CommandWord(0x25);
inline constexpr std::uint16_t CMD_GET_FIRST_DATE = CommandWord(0x26);
inline constexpr std::uint16_t CMD_SET_FIRST_DATE = CommandWord(0x27);
inline constexpr std::uint16_t CMD_GET_DISPLAY = CommandWord(0x28);
inline constexpr std::uint16_t CMD_GET_DISPLAY_LEN = CommandWord(0x29);
inline constexpr std::uint16_t CMD_GET_LOG_RECORD_LEN = CommandWord(0x2A);
inline constexpr std::uint16_t CMD_KEY_SHIFT_LEFT = CommandWord(0x2B);
inline constexpr std::uint16_t CMD_SET_UPPER_FREQ = CommandWord(0x2C);
inline constexpr std::uint16_t CMD_GET_UPPER_FREQ = CommandWord(0x2D);
