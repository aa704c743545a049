// The four front-panel keys and the up-down control, against the simulated cleaner.
#include <functional>
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "commands/Catalogue.h"

namespace {

using Keys = CommandsTest;

constexpr unsigned kTimer = CQuiveltaUSBDlg::kPollTimerId;

struct KeyCase {
    const char* name;
    std::function<void(testhost::TestWindowHost&, CQuiveltaUSBDlg&)> press;
    bool shift;
    std::vector<std::uint8_t> frame;
    int purges;            // discards of unread input: before a key command without payload only
    const wchar_t* shown;  // the cleaner's answer as the display shows it
};

TEST_F(Keys, EachKeySendsItsCommandAndShowsTheAnswer) {
    auto click = [](int id) {
        return [id](testhost::TestWindowHost& h, CQuiveltaUSBDlg&) { h.Click(id); };
    };
    auto spin = [](int delta) {
        return [delta](testhost::TestWindowHost&, CQuiveltaUSBDlg& d) {
            const DispatchResult r =
                d.Dispatch(Message{MessageKind::kDeltaPos, ids::kSpin, 0, delta});
            EXPECT_TRUE(r.handled);
            EXPECT_EQ(r.result, 0) << "the control takes the change";
        };
    };
    // The simulated cleaner's menu: "Start" runs, Shift-< goes back a page (to the last, the
    // power), > goes on a page, + and - change the value of an edit page.
    const wchar_t* const running = L"Running 10:00\r\nTank 42.0\u00B0C";
    const KeyCase cases[] = {
        {"<", click(ids::kKeyLeft), false, Frame(CMD_KEY_LEFT), 1, running},
        {"Shift <", click(ids::kKeyLeft), true, Frame(CMD_KEY_SHIFT_LEFT, {0x07, 0x08}), 0,
         L"Power: 100%\r\n\u2191\u2193 to change"},
        {"-", click(ids::kKeyMinus), false, Frame(CMD_KEY_MINUS), 1,
         L"Power: 90%\r\n\u2191\u2193 to change"},
        {"+", click(ids::kKeyPlus), false, Frame(CMD_KEY_PLUS), 1,
         L"Power: 100%\r\n\u2191\u2193 to change"},
        {"spin +1", spin(+1), false, Frame(CMD_KEY_MINUS), 1,
         L"Power: 90%\r\n\u2191\u2193 to change"},
        {"spin -1", spin(-1), false, Frame(CMD_KEY_PLUS), 1,
         L"Power: 100%\r\n\u2191\u2193 to change"},
        {"spin 0", spin(0), false, Frame(CMD_KEY_MINUS), 1,
         L"Power: 90%\r\n\u2191\u2193 to change"},
        {">", click(ids::kKeyRight), false, Frame(CMD_KEY_RIGHT), 1, running},
        {"Shift on another key", click(ids::kKeyRight), true, Frame(CMD_KEY_RIGHT), 1,
         L"Time:  10 min\r\n\u2191\u2193 to change"},
    };
    for (const KeyCase& c : cases) {
        host.keyStates[platform::kVkShift] = c.shift ? std::int16_t(0x8000) : std::int16_t(0);
        host.SetText(ids::kDisplay, L"old");
        const std::size_t mark = Mark();
        const int purges = serialPorts.purges;
        c.press(host, *dlg);
        // The answer is read with no command of the window's own.
        EXPECT_EQ(FramesSince(mark), std::vector<Bytes>{c.frame}) << c.name;
        EXPECT_EQ(serialPorts.purges - purges, c.purges) << c.name;
        EXPECT_EQ(Text(ids::kDisplay), c.shown) << c.name;
        EXPECT_EQ(host.TimerPeriod(kTimer), 300u) << c.name;
        EXPECT_EQ(host.TimerDue(kTimer), clock.Now() + 300) << c.name;
    }
    EXPECT_EQ(cleaner.lastShiftLeftPayload, (std::vector<std::uint8_t>{0x07, 0x08}));
}

TEST_F(Keys, NextTickComesAfterThreeHundredMillisecondsThenEveryHundred) {
    host.Click(ids::kKeyPlus);
    const std::uint64_t pressed = clock.Now();
    Ticks(1);
    EXPECT_GE(clock.Now(), pressed + 300);
    EXPECT_EQ(host.TimerPeriod(kTimer), 100u);
}

TEST_F(Keys, LostKeyCommandClosesTheLinkWithoutARefresh) {
    cleaner.InjectFaultFor(sim::Fault::kPartialWrite, sim::Code::kKeyMinus, 1);
    const std::size_t texts = host.Control(ids::kDisplay).textHistory.size();
    host.Click(ids::kKeyMinus);
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(host.messageBeeps.size(), 1u);
    // Only the closing texts; no display was read.
    const std::vector<std::wstring>& history = host.Control(ids::kDisplay).textHistory;
    EXPECT_EQ(std::vector<std::wstring>(history.begin() + static_cast<std::ptrdiff_t>(texts),
                                        history.end()),
              (std::vector<std::wstring>{L"Closing ...", L""}));
    EXPECT_EQ(host.TimerPeriod(kTimer), 300u);
}

}  // namespace
