// The simulator program's command line and the pacing of its replies.
#include <gtest/gtest.h>

#include "program/Options.h"
#include "program/Outbox.h"

namespace {

TEST(SimOptions, CommandLines) {
    // A fault is its name, then optionally :milliseconds, @command code and *count, in that order.
    // late is refused without a time and no-reply with one, while double is taken either way.
    // --device is refused together with a second cleaner or --no-serial.
    const struct {
        std::vector<std::string> arguments;
        bool valid;
    } cases[] = {
        {{}, true},
        {{"--records", "12", "--record-length", "600", "--esn", "AB12345"}, true},
        {{"--record", "Cycle 1\\r\\n\\x41"}, true},
        {{"--fault", "no-reply@0x28*3", "--fault", "disappear", "--fault", "garbage*forever"},
         true},
        {{"--fault", "late:700@0x29*3", "--fault", "double", "--fault", "double:5@0x07"}, true},
        {{"--state-dir", "/tmp/x", "--", "QuiveltaUSB", "obTu"}, true},
        {{"--fault", "late"}, false},
        {{"--fault", "late:"}, false},
        {{"--fault", "late:x@0x29"}, false},
        {{"--fault", "no-reply:10"}, false},
        {{"--records"}, false},
        {{"--records", "-1"}, false},
        {{"--records", "12x"}, false},
        {{"--fault", "explode"}, false},
        {{"--fault", "no-reply@0x2E"}, false},
        {{"--fault", "no-reply*0"}, false},
        {{"--record", "bad escape \\q"}, false},
        {{"--record", "cut \\x4"}, false},
        {{"--usb-report-length", "1"}, false},
        {{"--uhid", "--no-serial"}, true},
        {{"--device", "/dev/ttyS2", "--no-usb"}, true},
        {{"--device", "/dev/ttyS2", "--cleaners", "2"}, false},
        {{"--device", "/dev/ttyS2", "--no-serial"}, false},
        {{"--uhid", "--no-usb"}, false},
        {{"--"}, false},
        {{"--frobnicate", "1"}, false},
    };
    for (const auto& c : cases) {
        simprogram::Options options;
        std::string error;
        std::string line;
        for (const std::string& a : c.arguments) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(simprogram::ParseOptions(c.arguments, options, error), c.valid);
        // An accepted command line leaves no error text, and a refused one gives a reason.
        EXPECT_EQ(error.empty(), c.valid);
    }
}

TEST(SimOptions, ValuesReachTheirFields) {
    simprogram::Options options;
    std::string error;
    ASSERT_TRUE(simprogram::ParseOptions(
        {"--record", "A\\r\\n\\0B", "--fault", "short-reply@0x28*2", "--fault", "late:700@0x29*3",
         "--fault", "double*forever", "--no-pacing", "--", "cmd", "--records"},
        options, error));
    // The escape \0 becomes a real zero byte. The length 5 is spelled out because the literal
    // would otherwise end at that zero, after 3 bytes.
    EXPECT_EQ(options.recordTexts, (std::vector<std::string>{std::string("A\r\n\0B", 5)}));
    ASSERT_EQ(options.faults.size(), 3u);
    EXPECT_EQ(options.faults[0].fault, sim::Fault::kShortReply);
    EXPECT_EQ(options.faults[0].code, sim::Code::kGetDisplay);
    EXPECT_EQ(options.faults[0].count, 2);
    EXPECT_EQ(options.faults[1].fault, sim::Fault::kLateReply);
    EXPECT_EQ(options.faults[1].code, sim::Code::kGetDisplayLen);
    EXPECT_EQ(options.faults[1].count, 3);
    EXPECT_EQ(options.faults[1].ms, 700u);
    EXPECT_EQ(options.faults[2].fault, sim::Fault::kDoubleReply);
    // Without @ the fault has no command code, *forever is stored as -1, and double without a time
    // keeps 0 ms.
    EXPECT_EQ(options.faults[2].code, std::nullopt);
    EXPECT_EQ(options.faults[2].count, -1);
    EXPECT_EQ(options.faults[2].ms, 0u);
    EXPECT_FALSE(options.pacing);
    EXPECT_EQ(options.command, (std::vector<std::string>{"cmd", "--records"}))
        << "everything after -- belongs to the command";
}

// Counts, lengths and times are whole decimal numbers (a leading zero is decimal, never octal),
// refused with their range in whole numbers.
TEST(SimOptions, NumbersAreWholeDecimalNumbers) {
    // An empty error stands for an accepted command line. 017 tells the bases apart: as octal it
    // would be 15 and pass, as decimal it is 17 and too large. A negative number and one too big
    // for 64 bits still get the range message, while 0x3 and 1e3 are not decimal at all.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--cleaners", "015"}, ""},
        {{"--cleaners", "017"}, "--cleaners 017 is not in the range 1 to 15"},
        {{"--cleaners", "0x3"}, "--cleaners 0x3 is not a whole decimal number"},
        {{"--cleaners", "0"}, "--cleaners 0 is not in the range 1 to 15"},
        {{"--records", "-1"}, "--records -1 is not in the range 0 to 65535"},
        {{"--records", "99999999999999999999"},
         "--records 99999999999999999999 is not in the "
         "range 0 to 65535"},
        {{"--reply-delay", "1e3"}, "--reply-delay 1e3 is not a whole decimal number"},
        {{"--usb-report-length", "1"}, "--usb-report-length 1 is not in the range 2 to 4096"},
        {{"--fault", "no-reply*010"}, ""},
    };
    for (const auto& c : cases) {
        simprogram::Options options;
        std::string error;
        EXPECT_EQ(simprogram::ParseOptions(c.arguments, options, error), c.error.empty());
        EXPECT_EQ(error, c.error);
    }
    // Acceptance alone would not show the base: octal would turn 015 into 13 and 010 into 8, both
    // within range, so the stored values are compared too.
    simprogram::Options options;
    std::string error;
    ASSERT_TRUE(simprogram::ParseOptions(
        {"--cleaners", "015", "--records", "010", "--fault", "garbage*010"}, options, error));
    EXPECT_EQ(options.cleaners, 15);
    EXPECT_EQ(options.records, 10);
    EXPECT_EQ(options.faults.at(0).count, 10);
}

