// Replies that come late or twice, on every link: a value taken is the answer to the request
// that asked for it, or the exchange fails. After a read that gave up, the next request waits
// until the link has stayed quiet for as long as a reply may take; a discard the device
// reports as failed reads and drops what is waiting instead.
#include <array>
#include <cstdio>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace {

using sim::Code;
using sim::Fault;

// The links: a local COM port, USB, and a COM port behind a serial device server whose
// replies all come 400 ms later than on a local port (and which says so).
enum class Path { kSerial, kUsb, kRemote };
constexpr std::uint32_t kRemoteRoundTripMs = 400;

std::string PathName(Path path) {
    switch (path) {
        case Path::kSerial:
            return "Serial";
        case Path::kUsb:
            return "Usb";
        case Path::kRemote:
            return "Remote";
    }
    return "";
}

// How much later than usual a late reply comes: past the longest read wait of the link (347 ms
// for a whole serial frame, 500 ms on USB; the remote port waits twice its round trip and
// 100 ms more, and the reply comes its round trip later), so that the read gives up, and
// within the quiet time that follows it.
std::uint32_t LateMs(Path path) {
    switch (path) {
        case Path::kSerial:
            return 400;
        case Path::kUsb:
            return 700;
        case Path::kRemote:
            return 1100;
    }
    return 0;
}

// Settings with values no two of which are alike, so that a reply taken for another request's
// shows.
void MakeValuesDistinct(sim::Cleaner& cleaner) {
    cleaner.settings.hsLimit = 85;
    cleaner.settings.emptyFreq = 4800;
    cleaner.settings.upperFreq = 5300;
    cleaner.settings.powerCal = 111;
    cleaner.settings.tempCal = 122;
    cleaner.MakeRecords(7);
}

struct Read {
    Code code;
    std::uint16_t expected;
};

class LateReplyTest : public LinkTest, public ::testing::WithParamInterface<Path> {
  protected:
    void SetUp() override {
        MakeValuesDistinct(cleaner);
        if (GetParam() == Path::kRemote) serialPorts.roundTripMs = kRemoteRoundTripMs;
        Open(GetParam() == Path::kUsb ? sim::Link::kUsb : sim::Link::kSerial);
    }
    bool Usb() const { return GetParam() == Path::kUsb; }
    const std::vector<Read> reads = {{Code::kGetHsLimit, 85},     {Code::kGetEmptyFreq, 4800},
                                     {Code::kGetUpperFreq, 5300}, {Code::kGetPowerCal, 111},
                                     {Code::kGetTempCal, 122},    {Code::kGetRecordCount, 7}};
};

INSTANTIATE_TEST_SUITE_P(Links, LateReplyTest,
                         ::testing::Values(Path::kSerial, Path::kUsb, Path::kRemote),
                         [](const auto& p) { return PathName(p.param); });

