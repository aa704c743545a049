// The simulated cleaner: its answers to the command catalogue, its settings and flash copy,
// display and keys, cycle log, both link endpoints and the faults it plays on demand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Cleaner.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::Code;
using sim::Fault;
using namespace std::string_view_literals;

// Calls Handle directly, with no frame, link or fault in the way, so the tables compare the bare
// reply bytes. An empty optional becomes the two marker bytes, which keeps "no reply" apart from a
// reply that is present but has no bytes.
Bytes Ask(sim::Cleaner& cleaner, Code code, const Bytes& payload = {}) {
    auto reply = cleaner.Handle(sim::ToByte(code), payload.data(), payload.size());
    return reply ? *reply : Bytes{0xDE, 0xAD};  // marks "no reply" in the tables
}

// Text replies carry a closing zero after their characters, so "31C" is expected as four bytes.
Bytes Text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// A display text written out in full, zeros included.
Bytes Screen(std::string_view s) {
    // The length comes from the view, so zeros inside the text are kept. Callers need the sv
    // suffix: a plain literal would be measured only up to its first zero.
    return Bytes(s.begin(), s.end());
}

// The count byte covers everything after itself: code, complement and payload. A two-byte payload
// therefore gives a count of 4 in a frame of 5 bytes. The code and its complement add up to 0xFF,
// which is what marks a real command.
Bytes SerialFrame(Code code, const Bytes& payload = {}) {
    Bytes f(payload.size() + 3);
    f[0] = static_cast<std::uint8_t>(payload.size() + 2);
    f[1] = sim::ToByte(code);
    f[2] = static_cast<std::uint8_t>(0xFF - sim::ToByte(code));
    std::copy(payload.begin(), payload.end(), f.begin() + 3);
    return f;
}

const Bytes kNone{0xDE, 0xAD};

TEST(SimCleaner, AnswersEveryReadCommand) {
    sim::Cleaner c;
    // Filled by position: ESN, HS limit, empty and upper frequency, power and temperature
    // calibration, model, run time in seconds, first day. Most neighbours are plain numbers, so a
    // changed field order would still compile and put values in the wrong settings.
    c.settings = {"AB12345", 85, 4784, 6543, 120, 90, 7, 119, 8840};
    c.interfaceVersion = 0x1234;
    c.firmware = "FW 1.0";
    c.live = {"31C", "42C", "48,52", "12", "0.8,1.3", "40150"};
    // Twenty characters make two lines of ten, each filled up with zeros: "Ready" takes five of
    // them and "Tank 42C" two.
    c.displayLength = 20;
    c.recordLength = 600;
    c.MakeRecords(5);
    struct Case {
        Code code;
        Bytes reply;
    };
    // Numbers are sent low byte first, in a width fixed by the command. The record length 600 is
    // 0x0258 and arrives as 0x58, 0x02, while model and display length take one byte and run time
    // takes four.
    const std::vector<Case> cases = {
        {Code::kGetInterfaceVersion, {0x34, 0x12}},
        {Code::kGetHsLimit, {85, 0}},
        {Code::kGetEmptyFreq, {0xB0, 0x12}},
        {Code::kGetUpperFreq, {0x8F, 0x19}},
        {Code::kGetPowerCal, {120, 0}},
        {Code::kGetTempCal, {90, 0}},
        {Code::kGetModel, {7}},
        {Code::kGetRunTime, {119, 0, 0, 0}},
        {Code::kGetFirstDate, {0x88, 0x22}},
        {Code::kGetEsn, Text("AB12345")},
        {Code::kGetFirmware, Text("FW 1.0")},
        {Code::kGetPcbTemp, Text("31C")},
        {Code::kGetTankTemp, Text("42C")},
        {Code::kGetPreregVolts, Text("48,52")},
        {Code::kGetPhase, Text("12")},
        {Code::kGetCurrent, Text("0.8,1.3")},
        {Code::kGetFrequency, Text("40150")},
        {Code::kGetRecordCount, {5, 0}},
        {Code::kGetDisplayLen, {20}},
        {Code::kGetLogRecordLen, {0x58, 0x02}},
        {Code::kGetDisplay, Screen("Ready\0\0\0\0\0Tank 42C\0\0"sv)},
    };
    // The code is cast to int for the failure message because a byte would be printed as a
    // character.
    for (const Case& k : cases) EXPECT_EQ(Ask(c, k.code), k.reply) << int(sim::ToByte(k.code));
    EXPECT_FALSE(c.Handle(0x00, nullptr, 0));
    EXPECT_FALSE(c.Handle(0x2E, nullptr, 0));
}

