// The frame exchange against the simulated cleaner: frames written, replies taken or refused,
// the time-out count, the trace lines and the closing of the link.
#include <algorithm>
#include <array>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace {

using sim::Code;
using sim::Fault;
using sim::Link;

INSTANTIATE_TEST_SUITE_P(Links, BothLinks, ::testing::Values(Link::kSerial, Link::kUsb),
                         [](const auto& p) { return std::string(LinkName(p.param)); });

TEST_P(BothLinks, QueryWritesOneFrameAndTakesTheReplyData) {
    cleaner.settings.upperFreq = 0x1234;
    const int discards = Discards();
    std::array<std::uint8_t, 3> value{0xEE, 0xEE, 0xEE};
    ASSERT_TRUE(dlg->Query(Word(Code::kGetUpperFreq), 2, value.data()));
    EXPECT_EQ(LastFrame(), Frame(link(), 0xD22D));
    EXPECT_EQ(cleaner.received.back().link, link());
    EXPECT_EQ(value, (std::array<std::uint8_t, 3>{0x34, 0x12, 0xEE}));
    EXPECT_EQ(Discards(), discards + 1);
    EXPECT_EQ(dlg->m_nTimeouts, 0);
    // The reply buffer holds the data from its first byte on, then a zero byte.
    EXPECT_EQ(dlg->m_pInBuf[0], 0x34);
    EXPECT_EQ(dlg->m_pInBuf[1], 0x12);
    EXPECT_EQ(dlg->m_pInBuf[2], 0x00);
}

TEST_P(BothLinks, CommandWithPayloadIsWrittenWithoutDiscard) {
    const int discards = Discards();
    const Bytes payload{0x07, 0x08};
    EXPECT_TRUE(dlg->SendCommand(Word(Code::kKeyShiftLeft), payload.data(), 2));
    EXPECT_EQ(LastFrame(), Frame(link(), 0xD42B, payload));
    EXPECT_EQ(Discards(), discards);
    EXPECT_EQ(cleaner.lastShiftLeftPayload, payload);
}

TEST_P(BothLinks, IssueCommandDiscardsThenSendsAndWordZeroSendsNothing) {
    const std::size_t frames = cleaner.received.size();
    const int discards = Discards();
    EXPECT_TRUE(dlg->IssueCommand(Word(Code::kRun)));
    EXPECT_EQ(LastFrame(), Frame(link(), 0xE718));
    EXPECT_TRUE(cleaner.IsRunning());
    EXPECT_TRUE(dlg->IssueCommand(0));
    EXPECT_EQ(cleaner.received.size(), frames + 1);
    EXPECT_EQ(Discards(), discards + 2);
}

// A cleaner that answers at once: the reply to a written request is read as it came, with no
// discard between the write and the read, whether the request carried a payload or not. With
// nothing written, the word 0 still discards first.
TEST_P(BothLinks, ReplyToAWrittenRequestIsNeverDiscarded) {
    cleaner.processingMs = 0;
    const Bytes payload{0x07, 0x08};
    const struct {
        const char* what;
        std::function<bool()> write;
    } requests[] = {
        {"key", [&] { return dlg->IssueCommand(Word(Code::kKeyRight)); }},
        {"key with payload",
         [&] { return dlg->SendCommand(Word(Code::kKeyShiftLeft), payload.data(), 2); }},
    };
    for (const auto& request : requests) {
        ASSERT_TRUE(request.write()) << request.what;
        const int discards = Discards();
        EXPECT_TRUE(dlg->Query(0, 0, nullptr)) << request.what;
        EXPECT_EQ(Discards(), discards) << request.what;
        EXPECT_EQ(dlg->m_nTimeouts, 0) << request.what;
    }
    const int discards = Discards();
    dlg->Query(0, 0, nullptr);
    EXPECT_EQ(Discards(), discards + 1);
}

TEST_P(BothLinks, ShortButConsistentReplyFillsTheRestWithZeros) {
    // The model is one byte; asked for two, the destination gets the byte and a zero.
    cleaner.settings.model = 7;
    std::array<std::uint8_t, 2> value{0xEE, 0xEE};
    EXPECT_TRUE(dlg->Query(Word(Code::kGetModel), 2, value.data()));
    EXPECT_EQ(value, (std::array<std::uint8_t, 2>{7, 0}));
}

