/*
 * Feeds hand-written HID descriptor bytes through the parser and compares the report lengths it
 * works out. The first test walks a table of sound and broken descriptors; the second parses back
 * descriptors that the simulator generates, so generator and parser must agree on what a length
 * means. A length includes one report ID byte even where the descriptor has no IDs, so 64 data
 * bytes count as 65.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/HidReportDescriptor.h"
#include "program/ReportDescriptor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct DescriptorCase {
    const char* name;
    Bytes descriptor;
    bool valid;
    // Filled in the order input, output, feature, numbered; unread where valid is false. A type
    // without reports stays 0, not 1. Bits add up before they are rounded: 3 + 5 + 16 + 4 = 28
    // bits make 4 bytes, and the ID byte makes 5.
    platform::HidReportLengths expected;
};

// Report descriptors of the kinds devices ship, and broken ones.
const DescriptorCase kCases[] = {
    {"vendor reports without ids, 64 bytes each way",
     {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
      0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0},
     true,
     {65, 65, 0, false}},
    {"vendor reports with ids: the longest report of each type counts",
     {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75,
      0x08, 0x85, 0x01, 0x95, 0x08, 0x81, 0x02,  // input id 1: 8 bytes
      0x85, 0x02, 0x95, 0x20, 0x81, 0x02,        // input id 2: 32 bytes
      0x85, 0x03, 0x95, 0x10, 0x91, 0x02,        // output id 3: 16 bytes
      0x85, 0x04, 0x95, 0x04, 0xB1, 0x02,        // feature id 4: 4 bytes
      0xC0},
     true,
     {33, 17, 5, true}},
    {"several main items of one report add up, bits rounded up to bytes",
     {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81,
      0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x01, 0x75, 0x08, 0x95, 0x02,
      0x81, 0x06, 0x75, 0x04, 0x95, 0x01, 0x81, 0x06, 0xC0},
     true,
     {5, 0, 0, false}},
    {"a long item is skipped",
     {0xFE, 0x03, 0x10, 0xAA, 0xBB, 0xCC, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02},
     true,
     {3, 0, 0, false}},
    {"four-byte item data and a two-byte report count",
     {0x77, 0x08, 0x00, 0x00, 0x00, 0x96, 0x00, 0x01, 0x91, 0x02},
     true,
     {0, 257, 0, false}},
    {"push and pop keep the report size",
     {0x75, 0x08, 0x95, 0x04, 0xA4, 0x75, 0x10, 0x81, 0x02, 0xB4, 0x81, 0x02},
     true,
     {13, 0, 0, false}},
    {"an empty descriptor has no reports", {}, true, {0, 0, 0, false}},
    {"cut inside a short item", {0x75, 0x08, 0x95}, false, {}},
    {"cut inside a long item", {0xFE, 0x05, 0x10, 0x01}, false, {}},
    {"report id 0 is reserved", {0x85, 0x00}, false, {}},
    {"pop without push", {0xB4}, false, {}},
    {"a report longer than 65534 bytes",
     {0x77, 0xFF, 0xFF, 0x00, 0x00, 0x97, 0xFF, 0xFF, 0x00, 0x00, 0x81, 0x02},
     false,
     {}},
};

TEST(ReportDescriptor, LengthsAsWindowsCountsThem) {
    for (const DescriptorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Starts from lengths that no case expects, so a field the parser leaves unset shows up.
        // Starting numbered at true does the same wherever false is expected.
        platform::HidReportLengths lengths{99, 99, 99, true};
        ASSERT_EQ(
            platform::ParseReportDescriptor(c.descriptor.data(), c.descriptor.size(), lengths),
            c.valid);
        if (!c.valid) {
            EXPECT_EQ(lengths.input, 99) << "a broken descriptor leaves the result alone";
            continue;
        }
        EXPECT_EQ(lengths.input, c.expected.input);
        EXPECT_EQ(lengths.output, c.expected.output);
        EXPECT_EQ(lengths.feature, c.expected.feature);
        EXPECT_EQ(lengths.numbered, c.expected.numbered);
    }
}

TEST(ReportDescriptor, SimulatedCleanerPresentsTheLengthsItIsGiven) {
    // 2 is a single data byte plus the ID byte. 300 means 299 data bytes, more than a one-byte
    // item value holds, so the report count needs a wider item.
    for (auto [in, out] : {std::pair<int, int>{65, 65}, {9, 33}, {2, 300}}) {
        const Bytes d = simprogram::CleanerReportDescriptor(static_cast<std::uint16_t>(in),
                                                            static_cast<std::uint16_t>(out));
        platform::HidReportLengths lengths;
        ASSERT_TRUE(platform::ParseReportDescriptor(d.data(), d.size(), lengths));
        EXPECT_EQ(lengths.input, in);
        EXPECT_EQ(lengths.output, out);
        EXPECT_FALSE(lengths.numbered);
    }
}

}  // namespace
