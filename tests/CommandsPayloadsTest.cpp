// Set-command payloads, unit conversions and reply decoders, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/Payloads.h"

using namespace commands;

namespace {

// The payload builders return arrays of different sizes. Copied into a vector, each can be
// compared with a literal of any length, so a wrong size shows up as a failed expectation instead
// of a compile error.
template <std::size_t N>
std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

struct EsnCase {
    std::wstring esn;
    std::wstring fitted;
    std::vector<std::uint8_t> payload;
};

// Short text is padded with spaces and long text cut at seven characters. The last case separates
// the two functions: FitEsn keeps U+20AC whole, while EsnPayload sends just its low byte, 0xAC.
TEST(EsnPayload, FitsToSevenCharactersOfEightBitsAndAZeroByte) {
    const EsnCase cases[] = {
        {L"AB12", L"AB12   ", {0x41, 0x42, 0x31, 0x32, 0x20, 0x20, 0x20, 0x00}},
        {L"ABCDEFGHIJ", L"ABCDEFG", {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x00}},
        {L"", L"       ", {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00}},
        {L"QV10042", L"QV10042", {0x51, 0x56, 0x31, 0x30, 0x30, 0x34, 0x32, 0x00}},
        {L"\u00E9\u20AC", L"\u00E9\u20AC     ", {0xE9, 0xAC, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00}},
    };
    for (const EsnCase& c : cases) {
        EXPECT_EQ(FitEsn(c.esn), c.fitted);
        EXPECT_EQ(Bytes(EsnPayload(c.esn)), c.payload);
    }
}

TEST(ClockPayload, LocalTimeAndNoTime) {
    // Wednesday 7 March 2001 14:05:09; the wire counts weekdays from 1 = Sunday.
    const platform::LocalTime wednesday{2001, 3, 7, 3, 14, 5, 9};
    // Byte order on the wire: year less 2000, zero, day, month, hour, weekday, second, minute. The
    // second goes before the minute, and the weekday is one above the LocalTime value, so
    // Wednesday's 3 becomes 4.
    EXPECT_EQ(Bytes(ClockPayload(wednesday)),
              (std::vector<std::uint8_t>{0x01, 0x00, 0x07, 0x03, 0x0E, 0x04, 0x09, 0x05}));
    // Saturday 31 December 2255 23:59:58: the year byte wraps after 2255 + 48.
    const platform::LocalTime saturday{2255, 12, 31, 6, 23, 59, 58};
    EXPECT_EQ(Bytes(ClockPayload(saturday)),
              (std::vector<std::uint8_t>{0xFF, 0x00, 31, 12, 23, 7, 58, 59}));
    const platform::LocalTime sunday2000{2000, 1, 2, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(ClockPayload(sunday2000)),
              (std::vector<std::uint8_t>{0x00, 0x00, 2, 1, 0, 1, 0, 0}));
    // Without a time the payload still has its eight bytes. Hour, second and minute are 0xFF, and
    // day, month and weekday are 0, values that no real time yields in those places.
    EXPECT_EQ(Bytes(ClockPayload(std::nullopt)),
              (std::vector<std::uint8_t>{0x30, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF}));
}

TEST(ChunkRequest, RecordOffsetLengthLowByteFirst) {
    EXPECT_EQ(Bytes(ChunkRequest(0x0102, 0x0304, 0x0040)),
              (std::vector<std::uint8_t>{0x02, 0x01, 0x04, 0x03, 0x40, 0x00}));
}

TEST(Payloads, ShiftLeftAndLittleEndian) {
    EXPECT_EQ(Bytes(kShiftLeftPayload), (std::vector<std::uint8_t>{0x07, 0x08}));
    EXPECT_EQ(Bytes(Le16(0x12B0)), (std::vector<std::uint8_t>{0xB0, 0x12}));
    EXPECT_EQ(Bytes(Le32(0x12345678)), (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}));
}

struct ReadCase {
    std::vector<std::uint8_t> bytes;
    std::uint32_t value;
};

// Bytes with the top bit set must not be sign-extended: 0xFE reads as 254. An empty input reads as
// 0.
TEST(ReadLe, OneToFourBytesZeroExtended) {
    const ReadCase cases[] = {
        {{0xFE}, 0xFE},
        {{0xB0, 0x12}, 4784},
        {{0x34, 0x12}, 0x1234},
        {{0x77, 0x00, 0x00, 0x00}, 119},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
        {{}, 0},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(ReadLe(c.bytes), c.value);
}

struct ConversionCase {
    std::uint32_t minutes;
    std::uint32_t seconds;
};

TEST(Conversions, RunTimeMinutesToSecondsModulo2To32) {
    // 71582788 * 60 is 4294967280 and still fits in 32 bits. One minute more gives 4294967340,
    // which wraps to 44.
    const ConversionCase toWire[] = {
        {1, 60}, {0, 0}, {71582788, 4294967280u}, {71582789, 44}, {4294967295u, 4294967236u}};
    for (const ConversionCase& c : toWire) EXPECT_EQ(RunTimeToWire(c.minutes), c.seconds);
    // Read these pairs from right to left: seconds go in, whole minutes come out. The remainder is
    // dropped, so 119 seconds give 1 minute and 59 give 0.
    const ConversionCase fromWire[] = {{1, 119}, {1, 60}, {0, 59}, {71582788, 4294967295u}};
    for (const ConversionCase& c : fromWire) EXPECT_EQ(RunTimeFromWire(c.seconds), c.minutes);
}

// A round trip loses the last digit: 47845 goes out as 4784 and comes back as 47840. The largest
// wire value gives 655350, so the result needs more than 16 bits.
TEST(Conversions, FrequencyInTensOfHzTruncated) {
    EXPECT_EQ(FreqToWire(47845), 4784);
    EXPECT_EQ(FreqToWire(60000), 6000);
    EXPECT_EQ(FreqToWire(70009), 7000);
    EXPECT_EQ(FreqFromWire(4784), 47840);
    EXPECT_EQ(FreqFromWire(65535), 655350);
}

TEST(Conversions, PlainNumbersTakeTheirLow16Bits) {
    EXPECT_EQ(Low16(85), 85);
    EXPECT_EQ(Low16(0x12345), 0x2345);
    EXPECT_EQ(Low16(-1), 0xFFFF);
}

TEST(InterfaceVersionText, MajorInHighByte) {
    // Both bytes are printed in decimal without padding: 0x12 is 18 and 0x34 is 52.
    EXPECT_EQ(InterfaceVersionText(0x1234), L"18.52");
    EXPECT_EQ(InterfaceVersionText(0x0102), L"1.2");
    EXPECT_EQ(InterfaceVersionText(0), L"0.0");
    EXPECT_EQ(InterfaceVersionText(0xFFFF), L"255.255");
}

}  // namespace
