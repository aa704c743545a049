// The settings form: parse and range rules, messages, focus on refusal, exchange order.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "window/DataExchange.h"

namespace {

// Blanks and a sign may come before the digits, and whatever follows them is ignored.
TEST(ParseLeadingInteger, TakesTheNumberAtTheStart) {
    struct Case {
        std::wstring text;
        // Empty means that no number was found, which keeps "abc" apart from a typed 0.
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {L"85", 85},
        {L"  85 V", 85},
        {L"\t-12x", -12},
        {L"+7", 7},
        {L"abc", {}},
        {L"", {}},
        {L"-", {}},
        {L" V85", {}},
        {L"4294967295", 4294967295ll},
        // Only the first 63 characters are read: a number that starts later is not seen.
        {std::wstring(63, L' ') + L"5", {}},
        {L"99999999999999999999999", {}},  // does not fit: not a number
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLeadingInteger(c.text), c.value) << c.text;
}

// Runs the form in the service layout. No timer tick is fired here, so a test that needs an open
// link connects it itself.
class FormTest : public DialogTest {
  protected:
    void SetUp() override { StartService(); }
    // Changes only the text in the box; the window's member keeps its value until Save.
    void Type(int id, const std::wstring& text) { host.Control(id).text = text; }
    // True moves the boxes into the members and false moves the members into the boxes. The result
    // is false when a box is refused.
    bool Save() { return dlg->UpdateData(true); }
};

// The limits, frequencies and calibrations shown here lie inside the ranges tested below, so a
// test that spoils one box gets its refusal from that box alone.
TEST_F(FormTest, LoadShowsTheInitialStateInPlainDecimal) {
    EXPECT_EQ(Text(ids::kHsLimit), L"85");
    EXPECT_EQ(Text(ids::kEmptyFreq), L"48000");
    EXPECT_EQ(Text(ids::kUpperFreq), L"53000");
    EXPECT_EQ(Text(ids::kPowerCal), L"100");
    EXPECT_EQ(Text(ids::kTempCal), L"100");
    EXPECT_EQ(Text(ids::kRecords), L"0");
    EXPECT_EQ(Text(ids::kModel), L"0");
    EXPECT_EQ(Text(ids::kRunTime), L"0");
    EXPECT_EQ(Text(ids::kFirstDate), L"0");
    EXPECT_EQ(host.GetComboSelection(ids::kPort), L"USB");
}

struct RefusalCase {
    int id;
    const wchar_t* typed;
    const wchar_t* message;
};

// The parameter comes in through WithParamInterface because FormTest already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class FormRefusal : public FormTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FormRefusal, ShowsItsMessageFocusesAndSelectsTheBox) {
    const RefusalCase& c = GetParam();
    Type(c.id, c.typed);
    EXPECT_FALSE(Save());
    // Stops the test here if no box was shown, since the next lines read the first one.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, c.message);
    EXPECT_EQ(host.boxes[0].type, platform::mb::kOk | platform::mb::kIconExclamation);
    EXPECT_EQ(host.focus, c.id);
    EXPECT_EQ(host.Control(c.id).selStart, 0);
    // The whole text is selected, 0 to 3 for "121", so that typing replaces it.
    EXPECT_EQ(host.Control(c.id).selEnd, static_cast<int>(std::wstring(c.typed).size()));
}