// Follows one set of values through both copies: the set commands touch only the working copy, a
// reboot reloads it from flash, and only the save makes the values outlast a reboot.
TEST(SimCleaner, SetCommandsChangeTheWorkingCopyUntilSavedOrRebooted) {
    sim::Cleaner c;
    const sim::Settings original = c.settings;
    struct Case {
        Code code;
        Bytes payload;
    };
    // The ESN ends at its first zero, so the 'q' characters after it must not show up in "ZY9".
    // The run time has its highest byte set to prove that all four count: 60 + 1 * 2^24 =
    // 0x0100003C.
    const std::vector<Case> sets = {
        {Code::kSetEsn, {'Z', 'Y', '9', 0, 'q', 'q', 'q', 0}},
        {Code::kSetHsLimit, {100, 0}},
        {Code::kSetEmptyFreq, {0xB0, 0x12}},
        {Code::kSetUpperFreq, {0x8F, 0x19}},
        {Code::kSetPowerCal, {120, 0}},
        {Code::kSetTempCal, {90, 0}},
        {Code::kSetModel, {9}},
        {Code::kSetRunTime, {60, 0, 0, 1}},
        {Code::kSetFirstDate, {0x88, 0x22}},
    };
    for (const Case& s : sets) EXPECT_EQ(Ask(c, s.code, s.payload), kNone);
    const sim::Settings written{"ZY9", 100, 4784, 6543, 120, 90, 9, 0x0100003C, 8840};
    EXPECT_EQ(c.settings, written);
    EXPECT_EQ(c.flash, original);

    // Nothing has been saved yet, so this reboot must throw the new values away.
    Ask(c, Code::kReboot);
    EXPECT_EQ(c.settings, original);
    EXPECT_EQ(c.reboots, 1);

    for (const Case& s : sets) Ask(c, s.code, s.payload);
    Ask(c, Code::kSaveToFlash);
    Ask(c, Code::kReboot);
    EXPECT_EQ(c.settings, written);
    // Restoring the defaults is itself an unsaved change: flash still holds the written values
    // afterwards.
    Ask(c, Code::kResetDefaults);
    EXPECT_EQ(c.settings, c.defaults);
    EXPECT_EQ(c.flash, written);
}

TEST(SimCleaner, ActionsAndClock) {
    sim::Cleaner c;
    const std::vector<Code> actions = {Code::kRun, Code::kEnterService, Code::kSetClock};
    // All three actions get the clock's eight bytes; running and entering service must work with a
    // payload they have no need of.
    for (Code a : actions) EXPECT_EQ(Ask(c, a, {1, 0, 7, 3, 14, 4, 9, 5}), kNone);
    EXPECT_TRUE(c.IsRunning());
    EXPECT_TRUE(c.IsInServiceMode());
    ASSERT_TRUE(c.clock);
    EXPECT_EQ(*c.clock, (std::array<std::uint8_t, 8>{1, 0, 7, 3, 14, 4, 9, 5}));
    Ask(c, Code::kStop);
    Ask(c, Code::kExitService);
    EXPECT_FALSE(c.IsRunning());
    EXPECT_FALSE(c.IsInServiceMode());
}