TEST_P(BothLinks, InvalidReplyCountsLeavesTheDestinationAndKeepsTheLink) {
    struct Case {
        Fault fault;
        bool invalidOnUsb;  // a full report of noise is a valid USB frame
    };
    const std::vector<Case> cases = {{Fault::kNoReply, true},
                                     {Fault::kShortReply, true},
                                     {Fault::kInconsistentReply, false},
                                     {Fault::kDelayedReply, true},
                                     {Fault::kGarbage, false}};
    for (const Case& c : cases) {
        const bool invalid = link() == Link::kSerial || c.invalidOnUsb;
        dlg->m_nTimeouts = 4;
        const int cancels = Cancels();
        cleaner.InjectFault(c.fault);
        std::array<std::uint8_t, 2> value{0xEE, 0xEE};
        EXPECT_EQ(dlg->Query(Word(Code::kGetHsLimit), 2, value.data()), !invalid) << int(c.fault);
        if (!invalid) continue;
        EXPECT_EQ(value, (std::array<std::uint8_t, 2>{0xEE, 0xEE})) << int(c.fault);
        EXPECT_EQ(dlg->m_nTimeouts, 5) << int(c.fault);
        EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 5") << int(c.fault);
        EXPECT_EQ(Cancels(), cancels + 1) << int(c.fault);
        EXPECT_TRUE(dlg->IsLinkOpen()) << int(c.fault);
        // A late reply must not pass for the answer to the next command.
        clock.Advance(cleaner.delayedReplyMs + 100);
    }
}

TEST_P(BothLinks, TenInvalidRepliesKeepTheLinkAndAValidOneResetsTheCount) {
    dlg->m_nTimeouts = 0;
    cleaner.InjectFault(Fault::kNoReply, 11);
    for (int i = 1; i <= 11; ++i) {
        EXPECT_FALSE(dlg->Query(Word(Code::kGetRecordCount), 2, nullptr));
        EXPECT_EQ(dlg->m_nTimeouts, i);
        EXPECT_TRUE(dlg->IsLinkOpen());
    }
    EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 11");
    EXPECT_TRUE(dlg->Query(Word(Code::kGetRecordCount), 2, nullptr));
    EXPECT_EQ(dlg->m_nTimeouts, 0);
}

TEST_P(BothLinks, FailedWriteClosesTheLinkAndBeeps) {
    for (const Fault fault : {Fault::kPartialWrite, Fault::kDisappear}) {
        if (!dlg->IsLinkOpen()) {
            cleaner.Reattach();
            dlg->ConnectLink();
            ASSERT_TRUE(dlg->IsLinkOpen());
        }
        host.messageBeeps.clear();
        host.Control(ids::kDisplay).textHistory.clear();
        dlg->m_nTimeouts = 3;
        dlg->m_bMonitor = 1;
        host.SetText(ids::kLogBox, L"");
        cleaner.InjectFault(fault);

        EXPECT_FALSE(dlg->IssueCommand(Word(Code::kGetEsn))) << int(fault);
        EXPECT_FALSE(dlg->IsLinkOpen());
        EXPECT_EQ(dlg->m_pInBuf, nullptr);
        EXPECT_EQ(dlg->m_pOutBuf, nullptr);
        EXPECT_EQ(dlg->m_pUsbIF, nullptr);
        EXPECT_EQ(dlg->m_nTimeouts, 0);
        EXPECT_EQ(host.messageBeeps, std::vector<unsigned>{platform::mb::kOk});
        EXPECT_EQ(host.Control(ids::kDisplay).textHistory,
                  (std::vector<std::wstring>{L"Closing ...", L""}));
        // The command's trace is written all the same.
        EXPECT_EQ(Text(ids::kLogBox), L"f807? ");

        // Nothing more goes out and nothing is counted until a link is open again.
        std::wstring text = L"old";
        EXPECT_FALSE(dlg->QueryText(Word(Code::kGetFirmware), text));
        EXPECT_EQ(text, L"");
        EXPECT_FALSE(dlg->SendCommand(Word(Code::kSetModel), Bytes{1}.data(), 1));
        EXPECT_EQ(dlg->m_nTimeouts, 0);
        EXPECT_EQ(Text(ids::kDisplay), L"");
        EXPECT_EQ(host.messageBeeps.size(), 1u);
        EXPECT_EQ(serialPorts.openHandles + hidBus.openHandles, 0);
    }
}

