// The four front-panel keys and the up-down control, against the simulated cleaner.
#include <functional>
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "commands/Catalogue.h"

namespace {

using Keys = CommandsTest;

constexpr unsigned kTimer = CQuiveltaUSBDlg::kPollTimerId;

// The cleaner's two lines as the window shows them: its degree sign and arrows in their
// Unicode form, its other characters (ASCII and the degree byte 0xB0) as they are.
std::wstring ShownDisplay(const sim::Cleaner& cleaner) {
    std::wstring text;
    for (const char ch : cleaner.Line1() + "\r\n" + cleaner.Line2()) {
        switch (static_cast<unsigned char>(ch)) {
            case 0xDF:
                text.push_back(L'\u00B0');
                break;
            case 0x01:
                text.push_back(L'\u2191');
                break;
            case 0x02:
                text.push_back(L'\u2193');
                break;
            default:
                text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
        }
    }
    return text;
}

struct KeyCase {
    const char* name;
    std::function<void(testhost::TestWindowHost&, CQuiveltaUSBDlg&)> press;
    bool shift;
    std::vector<std::uint8_t> frame;
    int purges;  // discards of unread input: before the key command and before its answer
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
    const KeyCase cases[] = {
        {"<", click(ids::kKeyLeft), false, Frame(CMD_KEY_LEFT), 2},
        {"Shift <", click(ids::kKeyLeft), true, Frame(CMD_KEY_SHIFT_LEFT, {0x07, 0x08}), 1},
        {">", click(ids::kKeyRight), false, Frame(CMD_KEY_RIGHT), 2},
        {"-", click(ids::kKeyMinus), false, Frame(CMD_KEY_MINUS), 2},
        {"+", click(ids::kKeyPlus), false, Frame(CMD_KEY_PLUS), 2},
        {"spin -1", spin(-1), false, Frame(CMD_KEY_PLUS), 2},
        {"spin +1", spin(+1), false, Frame(CMD_KEY_MINUS), 2},
        {"spin 0", spin(0), false, Frame(CMD_KEY_MINUS), 2},
        {"Shift on another key", click(ids::kKeyRight), true, Frame(CMD_KEY_RIGHT), 2},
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
        EXPECT_EQ(Text(ids::kDisplay), ShownDisplay(cleaner)) << c.name;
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
