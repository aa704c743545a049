// The service buttons, their confirmations and the link choice, against the simulated cleaner.
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "commands/Catalogue.h"

namespace {

using ServiceButtons = CommandsTest;

TEST_F(ServiceButtons, ActionButtonsSendTheirCommandAndNothingElse) {
    struct Case {
        int button;
        std::uint16_t word;
    };
    const Case cases[] = {
        {ids::kEnterService, CMD_ENTER_SERVICE},
        {ids::kExitService, CMD_EXIT_SERVICE},
        {ids::kRun, CMD_RUN},
        {ids::kStop, CMD_STOP},
        {ids::kResetDefaults, CMD_RESET_DEFAULTS},
    };
    for (const Case& c : cases) {
        // A marker no read-out would produce. If the click refreshed the form, the record count
        // would replace it.
        host.SetText(ids::kRecords, L"typed");
        const std::size_t mark = Mark();
        host.Click(c.button);
        // Comparing the whole list also catches extra frames. A command without payload is three
        // bytes long: a count of 2, then the word, low byte first.
        EXPECT_EQ(FramesSince(mark), std::vector<Bytes>{Frame(c.word)}) << c.button;
        EXPECT_EQ(Text(ids::kRecords), L"typed") << "no form refresh";
        EXPECT_TRUE(host.boxes.empty()) << "no confirmation";
    }
}

// Complements the frame comparison by checking the state the simulated cleaner ends up in. Each
// pair runs in order, since leaving service mode or stopping proves something only after the
// opposite state was reached.
TEST_F(ServiceButtons, ActionsReachTheCleaner) {
    host.Click(ids::kEnterService);
    EXPECT_TRUE(cleaner.IsInServiceMode());
    host.Click(ids::kExitService);
    EXPECT_FALSE(cleaner.IsInServiceMode());
    host.Click(ids::kRun);
    EXPECT_TRUE(cleaner.IsRunning());
    host.Click(ids::kStop);
    EXPECT_FALSE(cleaner.IsRunning());
}

TEST_F(ServiceButtons, RebootOnlyWhenConfirmed) {
    struct Case {
        int answer;
        bool rebooted;
    };
    // Cancel has to come first: the confirmed pass closes the link, and the first pass expects it
    // to stay open.
    for (const Case c : {Case{platform::kIdCancel, false}, Case{platform::kIdOk, true}}) {
        // Queued before the click, because the box is opened and answered while the click is being
        // handled.
        host.boxAnswers.push_back(c.answer);
        const std::size_t mark = Mark();
        host.Click(ids::kReboot);
        ASSERT_FALSE(host.boxes.empty());
        EXPECT_EQ(host.boxes.back().text,
                  L"Any settings not saved to flash will be lost. Do you want to proceed?");
        EXPECT_EQ(host.boxes.back().type, platform::mb::kIconQuestion | platform::mb::kOkCancel);
        EXPECT_EQ(cleaner.reboots, c.rebooted ? 1 : 0);
        EXPECT_EQ(FramesSince(mark),
                  c.rebooted ? std::vector<Bytes>{Frame(CMD_REBOOT)} : std::vector<Bytes>{});
        EXPECT_EQ(dlg->IsLinkOpen(), !c.rebooted);
    }
    EXPECT_EQ(host.TimerPeriod(CQuiveltaUSBDlg::kPollTimerId), 100u);
    // The next tick connects again to the chosen port and reads everything afresh.
    Ticks(1);
    EXPECT_TRUE(dlg->IsLinkOpen());
    // The last frame came over the serial link, so the reconnect used the port the fixture had
    // chosen.
    EXPECT_EQ(cleaner.received.back().link, sim::Link::kSerial);
}

TEST_F(ServiceButtons, RebootClosesTheLinkEvenWhenItsCommandIsLost) {
    // The single fault hits the reboot command itself, so the cleaner counts no reboot. The dialog
    // must close the link all the same and keep the port name for connecting again.
    cleaner.InjectFaultFor(sim::Fault::kPartialWrite, sim::Code::kReboot, 1);
    host.Click(ids::kReboot);
    EXPECT_EQ(cleaner.reboots, 0);
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(dlg->m_strPort, L"COM1");
}

TEST_F(ServiceButtons, ClearLogOnlyWhenConfirmed) {
    Ticks(2);  // the record count, then a tick that enables "Clear log" for the records
    ASSERT_EQ(Text(ids::kRecords), L"3");
    ASSERT_TRUE(host.IsEnabled(ids::kClearLog));
    struct Case {
        int answer;
        bool cleared;
    };
    // No comes before Yes, because the declined pass must still find the three records that the
    // confirmed pass erases.
    for (const Case c : {Case{platform::kIdNo, false}, Case{platform::kIdYes, true}}) {
        host.boxAnswers.push_back(c.answer);
        const std::size_t mark = Mark();
        host.Click(ids::kClearLog);
        ASSERT_FALSE(host.boxes.empty());
        EXPECT_EQ(host.boxes.back().text,
                  L"This will erase all cycle logs in the ultrasonic cleaner. Are you sure?");
        EXPECT_EQ(host.boxes.back().type, platform::mb::kIconQuestion | platform::mb::kYesNo);
        EXPECT_EQ(FramesSince(mark),
                  c.cleared ? std::vector<Bytes>{Frame(CMD_CLEAR_LOG)} : std::vector<Bytes>{});
        // Both the member and the text box are checked, as the count must change in the two
        // together.
        EXPECT_EQ(dlg->m_nRecords, c.cleared ? 0 : 3);
        EXPECT_EQ(Text(ids::kRecords), c.cleared ? L"0" : L"3");
    }
    EXPECT_EQ(cleaner.RecordCount(), 0);
}

TEST_F(ServiceButtons, ClearLogShowsNoRecordsEvenWhenItsCommandIsLost) {
    Ticks(2);
    // The cleaner does not carry out the cut-off command and keeps its three records, yet the
    // dialog shows 0 until it reads the count again.
    cleaner.InjectFaultFor(sim::Fault::kPartialWrite, sim::Code::kClearLog, 1);
    host.Click(ids::kClearLog);
    EXPECT_EQ(dlg->m_nRecords, 0);
    EXPECT_EQ(Text(ids::kRecords), L"0");
    // The next count read shows what the cleaner still holds.
    Ticks(1);
    // The link has to be open before GetRecordCount is called directly, otherwise the read below
    // would prove nothing about the cleaner.
    ASSERT_TRUE(dlg->IsLinkOpen());
    dlg->GetRecordCount();
    EXPECT_EQ(Text(ids::kRecords), L"3");
}

TEST_F(ServiceButtons, NewLinkChoiceReconnects) {
    ASSERT_TRUE(host.SelectComboItem(ids::kPort, L"USB"));
    // Dispatched after the item is chosen, so that the handler finds USB already selected when it
    // updates m_strPort. It closes the old link at once and leaves connecting to the next timer
    // tick.
    dlg->Dispatch(Message{MessageKind::kSelChange, ids::kPort, 0, 0});
    EXPECT_EQ(dlg->m_strPort, L"USB");
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(host.TimerPeriod(CQuiveltaUSBDlg::kPollTimerId), 100u);
    Ticks(1);
    ASSERT_TRUE(dlg->IsLinkOpen());
    // Forces a fresh request, so the last received frame is sure to have travelled over the newly
    // opened link.
    dlg->GetRecordCount();
    EXPECT_EQ(cleaner.received.back().link, sim::Link::kUsb);
}

}  // namespace
