// The poll tick: phases from start-up, the Alt pause, reconnection, enabled states, and the
// start-up sequence and poll cycle it steps through.
#include <gtest/gtest.h>

#include "Fixture.h"

namespace {

// Codes the cleaner received from index `from` on.
std::vector<int> CodesSince(const sim::Cleaner& cleaner, std::size_t from) {
    // A caller that takes received.size() as `from` before its ticks gets just the codes those
    // ticks sent, and an empty list if they sent none.
    std::vector<int> codes;
    for (std::size_t i = from; i < cleaner.received.size(); ++i) {
        codes.push_back(cleaner.received[i].code);
    }
    return codes;
}

// One request code for each of the twelve start-up steps, in step order; step 2, for example,
// sends 0x20. The comparison is exact, so an added, lost or swapped request fails.
const std::vector<int> kReadOutCodes = {0x01, 0x20, 0x07, 0x24, 0x05, 0x0E,
                                        0x14, 0x22, 0x03, 0x26, 0x2D, 0x29};

TEST_F(DialogTest, FirstTickConnectsThenTwelveStepsThenThePollCycle) {
    Start();
    Ticks(1);
    EXPECT_TRUE(dlg->IsLinkOpen());
    // The connecting tick leaves the counter at 0, so the next tick runs step 1 and the counter
    // then equals the number of the step just run.
    EXPECT_EQ(g_nPollTick, 0u);
    EXPECT_TRUE(cleaner.received.empty());  // the drain sends nothing

    for (std::uint32_t step = 1; step <= 12; ++step) {
        Ticks(1);
        EXPECT_EQ(g_nPollTick, step);
    }
    EXPECT_EQ(CodesSince(cleaner, 0), kReadOutCodes);
    EXPECT_EQ(dlg->m_strEsn, L"QV10042");

    // Counter 13 in the compact layout is slot 1, the display, which also passes over slot 2.
    Ticks(1);
    EXPECT_EQ(cleaner.received.back().code, 0x28);
    EXPECT_EQ(g_nPollTick, 14u);
}

TEST_F(DialogTest, ServicePollCycleSlotsAndCounterValues) {
    StartService();
    ConnectAndReadOut();
    const std::size_t mark = cleaner.received.size();
    // The counter after each tick, starting from 12. In this layout slot = (counter - 13) % 13. A
    // display read also passes over the slot after it: slot 1 at counter 14 leaves 15, slot 6 at
    // 19 leaves 20. Counter 26 is slot 0 again.
    const std::uint32_t expectedCounters[] = {13, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 28};
    for (std::uint32_t counter : expectedCounters) {
        Ticks(1);
        EXPECT_EQ(g_nPollTick, counter);
    }
    // Slot 12 (counter 25) is idle and sends nothing.
    EXPECT_EQ(CodesSince(cleaner, mark), (std::vector<int>{0x1F, 0x28, 0x17, 0x16, 0x1F, 0x28, 0x1B,
                                                           0x1C, 0x1D, 0x1E, 0x1F, 0x28}));
    EXPECT_EQ(Text(ids::kTankTemp), L"42.0\u00B0C");
    EXPECT_EQ(Text(ids::kPcbTemp), L"31.5\u00B0C");
    EXPECT_EQ(Text(ids::kPreregVolts), L"48.2,52.7");
    EXPECT_EQ(Text(ids::kPhase), L"12.5");
    EXPECT_EQ(Text(ids::kCurrent), L"0.82,1.31");
    EXPECT_EQ(Text(ids::kFrequency), L"40150");
}

// What the dialog says the next tick runs is what it runs: the read-out steps, the service
// cycle's slots, then a write-back's steps.
TEST_F(DialogTest, NextTickStepNamesWhatTheTickRuns) {
    using Kind = schedule::TickStep::Kind;
    StartService();
    Ticks(1);
    ASSERT_TRUE(dlg->IsLinkOpen());
    // Asks for the step before each tick, since the tick moves the counter on. The codes are
    // compared for the whole phase, because an idle slot has a number but sends nothing.
    const auto expectTicks = [&](Kind kind, const std::vector<std::uint32_t>& numbers,
                                 const std::vector<int>& codes) {
        const std::size_t mark = cleaner.received.size();
        for (std::uint32_t number : numbers) {
            const schedule::TickStep next = dlg->NextTickStep();
            EXPECT_EQ(next.kind, kind) << number;
            EXPECT_EQ(next.number, number);
            Ticks(1);
        }
        EXPECT_EQ(CodesSince(cleaner, mark), codes);
    };
    expectTicks(Kind::kReadOut, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kReadOutCodes);
    EXPECT_FALSE(dlg->IsWritingBack());
    // Slot 12 is idle.
    expectTicks(Kind::kPollSlot, {0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 12, 0},
                {0x1F, 0x28, 0x17, 0x16, 0x1F, 0x28, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F});

    host.Click(ids::kSaveAll);
    ASSERT_TRUE(dlg->IsWritingBack());
    // The poll cycle stopped after slot 0, yet the write-back begins at its own step 1; the flag
    // is down once step 12 has run.
    expectTicks(Kind::kWriteBack, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                {0x01, 0x20, 0x08, 0x25, 0x04, 0x0F, 0x15, 0x23, 0x02, 0x27, 0x2C, 0x0B});
    EXPECT_FALSE(dlg->IsWritingBack());
}

TEST_F(DialogTest, CompactPollCycleAlternatesDisplayAndRecordCount) {
    Start();
    ConnectAndReadOut();
    const std::size_t mark = cleaner.received.size();
    Ticks(6);
    EXPECT_EQ(CodesSince(cleaner, mark), (std::vector<int>{0x28, 0x1F, 0x28, 0x1F, 0x28, 0x1F}));
    for (int id : {ids::kTankTemp, ids::kPcbTemp, ids::kPreregVolts, ids::kPhase, ids::kCurrent,
                   ids::kFrequency}) {
        // The history is checked rather than the current text, so a value written and later
        // blanked would be caught too.
        EXPECT_TRUE(host.Control(id).textHistory.empty()) << id;
    }
}

TEST_F(DialogTest, LiveValueWithoutAValidReplyKeepsItsOldText) {
    StartService();
    ConnectAndReadOut();
    Ticks(3);  // record count, display, tank temperature
    ASSERT_EQ(Text(ids::kTankTemp), L"42.0\u00B0C");
    cleaner.InjectFaultFor(sim::Fault::kNoReply, sim::Code::kGetTankTemp);
    // Eleven ticks make one service round: 13 slots less the two passed over after the display
    // reads. The last tick is therefore slot 3 again, now without a reply.
    Ticks(11);
    EXPECT_EQ(cleaner.received.back().code, 0x17);
    EXPECT_EQ(Text(ids::kTankTemp), L"42.0\u00B0C");
}

TEST_F(DialogTest, HoldingAltPausesTicksWithoutStoppingTheTimer) {
    Start();
    ConnectAndReadOut();
    const std::size_t mark = cleaner.received.size();
    const std::uint32_t counter = g_nPollTick;
    host.keyStates[platform::kVkMenu] = static_cast<std::int16_t>(0x8000);
    Ticks(5);
    EXPECT_EQ(cleaner.received.size(), mark);
    EXPECT_EQ(g_nPollTick, counter);
    EXPECT_TRUE(host.TimerRunning(100));

    // Any of the top four bits counts as down.
    host.keyStates[platform::kVkMenu] = 0x1000;
    Ticks(1);
    EXPECT_EQ(cleaner.received.size(), mark);

    host.keyStates[platform::kVkMenu] = 1;  // toggled, not down
    Ticks(1);
    // The paused ticks used up no slot: the counter goes from 12 to 14, one for the display and
    // one for the slot it passes over.
    EXPECT_EQ(g_nPollTick, counter + 2);  // the display slot ran next
    EXPECT_EQ(cleaner.received.back().code, 0x28);
}

TEST_F(DialogTest, ElevenFailedRepliesReconnectInTheSameTick) {
    Start();
    ConnectAndReadOut();
    cleaner.InjectFault(sim::Fault::kNoReply, 11);
    Ticks(10);
    EXPECT_EQ(dlg->m_nTimeouts, 10);
    EXPECT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 10");
    EXPECT_FALSE(dlg->IsReconnectDue());

    // Ten failures in a row are tolerated. The eleventh makes the reconnection due, but the link
    // stays open until the next tick.
    Ticks(1);
    EXPECT_EQ(dlg->m_nTimeouts, 11);
    EXPECT_TRUE(dlg->IsLinkOpen());
    EXPECT_TRUE(dlg->IsReconnectDue());

    // Cleared so that entry 0 is the first text of the reconnecting tick, which closes the link
    // and opens it again without a tick between.
    host.Control(ids::kDisplay).textHistory.clear();
    Ticks(1);
    const std::vector<std::wstring>& shown = host.Control(ids::kDisplay).textHistory;
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], L"Closing ...");
    EXPECT_NE(std::find(shown.begin(), shown.end(), L"Trying to\r\nconnect USB"), shown.end());
    EXPECT_TRUE(dlg->IsLinkOpen());
    // Back at 0, as after the first connection, so the read-out starts over from step 1.
    EXPECT_EQ(g_nPollTick, 0u);
}

