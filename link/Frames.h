// The two frame forms of the cleaner protocol and the trace lines of an exchange, as pure
// functions over byte buffers.
//
// Serial command frame: count byte (n + 2), code, complement, n payload bytes.
// USB command frame: one output report: report ID 0, code, complement, payload, and whatever
// the buffer held after it.
// Serial reply frame: count byte k, then k data bytes. USB reply frame: one input report whose
// first byte (the report ID) is not examined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace frames {

enum class Form { kSerial, kUsb };

// Lays out a command frame in `frame`, a buffer of at least `frameLength` bytes (the output
// report length on USB, the command buffer's frame length on the serial link). Only the first
// byte, the word and the payload are written. Returns the number of bytes to write, or 0 when
// the frame does not fit, in which case nothing is written.
std::size_t BuildCommand(Form form, std::uint8_t* frame, std::size_t frameLength,
                         std::uint16_t word, const std::uint8_t* payload, std::uint16_t n);

// Bytes to read for one reply frame: the whole report on USB; on the serial link the count
// byte and N data bytes when N is given, else a whole frame. Never more than `reportLength`.
std::size_t ReplyReadLength(Form form, std::uint16_t expected, std::size_t reportLength);

// A reply is valid when a whole, non-empty report arrived (USB) or when its count byte matches
// the number of bytes that follow it (serial).
bool IsValidReply(Form form, const std::uint8_t* frame, std::size_t count,
                  std::size_t reportLength);

// "%04x? ": the trace of a command word, continued by the reply's trace.
std::wstring CommandTrace(std::uint16_t word);

// "%03dms" and the first 17 bytes of the reply frame as received, then " ...\r\n". `frame`
// holds `length` bytes; positions beyond them are shown as 00.
std::wstring ReplyTrace(std::uint32_t elapsedMs, const std::uint8_t* frame, std::size_t length);

// "Timed out..%03dms, %04x bytes read\r\n".
std::wstring TimeoutTrace(std::uint32_t elapsedMs, std::size_t count);

// "Timeout ... %d", the front-panel status after an invalid reply.
std::wstring TimeoutStatus(std::int32_t timeouts);

}  // namespace frames
