// The link choice's entries: the list builder alone, then the window keeping its list as
// cleaners come and go (device-change messages standing in for the platform's monitor).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Fixture.h"
#include "link/LinkChoices.h"

namespace {

const std::vector<std::wstring> kComPorts = {L"COM1",  L"COM2",  L"COM3",  L"COM4",  L"COM5",
                                             L"COM6",  L"COM7",  L"COM8",  L"COM9",  L"COM10",
                                             L"COM11", L"COM12", L"COM13", L"COM14", L"COM15"};

// "USB", the cleaner entries given, then the fifteen COM ports.
std::vector<LinkChoiceEntry> Expected(std::vector<LinkChoiceEntry> cleaners) {
    std::vector<LinkChoiceEntry> entries{{L"USB", true}};
    entries.insert(entries.end(), cleaners.begin(), cleaners.end());
    for (const std::wstring& port : kComPorts) entries.push_back({port, true});
    return entries;
}

TEST(LinkChoices, EntriesForTheCleanersPresent) {
    const std::wstring p1 = L"/dev/hidraw1";
    const std::wstring p2 = L"/dev/hidraw2";
    const std::wstring p3 = L"/dev/hidraw3";
    struct Case {
        const char* name;
        std::vector<UsbCleanerEntry> cleaners;
        std::wstring chosen;
        std::vector<LinkChoiceEntry> cleanerEntries;
    };
    const std::vector<Case> cases = {
        {"none", {}, L"USB", {}},
        {"one", {{p1, L"QX12345", false}}, L"USB", {}},
        {"one, held", {{p1, L"", true}}, L"USB", {}},
        {"one, on a COM port", {{p1, L"QX12345", false}}, L"COM3", {}},
        {"two",
         {{p1, L"QX12345", false}, {p2, L"QX20001", false}},
         L"USB",
         {{L"USB QX12345", true}, {L"USB QX20001", true}}},
        {"two, one held",
         {{p1, L"QX12345", false}, {p2, L"", true}},
         L"USB",
         {{L"USB QX12345", true}, {L"USB /dev/hidraw2 (in use)", false}}},
        {"two, one not answering",
         {{p1, L"", false}, {p2, L"QX20001", false}},
         L"USB",
         {{L"USB /dev/hidraw1", true}, {L"USB QX20001", true}}},
        {"two of one ESN, told by path",
         {{p1, L"QX12345", false}, {p2, L"QX12345", false}, {p3, L"QX30003", false}},
         L"USB",
         {{L"USB /dev/hidraw1", true}, {L"USB /dev/hidraw2", true}, {L"USB QX30003", true}}},
        {"one removed while chosen",
         {{p1, L"QX12345", false}},
         L"USB QX20001",
         {{L"USB QX12345", true}, {L"USB QX20001", true}}},
        {"chosen, alone", {{p2, L"QX20001", false}}, L"USB QX20001", {{L"USB QX20001", true}}},
        {"the chosen one returning",
         {{p1, L"QX12345", false}, {p2, L"QX20001", false}},
         L"USB QX20001",
         {{L"USB QX12345", true}, {L"USB QX20001", true}}},
        {"chosen by path, its ESN known since",
         {{p1, L"QX12345", false}, {p2, L"QX20001", false}},
         L"USB /dev/hidraw2",
         {{L"USB QX12345", true}, {L"USB /dev/hidraw2", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildLinkChoices(c.cleaners, c.chosen), Expected(c.cleanerEntries));
    }
}

TEST(LinkChoices, ChosenCleanerOfAnEntry) {
    EXPECT_EQ(ChosenUsbCleaner(L"USB QX12345"), L"QX12345");
    EXPECT_EQ(ChosenUsbCleaner(L"USB /dev/hidraw2"), L"/dev/hidraw2");
    for (const wchar_t* none : {L"USB", L"COM1", L"USB ", L"USB /dev/hidraw2 (in use)"}) {
        EXPECT_EQ(ChosenUsbCleaner(none), std::nullopt) << none;
    }
}

// Two simulated cleaners on one bus: the fixture's (ESN QV10042) at interface 1 and a second
// one at interface 2.
class PluggedCleaners : public DialogTest {
  protected:
    sim::Cleaner second;
    testhost::SimHidInterface one = testhost::SimHidBus::CleanerInterface(1);
    testhost::SimHidInterface two = testhost::SimHidBus::CleanerInterface(2);
    const std::wstring path1 = testhost::SimHidBus::CleanerPath(1);
    const std::wstring path2 = testhost::SimHidBus::CleanerPath(2);

    void SetUp() override {
        second.settings.esn = "QV20077";
        two.cleaner = &second;
    }
    void Plug(std::vector<testhost::SimHidInterface> interfaces) {
        hidBus.interfaces = std::move(interfaces);
        host.dispatch(Message{MessageKind::kDeviceChange, 0, kDeviceArrival});
    }
    void Unplug(std::vector<testhost::SimHidInterface> interfaces) {
        hidBus.interfaces = std::move(interfaces);
        host.dispatch(Message{MessageKind::kDeviceChange, 0, kDeviceRemoval});
    }
    std::vector<LinkChoiceEntry> Shown() const {
        const testhost::ControlState& combo = host.Control(ids::kPort);
        std::vector<LinkChoiceEntry> entries;
        for (std::size_t i = 0; i < combo.items.size(); ++i) {
            entries.push_back(
                {combo.items[i], combo.itemsEnabled.empty() || combo.itemsEnabled[i]});
        }
        return entries;
    }
    void Choose(const std::wstring& entry) {
        ASSERT_TRUE(host.SelectComboItem(ids::kPort, entry));
        dlg->Dispatch(Message{MessageKind::kSelChange, ids::kPort, 0, 0});
    }
    static std::size_t EsnQueries(const sim::Cleaner& c) {
        return static_cast<std::size_t>(std::count_if(
            c.received.begin(), c.received.end(),
            [](const auto& command) { return command.code == sim::ToByte(sim::Code::kGetEsn); }));
    }
};

// The list as cleaners come, are held and go: the common case looks as the template's list.
TEST_F(PluggedCleaners, ListFollowsPlugging) {
    Start();
    testhost::SimHidInterface held = two;
    held.heldElsewhere = true;
    const std::wstring own = L"USB " + path2;
    struct Step {
        const char* name;
        std::vector<testhost::SimHidInterface> interfaces;
        std::vector<LinkChoiceEntry> cleanerEntries;
    };
    const std::vector<Step> steps = {
        {"none", {testhost::SimHidBus::OtherInterface(0)}, {}},
        {"one", {testhost::SimHidBus::OtherInterface(0), one}, {}},
        {"two", {one, two}, {{L"USB QV10042", true}, {L"USB QV20077", true}}},
        {"two, one held", {one, held}, {{L"USB QV10042", true}, {own + L" (in use)", false}}},
        {"one again", {one}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Plug(step.interfaces);
        EXPECT_EQ(Shown(), Expected(step.cleanerEntries));
        EXPECT_EQ(host.GetComboSelection(ids::kPort), L"USB");
    }
    // The held cleaner was never asked anything; the other one once, not at every refresh.
    EXPECT_EQ(EsnQueries(second), 1u);
    EXPECT_EQ(EsnQueries(cleaner), 1u);
}

// Choosing the second cleaner by its entry connects to it alone; the choice stays while the
// list changes, survives its cleaner going away (the not-found text, no other cleaner taken)
// and connects again when it returns.
TEST_F(PluggedCleaners, ChosenCleanerGoesAndReturns) {
    Start();
    Plug({one, two});
    Ticks(13);  // "USB": the first free cleaner, connected and read out
    ASSERT_TRUE(dlg->IsLinkOpen());
    ASSERT_EQ(std::wstring(dlg->m_pUsbIF->m_szDevicePath), path1);

    cleaner.received.clear();
    Choose(L"USB QV20077");
    EXPECT_FALSE(dlg->IsLinkOpen());
    Ticks(13);
    ASSERT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(std::wstring(dlg->m_pUsbIF->m_szDevicePath), path2);
    EXPECT_EQ(Text(ids::kEsn), L"QV20077");
    EXPECT_TRUE(cleaner.received.empty()) << "the first cleaner was asked";
    EXPECT_FALSE(second.received.empty());
    Ticks(40);
    EXPECT_TRUE(cleaner.received.empty());

    // The chosen cleaner goes: its entry stays selected, the link fails and is not moved to
    // the other cleaner.
    second.InjectFault(sim::Fault::kDisappear);
    Ticks(1);
    Unplug({one});
    EXPECT_EQ(Shown(), Expected({{L"USB QV10042", true}, {L"USB QV20077", true}}));
    EXPECT_EQ(host.GetComboSelection(ids::kPort), L"USB QV20077");
    for (int i = 0; i < 30 && dlg->IsLinkOpen(); ++i) Ticks(1);
    Ticks(2);
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(Text(ids::kDisplay), L"No ultrasonic\r\ncleaner found");
    EXPECT_EQ(host.GetComboSelection(ids::kPort), L"USB QV20077");

    // It returns: the next tick connects to it.
    second.Reattach();
    second.received.clear();
    Plug({one, two});
    EXPECT_EQ(host.GetComboSelection(ids::kPort), L"USB QV20077");
    Ticks(1);
    ASSERT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(std::wstring(dlg->m_pUsbIF->m_szDevicePath), path2);
}

// An entry of a cleaner another program holds cannot be chosen: the selection goes back and
// the link stays open.
TEST_F(PluggedCleaners, HeldEntryCannotBeChosen) {
    Start();
    testhost::SimHidInterface held = two;
    held.heldElsewhere = true;
    Plug({one, held});
    Ticks(1);
    ASSERT_TRUE(dlg->IsLinkOpen());
    Choose(L"USB " + path2 + L" (in use)");
    EXPECT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(dlg->m_strPort, L"USB");
    EXPECT_EQ(host.GetComboSelection(ids::kPort), L"USB");
    EXPECT_TRUE(second.received.empty());
}

// Opening the list brings it up to date without a device event; the window's own cleaner is
// named by the ESN its start-up read, not asked again.
TEST_F(PluggedCleaners, OpeningTheListRefreshesIt) {
    Start();
    hidBus.interfaces = {one};
    ConnectAndReadOut();
    hidBus.interfaces = {one, two};  // no word of it
    EXPECT_EQ(Shown(), Expected({}));
    const std::size_t asked = EsnQueries(cleaner);
    dlg->Dispatch(Message{MessageKind::kDropDown, ids::kPort, 0, 0});
    EXPECT_EQ(Shown(), Expected({{L"USB QV10042", true}, {L"USB QV20077", true}}));
    EXPECT_EQ(EsnQueries(cleaner), asked);
    EXPECT_TRUE(dlg->IsLinkOpen());
}

}  // namespace