TEST_F(DialogTest, WithoutALinkTheManagedControlsAreDisabledAndTheFormStaysUsable) {
    Start();
    dlg->m_strPort = L"COM9";  // no such port
    // A leftover text, to show that an attempt replaces the log and does not add to it.
    dlg->m_strLog = L"old";
    Ticks(1);
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(Text(ids::kDisplay), L"Port unavailable");
    EXPECT_FALSE(host.IsEnabled(ids::kAbort));
    for (int id : ids::kDownloadDisabled) EXPECT_FALSE(host.IsEnabled(id)) << id;
    for (int id :
         {ids::kEsn, ids::kHsLimit, ids::kFirstDate, ids::kPort, ids::kClose, ids::kCollapse}) {
        EXPECT_TRUE(host.IsEnabled(id)) << id;
    }
    // Each attempt starts the log afresh.
    EXPECT_EQ(dlg->m_strLog, L"Attempting to create handle to com port\r\n");
    EXPECT_EQ(Text(ids::kLogBox), dlg->m_strLog);
    // The next tick tries again.
    Ticks(1);
    // One open request per tick: a failed attempt does not stop the polling.
    EXPECT_EQ(serialPorts.openRequests.size(), 2u);
}

TEST_F(DialogTest, LogButtonsFollowTheRecordCountAlsoDuringAWriteBack) {
    StartService();
    cleaner.MakeRecords(3);
    ConnectAndReadOut();
    Ticks(1);  // slot 0: record count
    EXPECT_EQ(dlg->m_nRecords, 3);
    Ticks(1);
    for (int id : {ids::kSaveLog, ids::kViewLog, ids::kClearLog}) EXPECT_TRUE(host.IsEnabled(id));

    host.Click(ids::kSaveAll);
    ASSERT_TRUE(dlg->m_bWriteBack);
    Ticks(1);
    for (int id : {ids::kSaveLog, ids::kViewLog, ids::kClearLog}) EXPECT_TRUE(host.IsEnabled(id));
    for (int id : {ids::kGetEsn, ids::kSetTime, ids::kKeyLeft, ids::kGetModel, ids::kSaveAll}) {
        EXPECT_FALSE(host.IsEnabled(id)) << id;
    }
    EXPECT_TRUE(host.IsEnabled(ids::kMonitor));

    cleaner.records.clear();
    // One write-back step has already run, so eleven of these ticks finish the rest and the
    // twelfth polls again.
    Ticks(12);  // the write-back ends; the next record count reads 0
    Ticks(2);
    EXPECT_EQ(dlg->m_nRecords, 0);
    for (int id : {ids::kSaveLog, ids::kViewLog, ids::kClearLog}) EXPECT_FALSE(host.IsEnabled(id));
}

TEST_F(DialogTest, TicksComeAHundredMillisecondsAfterTheEndOfTheLastOne) {
    Start();
    ConnectAndReadOut();
    ASSERT_TRUE(host.TimerRunning(100));
    const std::uint64_t due = host.TimerDue(100);
    EXPECT_EQ(due, clock.Now() + 100);
    Ticks(1);
    // The exchange takes some milliseconds of the simulated clock, so a timer restarted at the
    // start of the tick would be due too early to pass.
    EXPECT_EQ(host.TimerDue(100), clock.Now() + 100);
}

}  // namespace