TEST(SimCleaner, LogChunksComeFromTheRecordSlots) {
    sim::Cleaner c;
    c.MakeRecords(6);
    ASSERT_EQ(c.records.size(), 6u);
    // Both kinds of record are needed: every third one (slots 2 and 5) is filled to its last byte
    // with no zero in it, and the others contain at least one zero.
    for (std::size_t i = 0; i < c.records.size(); ++i) {
        ASSERT_EQ(c.records[i].size(), 500u);
        const bool full =
            std::find(c.records[i].begin(), c.records[i].end(), 0) == c.records[i].end();
        EXPECT_EQ(full, i % 3 == 2) << i;
    }
    const Bytes& r1 = c.records[1];
    struct Case {
        Bytes payload;
        Bytes reply;
    };
    // The payload is three low-first words: slot, offset and length. Offset 0x01F2 is 498, so of
    // ten bytes asked only the last two of the 500 exist and eight zeros follow. Slot 6 is one
    // past the end and reads as zeros, still at the length asked for.
    const std::vector<Case> cases = {
        {{1, 0, 0, 0, 4, 0}, Bytes(r1.begin(), r1.begin() + 4)},
        {{1, 0, 10, 0, 3, 0}, Bytes(r1.begin() + 10, r1.begin() + 13)},
        {{1, 0, 0xF2, 0x01, 10, 0}, {r1[498], r1[499], 0, 0, 0, 0, 0, 0, 0, 0}},
        {{6, 0, 0, 0, 3, 0}, {0, 0, 0}},
    };
    for (const Case& k : cases) EXPECT_EQ(Ask(c, Code::kGetLogChunk, k.payload), k.reply);

    // The override reports 9 although six records are held. Clearing the log must end the override
    // too, or the count would still read 9.
    c.recordCountOverride = 9;
    EXPECT_EQ(Ask(c, Code::kGetRecordCount), (Bytes{9, 0}));
    Ask(c, Code::kClearLog);
    EXPECT_EQ(Ask(c, Code::kGetRecordCount), (Bytes{0, 0}));
}

// Literals are split right after \xDF and \xB1 because a hex escape takes in every hex digit that
// follows, and the next characters, 'C', '0' and '1', are such digits.
TEST(SimCleaner, DisplayShowsTwoLinesAndTheKeysMoveThroughItsMenu) {
    sim::Cleaner c;
    // 34 characters: two halves of 17, each line ended by zeros; 0xDF is the degree sign.
    EXPECT_EQ(Ask(c, Code::kGetDisplay), Screen("Ready\0\0\0\0\0\0\0\0\0\0\0\0Tank 42.0\xDF"
                                                "C\0\0\0\0\0\0"sv));
    EXPECT_FALSE(c.Cursor());

    // "Mode" opens an edit page with the cursor marker (top bit) on its value, column 7.
    const Bytes timePage = Screen(
        "Time:  \xB1"
        "0 min\0\0\0\0\x01\x02 to change\0\0\0\0\0"sv);
    // A key command is answered with the display as it stands after the key. The marked character
    // is '1' (0x31) with the top bit set, 0xB1, and the seven characters of "Time:  " before it
    // put the cursor at column 7.
    EXPECT_EQ(Ask(c, Code::kKeyRight), timePage);
    EXPECT_EQ(c.Cursor(), 7);
    EXPECT_EQ(Ask(c, Code::kKeyPlus), Screen("Time:  \xB1"
                                             "1 min\0\0\0\0\x01\x02 to change\0\0\0\0\0"sv));
    EXPECT_EQ(Ask(c, Code::kKeyMinus), timePage);

    // Shift-left goes back a page and keeps its payload; "Start" starts a run.
    Ask(c, Code::kKeyShiftLeft, {0x07, 0x08});
    EXPECT_EQ(c.lastShiftLeftPayload, (Bytes{0x07, 0x08}));
    EXPECT_FALSE(c.Cursor());
    // The run shows 10:00 because the plus and minus above cancelled out.
    EXPECT_EQ(Ask(c, Code::kKeyLeft), Screen("Running 10:00\0\0\0\0Tank 42.0\xDF"
                                             "C\0\0\0\0\0\0"sv));
    EXPECT_TRUE(c.IsRunning());
}