// Rounds of reads, each of a value of its own, with faults on some of them. Every read either
// fails or gives its own value; the reads without a fault of their own give it.
TEST_P(LateReplyTest, EveryValueTakenIsTheAnswerToItsRequest) {
    struct Case {
        const char* name;
        Fault fault;
        std::uint32_t delayMs;
        std::uint32_t pauseMs;  // between one exchange's end and the next request
        bool discardFails;      // the device's discard reports failure and drops nothing
        bool faultedReadFails;  // the read the fault hits gets no valid reply
    };
    const std::uint32_t late = LateMs(GetParam());
    // A copy that arrives after the next request went out cannot be told from its answer: the
    // doubled replies come with the poll tick's pause before the next request, as in the window
    // and the command line, and the discard before it drops them.
    const std::vector<Case> cases = {
        {"late", Fault::kLateReply, late, 0, false, true},
        {"late, paced", Fault::kLateReply, late, 100, false, true},
        {"slow but in time", Fault::kLateReply, Usb() ? 400u : 100u, 0, false, false},
        {"doubled", Fault::kDoubleReply, 0, 100, false, false},
        {"doubled, discard fails", Fault::kDoubleReply, 0, 100, true, false},
        {"late, discard fails", Fault::kLateReply, late, 100, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hidBus.flushFails = serialPorts.purgeFails = c.discardFails;
        int wrong = 0;
        int failed = 0;
        for (int round = 0; round < 3; ++round) {
            for (std::size_t i = 0; i < reads.size(); ++i) {
                // Faults on the second and the fifth read of the first two rounds.
                const bool faulted = round < 2 && (i == 1 || i == 4);
                if (faulted) cleaner.InjectFault(c.fault, 1, c.delayMs);
                clock.Advance(c.pauseMs);
                std::array<std::uint8_t, 2> value{0xEE, 0xEE};
                const bool ok = dlg->Query(Word(reads[i].code), 2, value.data());
                const auto got = static_cast<std::uint16_t>(value[0] | value[1] << 8);
                if (ok && got != reads[i].expected) ++wrong;
                if (!ok) ++failed;
                EXPECT_EQ(ok, !(faulted && c.faultedReadFails))
                    << "round " << round << " read " << i << " got " << got;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(failed, c.faultedReadFails ? 4 : 0);
        EXPECT_TRUE(dlg->IsLinkOpen());
        // Whatever the last fault left comes in before the next case.
        clock.Advance(2 * late);
        dlg->IssueCommand(0);
    }
}

// How long a read waits before it gives up, what that costs the next request, and that nothing
// more is waited for once the link was quiet. A read of a two-byte reply (three bytes on the
// serial line) waits 3 * 3 + 152 ms on a COM port, 500 ms on USB; a remote port adds its round
// trip, once more for a device server that sends a reply in two parts, and 100 ms. The request
// after a timed-out read goes out one quiet time (the wait for a whole frame, 3 * 65 + 152 ms
// on a COM port, the same addition on the remote one) after that read's end, less the time
// that has passed since; the one after it goes out at once.
TEST_P(LateReplyTest, QuietTimeFollowsOnlyAReadThatGaveUp) {
    const bool remote = GetParam() == Path::kRemote;
    const std::uint32_t remoteWait = remote ? 400 + 400 + 100 : 0;
    const std::uint32_t gaveUp = Usb() ? 500 : 3 * 3 + 152 + remoteWait;
    const std::uint32_t quiet = Usb() ? 500 : 3 * 65 + 152 + remoteWait;
    const std::uint32_t reply = Usb() ? 2 : 3;  // the cleaner's 2 ms and the frame on the line
    const std::uint32_t roundTrip = remote ? kRemoteRoundTripMs : 0;
    ASSERT_TRUE(dlg->Query(Word(Code::kGetHsLimit), 2, nullptr));

    cleaner.InjectFault(Fault::kNoReply);
    std::uint64_t start = clock.Now();
    EXPECT_FALSE(dlg->Query(Word(Code::kGetHsLimit), 2, nullptr));
    EXPECT_EQ(clock.Now() - start, gaveUp);
    start = clock.Now();
    ASSERT_TRUE(dlg->Query(Word(Code::kGetEmptyFreq), 2, nullptr));
    EXPECT_EQ(clock.Now() - start, quiet + reply + roundTrip);
    start = clock.Now();
    ASSERT_TRUE(dlg->Query(Word(Code::kGetUpperFreq), 2, nullptr));
    EXPECT_EQ(clock.Now() - start, reply + roundTrip);

    // Time spent between the two counts towards the quiet time; on the serial link a read
    // cannot wait less than the port's deadline, so there only the whole of it does.
    cleaner.InjectFault(Fault::kNoReply);
    EXPECT_FALSE(dlg->Query(Word(Code::kGetHsLimit), 2, nullptr));
    clock.Advance(Usb() ? 100 : quiet);
    start = clock.Now();
    ASSERT_TRUE(dlg->Query(Word(Code::kGetEmptyFreq), 2, nullptr));
    EXPECT_EQ(clock.Now() - start, (Usb() ? quiet - 100 : 0) + reply + roundTrip);
}

// A read that answers no request (the word 0 alone, as the USB link's drain after connecting
// does) only finds the link silent: the next request goes out at once.
TEST_F(LinkTest, SilenceWithNoRequestOutstandingCostsNothing) {
    Open(sim::Link::kUsb);
    EXPECT_FALSE(dlg->Query(0, 0, nullptr));
    const std::uint64_t start = clock.Now();
    ASSERT_TRUE(dlg->Query(Word(Code::kGetHsLimit), 2, nullptr));
    EXPECT_EQ(clock.Now() - start, 2u);
}

// A discard that fails leaves the copy of a doubled reply queued: without reading it away,
// every later value is the one before it.
TEST_F(LinkTest, FailedDiscardReadsAwayWhatIsWaiting) {
    hidBus.flushFails = true;
    MakeValuesDistinct(cleaner);
    Open(sim::Link::kUsb);
    cleaner.InjectFaultFor(Fault::kDoubleReply, Code::kGetHsLimit, 1);
    std::array<std::uint8_t, 2> value{};
    ASSERT_TRUE(dlg->Query(Word(Code::kGetHsLimit), 2, value.data()));
    EXPECT_EQ(value[0], 85);
    ASSERT_TRUE(dlg->Query(Word(Code::kGetPowerCal), 2, value.data()));
    EXPECT_EQ(value[0], 111);
    ASSERT_TRUE(dlg->Query(Word(Code::kGetTempCal), 2, value.data()));
    EXPECT_EQ(value[0], 122);
}

// The window's poll cycle for ten minutes with replies late and doubled now and then, in the
// service layout: no box ever shows a value the cleaner does not hold. The front-panel
// display shows the cleaner's text or the time-out status.
class PollCycleTest : public DialogTest, public ::testing::WithParamInterface<Path> {};

INSTANTIATE_TEST_SUITE_P(Links, PollCycleTest,
                         ::testing::Values(Path::kSerial, Path::kUsb, Path::kRemote),
                         [](const auto& p) { return PathName(p.param); });

TEST_P(PollCycleTest, TenMinutesOfLateRepliesShowNoValueTheCleanerDoesNotHold) {
    const Path path = GetParam();
    MakeValuesDistinct(cleaner);
    if (path == Path::kRemote) serialPorts.roundTripMs = kRemoteRoundTripMs;
    if (path == Path::kUsb) hidBus.flushFails = true;  // and the discard fails, as under Wine
    StartService();
    if (path != Path::kUsb) {
        ASSERT_TRUE(host.SelectComboItem(ids::kPort, serialPorts.cleanerPort));
        host.dispatch(Message{MessageKind::kSelChange, ids::kPort, 0, 0});
    }
    ConnectAndReadOut();
    // What the cleaner holds, as each box shows it (the texts as sent, the record count in
    // decimal).
    const std::map<int, std::wstring> expected = {{ids::kTankTemp, L"42.0\u00B0C"},
                                                  {ids::kPcbTemp, L"31.5\u00B0C"},
                                                  {ids::kPreregVolts, L"48.2,52.7"},
                                                  {ids::kPhase, L"12.5"},
                                                  {ids::kCurrent, L"0.82,1.31"},
                                                  {ids::kFrequency, L"40150"},
                                                  {ids::kRecords, L"7"},
                                                  {ids::kHsLimit, L"85"},
                                                  {ids::kPowerCal, L"111"},
                                                  {ids::kTempCal, L"122"},
                                                  {ids::kEsn, L"QV10042"}};
    Ticks(11);  // one whole round of the poll cycle, every box filled
    for (const auto& [id, text] : expected) ASSERT_EQ(Text(id), text) << id;
    const std::wstring display = Text(ids::kDisplay);
    ASSERT_FALSE(display.empty());

    std::mt19937 rng(7);
    const std::uint32_t late = LateMs(path);
    int faults = 0;
    int timeouts = 0;
    const std::uint64_t end = clock.Now() + 10 * 60 * 1000;
    while (clock.Now() < end) {
        if (rng() % 6 == 0) {
            // Late by anything from nothing to past the longest read wait, or doubled.
            const bool doubled = rng() % 3 == 0;
            cleaner.InjectFault(doubled ? Fault::kDoubleReply : Fault::kLateReply, 1,
                                doubled ? 0 : static_cast<std::uint32_t>(rng() % (late + 1)));
            ++faults;
        }
        Ticks(1);
        for (const auto& [id, text] : expected) {
            ASSERT_EQ(Text(id), text) << "box " << id << " at " << clock.Now() << " ms";
        }
        const std::wstring shown = Text(ids::kDisplay);
        if (shown.starts_with(L"Timeout ... ")) {
            ++timeouts;
        } else {
            ASSERT_EQ(shown, display) << "at " << clock.Now() << " ms";
        }
        ASSERT_TRUE(dlg->IsLinkOpen());
    }
    // The faults were there, and many replies gave up waiting.
    EXPECT_GT(faults, 100);
    EXPECT_GT(timeouts, 30);
    std::printf("%d faults, %d time-outs shown\n", faults, timeouts);
}

}  // namespace