// The message for text that is no number depends on the box: the model names its range, the run
// time asks for a positive integer. The run time is typed in minutes and its limit comes from
// seconds: 71582788 * 60 is 4294967280, which fits 32 bits, while 71582789 * 60 is 4294967340,
// which does not. 4294967295 still parses as a number, so it gets the range message, unlike -5.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FormRefusal,
    ::testing::Values(
        RefusalCase{ids::kHsLimit, L"121", L"Enter an integer between 30 and 120."},
        RefusalCase{ids::kHsLimit, L"29", L"Enter an integer between 30 and 120."},
        RefusalCase{ids::kHsLimit, L"abc", L"Enter an integer."},
        RefusalCase{ids::kEmptyFreq, L"39999", L"Enter an integer between 40000 and 60000."},
        RefusalCase{ids::kPowerCal, L"151", L"Enter an integer between 50 and 150."},
        RefusalCase{ids::kTempCal, L"49", L"Enter an integer between 50 and 150."},
        RefusalCase{ids::kModel, L"256", L"Enter an integer between 0 and 255."},
        RefusalCase{ids::kModel, L"-1", L"Enter an integer between 0 and 255."},
        RefusalCase{ids::kModel, L"x", L"Enter an integer between 0 and 255."},
        RefusalCase{ids::kRunTime, L"x", L"Enter a positive integer."},
        RefusalCase{ids::kRunTime, L"-5", L"Enter a positive integer."},
        // More minutes than 32 bits of seconds can hold would be written as a wrong value.
        RefusalCase{ids::kRunTime, L"71582789", L"Enter an integer between 0 and 71582788."},
        RefusalCase{ids::kRunTime, L"4294967295", L"Enter an integer between 0 and 71582788."},
        RefusalCase{ids::kFirstDate, L"991232", L"Enter an integer between 0 and 991231."},
        RefusalCase{ids::kFirstDate, L"date", L"Enter a positive integer."},
        RefusalCase{ids::kUpperFreq, L"70001", L"Enter an integer between 50000 and 70000."},
        RefusalCase{ids::kRecords, L"none", L"Enter an integer."}));

TEST_F(FormTest, AcceptsTheBoundsAndIgnoresTrailingText) {
    Type(ids::kHsLimit, L"85 V");
    Type(ids::kModel, L"255");
    Type(ids::kRunTime, L"71582788");
    Type(ids::kFirstDate, L"991231");
    Type(ids::kEmptyFreq, L"40000");
    Type(ids::kUpperFreq, L"70000");
    // One save covers all six boxes, as a refusal of any of them would make it false.
    EXPECT_TRUE(Save());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(dlg->m_nHsLimit, 85);
    EXPECT_EQ(dlg->m_nModel, 255);
    EXPECT_EQ(dlg->m_nRunTime, 71582788u);
    EXPECT_EQ(dlg->m_nFirstDate, 991231u);
    EXPECT_EQ(dlg->m_nEmptyFreq, 40000);
    EXPECT_EQ(dlg->m_nUpperFreq, 70000);
}

// The value is stored before its range is checked, so after a false result a member may hold a
// number outside its range. Text that does not parse stores nothing.
TEST_F(FormTest, RangeRefusalKeepsTheRefusedValueParseRefusalTheOldOne) {
    Type(ids::kHsLimit, L"121");
    EXPECT_FALSE(Save());
    EXPECT_EQ(dlg->m_nHsLimit, 121);

    Type(ids::kHsLimit, L"abc");
    EXPECT_FALSE(Save());
    // Still 121 from the first attempt, not the initial 85.
    EXPECT_EQ(dlg->m_nHsLimit, 121);
}

// The exchange goes through the serial number, then the HS limit, then the power calibration. It
// stops at the refusal and does not undo what it has already taken.
TEST_F(FormTest, FieldsBeforeARefusalAreTakenFieldsAfterAreNot) {
    Type(ids::kEsn, L"NEW1234");
    Type(ids::kHsLimit, L"abc");
    Type(ids::kPowerCal, L"77");
    EXPECT_FALSE(Save());
    EXPECT_EQ(dlg->m_strEsn, L"NEW1234");
    EXPECT_EQ(dlg->m_nPowerCal, 100);
}

// Both boxes are out of range, but the exchange ends at the lower frequency box, so the operator
// gets one message at a time.
TEST_F(FormTest, OnlyTheFirstRefusalInExchangeOrderIsReported) {
    Type(ids::kEmptyFreq, L"39999");
    Type(ids::kUpperFreq, L"70001");
    EXPECT_FALSE(Save());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, L"Enter an integer between 40000 and 60000.");
    EXPECT_EQ(host.focus, ids::kEmptyFreq);
}