TEST_P(BothLinks, QueryTextTakesTheTextUpToItsZeroByte) {
    cleaner.firmware = "QV 2.13 \xB5s";
    std::wstring text;
    EXPECT_TRUE(dlg->QueryText(Word(Code::kGetFirmware), text));
    EXPECT_EQ(text, L"QV 2.13 \u00B5s");

    // After an invalid reply the text is what the read left: nothing here.
    cleaner.InjectFault(Fault::kNoReply);
    text = L"old";
    EXPECT_FALSE(dlg->QueryText(Word(Code::kGetFirmware), text));
    EXPECT_EQ(text, L"");
}

TEST_P(BothLinks, TraceShowsEachCommandAndItsReply) {
    dlg->m_bMonitor = 1;
    dlg->m_nTimeouts = 0;
    cleaner.interfaceVersion = 0x1234;
    host.SetText(ids::kLogBox, L"");
    const std::uint64_t start = clock.Now();
    ASSERT_TRUE(dlg->Query(Word(Code::kGetInterfaceVersion), 2, nullptr));
    const auto elapsed = static_cast<int>(clock.Now() - start);
    wchar_t ms[8];
    std::swprintf(ms, 8, L"%03dms", elapsed);
    const std::wstring head = link() == Link::kUsb ? L" 00 34 12" : L" 02 34 12";
    EXPECT_EQ(Text(ids::kLogBox), L"fe01? " + std::wstring(ms) + head +
                                      L" 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ...\r\n");

    // Commands with a payload leave no trace; a query with word 0 traces as zeros.
    host.SetText(ids::kLogBox, L"");
    ASSERT_TRUE(dlg->SendCommand(Word(Code::kSetModel), Bytes{9}.data(), 1));
    EXPECT_EQ(Text(ids::kLogBox), L"");
    EXPECT_FALSE(dlg->Query(0, 0, nullptr));
    const std::wstring waited = link() == Link::kUsb ? L"500ms" : L"347ms";
    EXPECT_EQ(Text(ids::kLogBox), L"0000? Timed out.." + waited + L", 0000 bytes read\r\n");
}

TEST_P(BothLinks, ExchangeTakesNoLongerThanItsWaits) {
    // A numeric query returns as soon as its reply is in; a read with nothing to read waits
    // the USB pending wait or, on the serial link, the port's total time-out for 65 bytes.
    std::uint64_t start = clock.Now();
    ASSERT_TRUE(dlg->Query(Word(Code::kGetHsLimit), 2, nullptr));
    EXPECT_LE(clock.Now() - start, 5u);
    cleaner.InjectFault(Fault::kNoReply);
    start = clock.Now();
    std::wstring text;
    EXPECT_FALSE(dlg->QueryText(Word(Code::kGetPcbTemp), text));
    EXPECT_EQ(clock.Now() - start, link() == Link::kUsb ? 500u : 3u * 65 + 152);
}

TEST_P(BothLinks, ReplyLongerThanAFrameIsNeverCopiedPastEitherBuffer) {
    // The display read asks for a length the cleaner reports, here more than a frame holds.
    cleaner.displayLength = 80;
    constexpr std::size_t kN = 80;
    std::array<std::uint8_t, kN + 4> destination;
    destination.fill(0xEE);
    const bool valid = dlg->Query(Word(Code::kGetDisplay), kN, destination.data());
    // Serial: 81 bytes cannot come in one 65-byte frame, so the reply is refused. USB: the
    // report's 64 data bytes are taken and the rest of the N bytes are zero.
    EXPECT_EQ(valid, link() == Link::kUsb);
    if (valid) {
        const Bytes text = cleaner.DisplayText();
        EXPECT_TRUE(std::equal(text.begin(), text.begin() + 64, destination.begin()));
        for (std::size_t i = 64; i < kN; ++i) EXPECT_EQ(destination[i], 0) << i;
    }
    for (std::size_t i = kN; i < destination.size(); ++i) EXPECT_EQ(destination[i], 0xEE) << i;
}

TEST_P(BothLinks, CloseLinkReleasesTheDevice) {
    const int cancels = Cancels();
    dlg->m_nTimeouts = 6;
    host.Control(ids::kDisplay).textHistory.clear();
    host.SetText(ids::kLogBox, L"kept");
    dlg->CloseLink();
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(serialPorts.openHandles + hidBus.openHandles, 0);
    EXPECT_EQ(Cancels(), cancels + 1);
    EXPECT_EQ(dlg->m_pUsbIF, nullptr);
    EXPECT_EQ(dlg->m_pInBuf, nullptr);
    EXPECT_EQ(dlg->m_pOutBuf, nullptr);
    EXPECT_EQ(dlg->m_nTimeouts, 0);
    EXPECT_EQ(host.Control(ids::kDisplay).textHistory,
              (std::vector<std::wstring>{L"Closing ...", L""}));
    EXPECT_EQ(Text(ids::kLogBox), L"kept");
    const std::vector<std::wstring> closedAgain = {L"Closing ...", L""};
    host.Control(ids::kDisplay).textHistory.clear();
    dlg->m_nTimeouts = 2;
    dlg->CloseLink();
    EXPECT_EQ(host.Control(ids::kDisplay).textHistory, closedAgain);
    EXPECT_EQ(dlg->m_nTimeouts, 0);
}

