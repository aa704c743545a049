// The two frame forms and the exchange's trace lines, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/Frames.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using frames::Form;

constexpr std::uint8_t kOld = 0xAA;  // what the command buffer held before

// An empty payload is passed to BuildCommand as a null pointer with length 0. The serial cases use
// a frame length of 65, which leaves 62 payload bytes after the count byte and the two bytes of
// the word.
struct CommandCase {
    const char* name;
    Form form;
    std::size_t frameLength;  // output report length on USB, buffer frame length on serial
    std::uint16_t word;
    Bytes payload;
    Bytes written;  // the bytes to write; empty when the frame does not fit
};

// Both forms send the word low byte first, so 0xD22D goes out as 2D D2. They differ in the first
// byte and in the returned length: serial counts the bytes after the first and returns just those
// plus one, while USB starts with 0x00 and returns the whole report length however short the
// payload is.
TEST(Frames, CommandFrameOfBothForms) {
    const std::vector<CommandCase> cases = {
        {"serial, no payload", Form::kSerial, 65, 0xD22D, {}, {0x02, 0x2D, 0xD2}},
        {"serial, interface version", Form::kSerial, 65, 0xFE01, {}, {0x02, 0x01, 0xFE}},
        {"serial, payload",
         Form::kSerial,
         65,
         0xD42B,
         {0x07, 0x08},
         {0x04, 0x2B, 0xD4, 0x07, 0x08}},
        {"serial, 62-byte payload fills the frame", Form::kSerial, 65, 0xF708, Bytes(62, 0x31),
         [] {
             // 0x40 is 64, the two bytes of the word plus 62 of payload, so the frame is 65 bytes
             // with the count byte itself.
             Bytes b{0x40, 0x08, 0xF7};
             b.insert(b.end(), 62, 0x31);
             return b;
         }()},
        {"serial, 63-byte payload does not fit", Form::kSerial, 65, 0xF708, Bytes(63, 0x31), {}},
        {"USB, no payload: the whole report, old bytes after the word",
         Form::kUsb,
         8,
         0xF807,
         {},
         {0x00, 0x07, 0xF8, kOld, kOld, kOld, kOld, kOld}},
        {"USB, payload", Form::kUsb, 8, 0xF50A, {1, 2, 3, 4}, {0x00, 0x0A, 0xF5, 1, 2, 3, 4, kOld}},
        {"USB, payload exactly fills the report",
         Form::kUsb,
         5,
         0xD42B,
         {0x07, 0x08},
         {0x00, 0x2B, 0xD4, 0x07, 0x08}},
        {"USB, payload longer than the report", Form::kUsb, 5, 0xF609, Bytes(8, 1), {}},
        {"USB, report too short for a command", Form::kUsb, 2, 0xF807, {}, {}},
    };
    for (const CommandCase& c : cases) {
        // One byte more than the frame may use, so that a write just past its end changes a kOld
        // byte and shows.
        Bytes buffer(c.frameLength + 1, kOld);
        const std::size_t length =
            frames::BuildCommand(c.form, buffer.data(), c.frameLength, c.word,
                                 c.payload.empty() ? nullptr : c.payload.data(),
                                 static_cast<std::uint16_t>(c.payload.size()));
        // This must stop the test on a mismatch, because the next check uses the length to form a
        // range in the buffer and a wrong one could run past its end.
        ASSERT_EQ(length, c.written.size()) << c.name;
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(length)), c.written)
            << c.name;
        // Nothing is written past the frame; a frame that does not fit writes nothing at all.
        const std::size_t touched = length == 0 ? 0 : 3 + c.payload.size();
        // The returned length is no guide here: the 8-byte USB report without payload returns 8,
        // yet only bytes 0 to 2 are written, so bytes 3 to 8 must still be kOld.
        for (std::size_t i = touched; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], kOld) << c.name << " byte " << i;
    }
}