// With the monitor off, a load copies m_strLog into the log box. With it on, the box belongs to
// the trace and the exchange skips it in both directions.
TEST_F(FormTest, MonitorModeLeavesTheLogBoxAndItsTextAlone) {
    dlg->m_strLog = L"progress\r\n";
    dlg->UpdateData(false);
    EXPECT_EQ(Text(ids::kLogBox), L"progress\r\n");

    host.Control(ids::kMonitor).check = 1;
    dlg->OnBnClickedMonitor();
    dlg->AppendLog(L"d728? trace\r\n");
    // Differs from the text in the box, so a copy made either way would show in the checks below.
    dlg->m_strLog = L"kept";
    EXPECT_TRUE(Save());
    EXPECT_EQ(dlg->m_strLog, L"kept");
    dlg->UpdateData(false);
    EXPECT_EQ(Text(ids::kLogBox), L"d728? trace\r\n");
}

// The search ignores case, so "com12" finds COM12. Saving takes the item's own spelling from the
// list.
TEST_F(FormTest, LinkChoiceLoadsByPrefixAndSavesTheSelectedItem) {
    dlg->m_strPort = L"com12";
    dlg->UpdateData(false);
    EXPECT_EQ(host.GetComboSelection(ids::kPort), L"COM12");
    // This only moves the selection; the member changes when SavePortChoice reads it.
    host.SelectComboItem(ids::kPort, L"COM3");
    dlg->SavePortChoice();
    EXPECT_EQ(dlg->m_strPort, L"COM3");
}

// The poll cycle reads the record count while the operator may be typing. A full load would put
// the stored 85 back over the typed 99.
TEST_F(FormTest, RecordCountLoadsAloneWithoutDisturbingTyping) {
    Type(ids::kHsLimit, L"99");
    dlg->m_nRecords = 42;
    dlg->UpdateRecordCountBox();
    EXPECT_EQ(Text(ids::kRecords), L"42");
    EXPECT_EQ(Text(ids::kHsLimit), L"99");
}

// Enabled state after UpdateControls(true) for link open / layout / write-back.
TEST_F(FormTest, UpdateControlsFollowsLinkLayoutAndWriteBack) {
    const std::vector<int> both = {ids::kClearLog,      ids::kSpin,    ids::kKeyRight,
                                   ids::kKeyMinus,      ids::kKeyPlus, ids::kKeyLeft,
                                   ids::kResetDefaults, ids::kSaveLog, ids::kViewLog,
                                   ids::kGetEsn,        ids::kSetTime};
    const std::vector<int> service = {
        ids::kGetHsLimit,  ids::kGetEmptyFreq, ids::kGetUpperFreq, ids::kSaveAll,     ids::kReboot,
        ids::kExitService, ids::kEnterService, ids::kGetPowerCal,  ids::kGetTempCal,  ids::kRun,
        ids::kStop,        ids::kGetModel,     ids::kGetRunTime,   ids::kGetFirstDate};
    struct Case {
        bool service;
        bool writeBack;
        bool bothEnabled;
        bool serviceEnabled;
        bool monitorEnabled;
    };
    // The controls of both layouts need only that no write-back is running, the service ones need
    // the service layout as well, and the monitor box follows the layout alone. The write-back
    // flag alternates from row to row, so the first group has to change state each time and a
    // leftover state cannot pass.
    const Case cases[] = {
        {true, false, true, true, true},
        {true, true, false, false, true},
        {false, false, true, false, false},
        {false, true, false, false, false},
    };
    dlg->ConnectLink();
    ASSERT_TRUE(dlg->IsLinkOpen());
    for (const Case& c : cases) {
        dlg->m_bServiceLayout = c.service;
        dlg->m_bWriteBack = c.writeBack;
        // Switched on first, so that finding it off proves that UpdateControls did it.
        host.Enable(ids::kAbort, true);
        dlg->UpdateControls(true);
        EXPECT_FALSE(host.IsEnabled(ids::kAbort));
        for (int id : both) EXPECT_EQ(host.IsEnabled(id), c.bothEnabled) << id;
        for (int id : service) EXPECT_EQ(host.IsEnabled(id), c.serviceEnabled) << id;
        EXPECT_EQ(host.IsEnabled(ids::kMonitor), c.monitorEnabled);
    }
}

}  // namespace