// An ESN as the cleaner holds it: 1 to 7 characters of Windows-1252, kept as its bytes there,
// each cleaner's its own.
TEST(SimOptions, EsnIsTheCleanersBytes) {
    // Length is counted in characters, not UTF-8 bytes: the first ESN is 8 bytes on the command
    // line but 7 characters, so it fits. The literals are split after a hex escape because digits
    // right behind it would be read as part of it.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
        std::vector<std::string> esns;
    } cases[] = {
        {{"--esn",
          "QV\xC3\xA9"
          "0042"},
         "",
         {"QV\xE9"
          "0042"}},
        {{"--esn",
          "\xE2\x82\xAC"
          "1"},
         "",
         {"\x80"
          "1"}},  // the euro sign
        {{"--esn", "QV100420"},
         "--esn \"QV100420\": 8 characters; the cleaner holds at most 7",
         {}},
        {{"--esn", ""}, "--esn \"\": an empty ESN; the cleaner holds 1 to 7 characters", {}},
        {{"--esn", "QV\xCE\xA9"},
         "--esn \"QV\xCE\xA9\": not in the cleaner's character set "
         "(Windows-1252)",
         {}},
        {{"--esn", "QV\xE9"},
         "--esn \"QV\xE9\": not in the cleaner's character set "
         "(Windows-1252)",
         {}},  // not UTF-8
        {{"--cleaners", "2", "--esn", "QV1", "--esn", "QV1"},
         "--esn \"QV1\" given twice: each cleaner has an ESN of its own",
         {}},
    };
    for (const auto& c : cases) {
        simprogram::Options options;
        std::string error;
        EXPECT_EQ(simprogram::ParseOptions(c.arguments, options, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(options.esns, c.esns);
        }
    }
}

TEST(SimOutbox, SerialRepliesLeaveByteByByteOneAfterAnother) {
    // Ten bits a byte (start, 8 data, stop) at 115200 baud take 86.8 microseconds, rounded to 87.
    // With 1 as the second argument a reply leaves byte by byte; the 0 in the next test keeps it
    // whole.
    simprogram::Outbox line(87, 1);  // 115200 baud
    line.Add({1, 2, 3, 4}, 1000);
    line.Add({9, 9}, 1000);  // queued behind the first reply
    EXPECT_TRUE(line.TakeDue(999).empty());
    EXPECT_EQ(line.TakeDue(1000), (std::vector<std::vector<std::uint8_t>>{{1}}));
    EXPECT_EQ(line.NextDueUs(), 1087u);
    // The bytes due at 1087, 1174 and 1261 are all ready by 1261 and come back joined in one
    // piece.
    EXPECT_EQ(line.TakeDue(1000 + 87 * 3), (std::vector<std::vector<std::uint8_t>>{{2, 3, 4}}));
    EXPECT_EQ(line.NextDueUs(), 1000u + 87 * 4) << "the second starts when the line is free";
    // The second reply's bytes were due at 1348 and 1435, so this late call takes both at once.
    EXPECT_EQ(line.TakeDue(100000), (std::vector<std::vector<std::uint8_t>>{{9, 9}}));
    // 0 means that nothing is queued; it is not a due time.
    EXPECT_EQ(line.NextDueUs(), 0u);
}

TEST(SimOutbox, ReportsLeaveWholeOnePerInterval) {
    simprogram::Outbox usb(1000, 0);
    // Both reports are added for time 50, but the second waits out the interval of 1000 after the
    // first: nothing at 1049, due at 1050.
    usb.Add({1, 1}, 50);
    usb.Add({2, 2}, 50);
    EXPECT_EQ(usb.TakeDue(50), (std::vector<std::vector<std::uint8_t>>{{1, 1}}));
    EXPECT_TRUE(usb.TakeDue(1049).empty());
    EXPECT_EQ(usb.TakeDue(1050), (std::vector<std::vector<std::uint8_t>>{{2, 2}}));
}

}  // namespace