// A null payload with length 2 still counts: the first byte is 2 + 2 = 4 and the frame is 5 bytes
// long, but the two payload places keep what the buffer held.
TEST(Frames, PayloadLengthWithoutPayloadKeepsTheBufferBytes) {
    Bytes buffer(66, kOld);
    ASSERT_EQ(frames::BuildCommand(Form::kSerial, buffer.data(), 65, 0xF708, nullptr, 2), 5u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), (Bytes{0x04, 0x08, 0xF7, kOld, kOld}));
}

struct ReplyCase {
    const char* name;
    Form form;
    Bytes received;
    std::size_t reportLength;
    bool valid;
};

// A serial reply is valid when its first byte equals the number of bytes received less one, so a
// lone 0x00 passes. A USB reply is judged by its length alone, and zero bytes fail even against a
// report length of 0. With nothing received there is no first byte to read, so the length has to
// be checked before the data.
TEST(Frames, ReplyValidity) {
    const std::vector<ReplyCase> cases = {
        {"serial, count matches", Form::kSerial, {0x02, 0x34, 0x12}, 65, true},
        {"serial, short but consistent", Form::kSerial, {0x01, 0x34}, 65, true},
        {"serial, count byte one too high", Form::kSerial, {0x03, 0x34, 0x12}, 65, false},
        {"serial, count byte too low", Form::kSerial, {0x01, 0x34, 0x12}, 65, false},
        {"serial, empty data", Form::kSerial, {0x00}, 65, true},
        {"serial, nothing", Form::kSerial, {}, 65, false},
        {"USB, full report of anything", Form::kUsb, Bytes(9, 0xEE), 9, true},
        {"USB, short report", Form::kUsb, Bytes(8, 0), 9, false},
        {"USB, nothing", Form::kUsb, {}, 0, false},
    };
    for (const ReplyCase& c : cases)
        EXPECT_EQ(
            frames::IsValidReply(c.form, c.received.data(), c.received.size(), c.reportLength),
            c.valid)
            << c.name;
}

// Serial reads one byte more than expected, for the count byte: 2 gives 3, and 64 just reaches 65.
// An expected length of 0 asks for the full 65, and 99 is cut to it. USB reads the whole report
// whatever is expected.
TEST(Frames, ReplyReadLength) {
    struct Case {
        Form form;
        std::uint16_t expected;
        std::size_t reportLength;
        std::size_t read;
    };
    const std::vector<Case> cases = {
        {Form::kSerial, 2, 65, 3},   {Form::kSerial, 0, 65, 65},
        {Form::kSerial, 64, 65, 65}, {Form::kSerial, 99, 65, 65},  // never past the reply buffer
        {Form::kUsb, 2, 65, 65},     {Form::kUsb, 0, 9, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frames::ReplyReadLength(c.form, c.expected, c.reportLength), c.read)
            << c.expected << " of " << c.reportLength;
}

TEST(Frames, TraceLines) {
    // Eighteen bytes, one more than the 17 a reply trace shows, so the final 99 must not appear in
    // it.
    const Bytes frame = {0x02, 0x34, 0x12, 0xFF, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 99};
    EXPECT_EQ(frames::CommandTrace(0xD22D), L"d22d? ");
    EXPECT_EQ(frames::CommandTrace(0), L"0000? ");
    EXPECT_EQ(frames::ReplyTrace(7, frame.data(), frame.size()),
              L"007ms 02 34 12 ff 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 ...\r\n");
    // The frame's fourth byte is 0xFF, but with a length of 3 it must print as 00: places past the
    // given length are filled with zeros, not read from the data. The time is padded to three
    // digits and grows beyond them when needed.
    EXPECT_EQ(frames::ReplyTrace(1234, frame.data(), 3),
              L"1234ms 02 34 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ...\r\n");
    // The time is decimal but the byte count is hexadecimal, so 0x12, which is 18 bytes, prints as
    // 0012.
    EXPECT_EQ(frames::TimeoutTrace(347, 0x12), L"Timed out..347ms, 0012 bytes read\r\n");
    EXPECT_EQ(frames::TimeoutTrace(5, 0), L"Timed out..005ms, 0000 bytes read\r\n");
    EXPECT_EQ(frames::TimeoutStatus(11), L"Timeout ... 11");
}

}  // namespace