TEST_P(BothLinks, ClosingTheWindowClosesTheDevice) {
    dlg->DestroyWindow();
    EXPECT_EQ(serialPorts.openHandles + hidBus.openHandles, 0);
    dlg.reset();
}

using UsbLink = LinkTest;

TEST_F(UsbLink, CommandBufferKeepsItsBytesBetweenFrames) {
    Open(Link::kUsb);
    const Bytes clock8{1, 0, 7, 3, 14, 4, 9, 5};
    ASSERT_TRUE(dlg->SendCommand(Word(Code::kSetClock), clock8.data(), 8));
    EXPECT_EQ(LastFrame(), UsbReport(0xF609, clock8));
    ASSERT_TRUE(dlg->IssueCommand(Word(Code::kRun)));
    EXPECT_EQ(LastFrame(), UsbReport(0xE718, clock8));
}

TEST_F(UsbLink, ShortInputReportsTraceOnlyTheirOwnBytes) {
    cleaner.usbInReportLength = 9;
    cleaner.settings.hsLimit = 0xABCD;
    Open(Link::kUsb);
    dlg->m_bMonitor = 1;
    host.SetText(ids::kLogBox, L"");
    std::array<std::uint8_t, 2> value{};
    ASSERT_TRUE(dlg->Query(Word(Code::kGetHsLimit), 2, value.data()));
    EXPECT_EQ(value, (std::array<std::uint8_t, 2>{0xCD, 0xAB}));
    EXPECT_EQ(Text(ids::kLogBox),
              L"fc03? 002ms 00 cd ab 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ...\r\n");
}

TEST_F(UsbLink, PayloadLongerThanTheOutputReportIsAFailedWrite) {
    cleaner.usbOutReportLength = 6;
    Open(Link::kUsb);
    const std::size_t frames = cleaner.received.size();
    const Bytes clock8{1, 0, 7, 3, 14, 4, 9, 5};
    EXPECT_FALSE(dlg->SendCommand(Word(Code::kSetClock), clock8.data(), 8));
    EXPECT_EQ(cleaner.received.size(), frames);
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(host.messageBeeps.size(), 1u);
}

TEST_F(UsbLink, TextThatFillsTheFrameIsStillTerminated) {
    cleaner.firmware = std::string(70, 'F');
    Open(Link::kUsb);
    std::wstring text;
    ASSERT_TRUE(dlg->QueryText(Word(Code::kGetFirmware), text));
    EXPECT_EQ(text, std::wstring(64, L'F'));
}

TEST_F(UsbLink, QueryWithWordZeroReadsTheNextReport) {
    Open(Link::kUsb);
    ASSERT_TRUE(dlg->IssueCommand(Word(Code::kKeyRight)));
    std::array<std::uint8_t, 34> display{};
    ASSERT_TRUE(dlg->Query(0, 34, display.data()));
    const Bytes expected = cleaner.DisplayText();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), display.begin()));
}

using SerialLink = LinkTest;

TEST_F(SerialLink, InvalidTextReplyLeavesWhatWasReadFromTheFirstByteOn) {
    Open(Link::kSerial);
    cleaner.firmware = "QV 2.13";
    cleaner.InjectFault(Fault::kInconsistentReply);
    std::wstring text;
    EXPECT_FALSE(dlg->QueryText(Word(Code::kGetFirmware), text));
    // The count byte, one too high, is read as the first character.
    EXPECT_EQ(text, L"\x09QV 2.13");
}

TEST_F(SerialLink, TextReplyEndsWithItsFrame) {
    Open(Link::kSerial);
    cleaner.firmware = "QV 2.13";
    const std::uint64_t start = clock.Now();
    std::wstring text;
    ASSERT_TRUE(dlg->QueryText(Word(Code::kGetFirmware), text));
    EXPECT_EQ(text, L"QV 2.13");
    // 3 bytes out, the cleaner's 2 ms, then 9 back (count, 7 characters, closing zero) at 87 us
    // each: 3.04 ms, rounded up to the millisecond, not the 347 ms deadline of a 65-byte read.
    EXPECT_EQ(clock.Now() - start, 4u);
}