TEST(SimCleaner, SerialStreamIsCutIntoFramesByTheirCountByte) {
    sim::Cleaner c;
    // Noise, a frame split over two writes, then two frames in one write.
    Bytes first = {0x00, 0x01, 0x05, 0x03};
    const Bytes set = SerialFrame(Code::kSetHsLimit, {99, 0});
    // Only the count and code of the real frame go out here. The noise must not swallow them: read
    // as a count, 0x05 would make 0x03 the code, but the next byte is 0x04 and not the complement
    // 0xFC.
    first.insert(first.end(), set.begin(), set.begin() + 2);
    EXPECT_EQ(c.SerialWrite(first.data(), first.size()).accepted, first.size());
    Bytes second(set.begin() + 2, set.end());
    for (Code code : {Code::kGetHsLimit, Code::kGetModel}) {
        const Bytes f = SerialFrame(code);
        second.insert(second.end(), f.begin(), f.end());
    }
    const sim::WriteResult result = c.SerialWrite(second.data(), second.size());
    // Three frames arrive but only two are answered, since a set command has no reply.
    ASSERT_EQ(c.received.size(), 3u);
    EXPECT_EQ(c.received[0].frame, set);
    EXPECT_EQ(c.received[0].payload, (Bytes{99, 0}));
    EXPECT_EQ(c.received[0].link, sim::Link::kSerial);
    ASSERT_EQ(result.replies.size(), 2u);
    // A serial reply starts with the number of data bytes after it. The value 99 also shows that
    // frames are carried out in the order they came.
    EXPECT_EQ(result.replies[0].bytes, (Bytes{2, 99, 0}));
    EXPECT_EQ(result.replies[1].bytes, (Bytes{1, c.settings.model}));
    EXPECT_EQ(result.replies[0].delayMs, c.processingMs);
}