TEST_F(SerialLink, BytesAfterTheReplyFrameAreLeftForTheNextDiscard) {
    Open(Link::kSerial);
    // Two commands go out before one reply is read, so a second frame follows the first.
    ASSERT_TRUE(dlg->SendCommand(Word(Code::kGetHsLimit), nullptr, 0));
    ASSERT_TRUE(dlg->SendCommand(Word(Code::kGetFirmware), nullptr, 0));
    ASSERT_TRUE(dlg->Query(0, 0, nullptr));
    EXPECT_EQ(dlg->m_pInBuf[0], 85);
    EXPECT_EQ(dlg->m_pInBuf[1], 0);
    EXPECT_EQ(dlg->m_pInBuf[2], 0) << "nothing of the second frame was taken";
    clock.Advance(50);
    std::wstring text;
    ASSERT_TRUE(dlg->QueryText(Word(Code::kGetEsn), text));
    EXPECT_EQ(text, L"QV10042") << "the second frame went with the discard";
}

TEST_F(SerialLink, ReplyThatLostItsHeadIsNotTakenForAShortOne) {
    // A reply that lost its first bytes (to input discarded while it came in, here by the test
    // itself) may begin with a byte that reads as a short count. A read of a given length goes
    // on for that length, so the bytes that follow show the frame for what it is; the window's
    // own read after the request, with no discard between, takes the whole chunk.
    Open(Link::kSerial);
    cleaner.processingMs = 0;
    std::vector<std::uint8_t> slot(500, 'x');
    slot[1] = 5;  // the third byte of the reply frame
    cleaner.records = {slot};
    const auto request = Bytes{0, 0, 0, 0, 64, 0};
    std::array<std::uint8_t, 64> chunk{};
    ASSERT_TRUE(dlg->SendCommand(Word(Code::kGetLogChunk), request.data(), 6));
    // At 87 us a byte the request's 9 bytes are out by 0.78 ms and the reply's count byte and
    // first data byte are in by 1 ms; the discard drops them and the rest follows.
    clock.Advance(1);
    dlg->m_hDevice->PurgeInput();
    dlg->m_nTimeouts = 0;
    EXPECT_FALSE(dlg->Query(0, 64, chunk.data()));
    EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 1");

    clock.Advance(400);
    ASSERT_TRUE(dlg->SendCommand(Word(Code::kGetLogChunk), request.data(), 6));
    clock.Advance(1);
    EXPECT_TRUE(dlg->Query(0, 64, chunk.data()));
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), slot.begin()));
}

TEST_F(SerialLink, InvalidRepliesShowTheirStatusAndTrace) {
    Open(Link::kSerial);
    dlg->m_bMonitor = 1;
    struct Case {
        std::optional<Fault> fault;
        std::string firmware;
        std::wstring trace;
    };
    // The 9-byte frame of "QV 2.13" and its zero waits out the 347 ms of a 65-byte read unless
    // its count byte holds. A 70-character text cannot fit the 65 bytes read: those are in after
    // 3 bytes out, 2 ms and 65 bytes back (7.9 ms).
    const std::vector<Case> cases = {
        {Fault::kNoReply, "QV 2.13", L"Timed out..347ms, 0000 bytes read\r\n"},
        {Fault::kShortReply, "QV 2.13", L"Timed out..347ms, 0004 bytes read\r\n"},
        {Fault::kInconsistentReply, "QV 2.13", L"Timed out..347ms, 0009 bytes read\r\n"},
        {std::nullopt, std::string(70, 'F'), L"Timed out..008ms, 0041 bytes read\r\n"},
    };
    for (const Case& c : cases) {
        clock.Advance(400);  // the previous case's bytes are all in and go with the discard
        cleaner.firmware = c.firmware;
        if (c.fault) cleaner.InjectFault(*c.fault);
        dlg->m_nTimeouts = 0;
        host.SetText(ids::kLogBox, L"");
        std::wstring text;
        EXPECT_FALSE(dlg->QueryText(Word(Code::kGetFirmware), text));
        EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 1");
        EXPECT_EQ(Text(ids::kLogBox), L"df20? " + c.trace);
    }
}

}  // namespace