TEST(SimCleaner, UsbRepliesAreWholeInputReports) {
    sim::Cleaner c;
    c.usbInReportLength = 9;
    // A USB command has no count byte: the report ID 0 comes first, then code and complement, with
    // zeros to the full length.
    Bytes report(65, 0);
    report[1] = 0x03;
    report[2] = 0xFC;
    const sim::WriteResult result = c.UsbWrite(report.data(), report.size());
    ASSERT_EQ(result.replies.size(), 1u);
    // The reply has no count either, so the two data bytes follow the report ID and zeros fill the
    // nine bytes set above.
    EXPECT_EQ(result.replies[0].bytes, (Bytes{0, 85, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.received.back().link, sim::Link::kUsb);
    EXPECT_EQ(c.received.back().frame, report);
    // A report whose complement does not match carries no command.
    report[2] = 0xFD;
    EXPECT_TRUE(c.UsbWrite(report.data(), report.size()).replies.empty());
    EXPECT_EQ(c.received.size(), 1u);
    EXPECT_EQ(c.UnsolicitedReport().size(), 9u);
}

TEST(SimCleaner, FaultsShapeTheReplyOnEitherLink) {
    struct Case {
        Fault fault;
        Bytes serial;  // the reply to GET_HS_LIMIT (85) on the serial link
        std::size_t usbLength;
        std::uint32_t extraDelay;
    };
    // A short reply is cut to half, rounded down: 1 of 3 serial bytes, 32 of 65 on USB. The
    // inconsistent one claims 3 data bytes but carries 2.
    const std::vector<Case> cases = {
        {Fault::kShortReply, {2}, 32, 0},
        {Fault::kInconsistentReply, {3, 85, 0}, 65, 0},
        {Fault::kDelayedReply, {2, 85, 0}, 65, 2000},
        {Fault::kLateReply, {2, 85, 0}, 65, 700},
    };
    const Bytes serialFrame = SerialFrame(Code::kGetHsLimit);
    Bytes report(65, 0);
    report[1] = 0x03;
    report[2] = 0xFC;
    for (const Case& k : cases) {
        sim::Cleaner c;
        // The count of 2 covers one command on each link. The 700 ms matter only to the late
        // reply; the delayed one adds its own 2000 ms.
        c.InjectFault(k.fault, 2, 700);
        auto serial = c.SerialWrite(serialFrame.data(), serialFrame.size());
        auto usb = c.UsbWrite(report.data(), report.size());
        ASSERT_EQ(serial.replies.size(), 1u);
        ASSERT_EQ(usb.replies.size(), 1u);
        EXPECT_EQ(serial.replies[0].bytes, k.serial) << int(k.fault);
        EXPECT_EQ(usb.replies[0].bytes.size(), k.usbLength) << int(k.fault);
        EXPECT_EQ(serial.replies[0].delayMs, c.processingMs + k.extraDelay) << int(k.fault);
        // The fault is used up: the third command is answered normally.
        EXPECT_EQ(c.SerialWrite(serialFrame.data(), serialFrame.size()).replies[0].bytes,
                  (Bytes{2, 85, 0}));
    }

    sim::Cleaner c;
    // A doubled reply: the same bytes again, the copy its gap after the first.
    c.InjectFault(Fault::kDoubleReply, 2, 5);
    // A braced list is evaluated from left to right, so the serial write uses up the first of the
    // two faults and the USB write the second.
    for (const auto& replies : {c.SerialWrite(serialFrame.data(), serialFrame.size()).replies,
                                c.UsbWrite(report.data(), report.size()).replies}) {
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_EQ(replies[1].bytes, replies[0].bytes);
        EXPECT_EQ(replies[1].delayMs, replies[0].delayMs + 5);
    }
    EXPECT_EQ(c.SerialWrite(serialFrame.data(), serialFrame.size()).replies.size(), 1u);
    c.InjectFault(Fault::kNoReply);
    EXPECT_TRUE(c.SerialWrite(serialFrame.data(), serialFrame.size()).replies.empty());
    c.InjectFault(Fault::kGarbage);
    const Bytes noise = c.SerialWrite(serialFrame.data(), serialFrame.size()).replies[0].bytes;
    // In a sound serial reply the count plus one equals the size, as 2 + 1 = 3 for {2, 85, 0}.
    // Garbage must break that rule.
    EXPECT_NE(noise[0] + 1u, noise.size());
}

TEST(SimCleaner, FaultsForOneCodeHitOnlyThatCode) {
    sim::Cleaner c;
    // Given no count, the fault stays in force until ClearFaults, and commands with other codes
    // neither trigger it nor use it up.
    c.InjectFaultFor(Fault::kNoReply, Code::kGetModel);
    const Bytes model = SerialFrame(Code::kGetModel);
    const Bytes hs = SerialFrame(Code::kGetHsLimit);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.SerialWrite(model.data(), model.size()).replies.empty());
        EXPECT_EQ(c.SerialWrite(hs.data(), hs.size()).replies.size(), 1u);
    }
    c.ClearFaults();
    EXPECT_EQ(c.SerialWrite(model.data(), model.size()).replies.size(), 1u);
}

TEST(SimCleaner, PartialWriteLosesTheFrameAndDisappearingEndsTheAttachment) {
    sim::Cleaner c;
    const Bytes frame = SerialFrame(Code::kRun);
    c.InjectFault(Fault::kPartialWrite);
    // One byte short, the frame is neither recorded nor carried out, so the run does not start.
    EXPECT_EQ(c.SerialWrite(frame.data(), frame.size()).accepted, frame.size() - 1);
    EXPECT_TRUE(c.received.empty());
    EXPECT_FALSE(c.IsRunning());

    c.InjectFault(Fault::kDisappear);
    EXPECT_EQ(c.SerialWrite(frame.data(), frame.size()).accepted, 0u);
    EXPECT_FALSE(c.IsPresent());
    EXPECT_EQ(c.Attachment(), 1u);
    // The fault was for one command, but the cleaner stays away and takes no bytes until Reattach.
    EXPECT_EQ(c.SerialWrite(frame.data(), frame.size()).accepted, 0u);
    c.Reattach();
    EXPECT_EQ(c.SerialWrite(frame.data(), frame.size()).accepted, frame.size());
    EXPECT_TRUE(c.IsRunning());
}

}  // namespace
