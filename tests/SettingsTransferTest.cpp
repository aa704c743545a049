// Reading the cleaner's settings with the get buttons and writing them back with "Save all
// settings to flash", against the simulated cleaner.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "commands/Catalogue.h"

namespace {

using SettingsTransfer = CommandsTest;

struct GetCase {
    const char* name;
    int button;
    sim::Code code;
    std::function<void(sim::Settings&)> setOnCleaner;
    int box;
    std::wstring shown;
};

const std::vector<GetCase>& GetCases() {
    static const std::vector<GetCase> cases = {
        {"ESN", ids::kGetEsn, sim::Code::kGetEsn, [](sim::Settings& s) { s.esn = "XY77"; },
         ids::kEsn, L"XY77"},
        {"model", ids::kGetModel, sim::Code::kGetModel, [](sim::Settings& s) { s.model = 200; },
         ids::kModel, L"200"},
        {"empty frequency in tens of Hz", ids::kGetEmptyFreq, sim::Code::kGetEmptyFreq,
         [](sim::Settings& s) { s.emptyFreq = 4784; }, ids::kEmptyFreq, L"47840"},
        {"power calibration", ids::kGetPowerCal, sim::Code::kGetPowerCal,
         [](sim::Settings& s) { s.powerCal = 120; }, ids::kPowerCal, L"120"},
        {"temperature calibration", ids::kGetTempCal, sim::Code::kGetTempCal,
         [](sim::Settings& s) { s.tempCal = 77; }, ids::kTempCal, L"77"},
        {"run time in whole minutes", ids::kGetRunTime, sim::Code::kGetRunTime,
         [](sim::Settings& s) { s.runTimeSeconds = 119; }, ids::kRunTime, L"1"},
        {"HS limit", ids::kGetHsLimit, sim::Code::kGetHsLimit,
         [](sim::Settings& s) { s.hsLimit = 100; }, ids::kHsLimit, L"100"},
        {"first date as yymmdd", ids::kGetFirstDate, sim::Code::kGetFirstDate,
         [](sim::Settings& s) { s.firstDay = 8840; }, ids::kFirstDate, L"240315"},
        {"upper frequency in tens of Hz", ids::kGetUpperFreq, sim::Code::kGetUpperFreq,
         [](sim::Settings& s) { s.upperFreq = 6543; }, ids::kUpperFreq, L"65430"},
    };
    return cases;
}

TEST_F(SettingsTransfer, GetButtonReadsTheSettingAndRefreshesTheWholeForm) {
    for (const GetCase& c : GetCases()) {
        c.setOnCleaner(cleaner.settings);
        // Text typed into another bound box is replaced by the refresh.
        host.SetText(ids::kRecords, L"typed");
        const std::size_t mark = Mark();
        host.Click(c.button);
        ASSERT_EQ(FramesSince(mark), std::vector<Bytes>{Frame(CommandWord(sim::ToByte(c.code)))})
            << c.name;
        EXPECT_EQ(Text(c.box), c.shown) << c.name;
        EXPECT_EQ(Text(ids::kRecords), std::to_wstring(dlg->m_nRecords)) << c.name;
    }
    EXPECT_EQ(dlg->m_strEsn, L"XY77");
    EXPECT_EQ(dlg->m_nModel, 200);
    EXPECT_EQ(dlg->m_nEmptyFreq, 47840);
    EXPECT_EQ(dlg->m_nPowerCal, 120);
    EXPECT_EQ(dlg->m_nTempCal, 77);
    EXPECT_EQ(dlg->m_nRunTime, 1u);
    EXPECT_EQ(dlg->m_nHsLimit, 100);
    EXPECT_EQ(dlg->m_nFirstDate, 240315u);
    EXPECT_EQ(dlg->m_nUpperFreq, 65430);
}

TEST_F(SettingsTransfer, GetWithoutAValidReplyChangesNothing) {
    for (const GetCase& c : GetCases()) {
        cleaner.InjectFaultFor(sim::Fault::kNoReply, c.code, 1);
        c.setOnCleaner(cleaner.settings);
        const std::wstring before = Text(c.box);
        host.SetText(ids::kRecords, L"typed");
        host.Click(c.button);
        EXPECT_EQ(Text(c.box), before) << c.name;
        EXPECT_EQ(Text(ids::kRecords), L"typed") << c.name;
        EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 1") << c.name;
        // A good reply in between starts the time-out count again.
        dlg->GetRecordCount();
    }
    // The numeric fields keep the values read out after connecting; the ESN read replaces its
    // text with whatever arrived, which was nothing.
    EXPECT_EQ(dlg->m_strEsn, L"");
    EXPECT_EQ(Text(ids::kEsn), L"QV10042");
    EXPECT_EQ(dlg->m_nHsLimit, 85);
    EXPECT_EQ(dlg->m_nEmptyFreq, 48000);
    EXPECT_EQ(dlg->m_nRunTime, 121u);
    EXPECT_EQ(dlg->m_nFirstDate, 260101u);
}

TEST_F(SettingsTransfer, FirstDateBeyondTheYearRangeIsNoDateWithoutARefresh) {
    ASSERT_EQ(Text(ids::kFirstDate), L"260101");
    struct Case {
        std::uint16_t dayNumber;
        std::uint32_t field;
        std::wstring shown;
    };
    const Case cases[] = {
        {36526, 0, L"260101"},         // beyond range: no date, the box keeps its text
        {36525, 1000101, L"1000101"},  // 1 January 2100 still reads back
        {0, 0, L"0"},
    };
    for (const Case& c : cases) {
        cleaner.settings.firstDay = c.dayNumber;
        host.SetText(ids::kFirstDate, L"260101");
        host.Click(ids::kGetFirstDate);
        EXPECT_EQ(dlg->m_nFirstDate, c.field) << c.dayNumber;
        EXPECT_EQ(Text(ids::kFirstDate), c.shown) << c.dayNumber;
    }
}

TEST_F(SettingsTransfer, StatusReadsShowVersionFirmwareAndRecordCount) {
    EXPECT_EQ(Text(ids::kInterfaceVersion), L"2.3");
    EXPECT_EQ(Text(ids::kFirmware), L"QV 2.13 Dec 2025");

    cleaner.interfaceVersion = 0x1234;
    dlg->GetInterfaceVersion();
    EXPECT_EQ(Text(ids::kInterfaceVersion), L"18.52");
    EXPECT_EQ(dlg->m_nInterfaceVersion, 0x1234);
    cleaner.interfaceVersion = 0x0102;
    dlg->GetInterfaceVersion();
    EXPECT_EQ(Text(ids::kInterfaceVersion), L"1.2");

    // Without a valid reply the boxes keep their text.
    cleaner.InjectFault(sim::Fault::kNoReply, 2);
    dlg->GetInterfaceVersion();
    dlg->GetFirmware();
    EXPECT_EQ(Text(ids::kInterfaceVersion), L"1.2");
    EXPECT_EQ(Text(ids::kFirmware), L"QV 2.13 Dec 2025");

    cleaner.recordCountOverride = 42;
    dlg->GetRecordCount();
    EXPECT_EQ(dlg->m_nRecords, 42);
    EXPECT_EQ(Text(ids::kRecords), L"42");
    // A failed count read still shows the count held, and no other box is touched.
    cleaner.recordCountOverride = 7;
    cleaner.InjectFault(sim::Fault::kNoReply);
    host.SetText(ids::kRecords, L"typed");
    host.SetText(ids::kHsLimit, L"99");
    dlg->GetRecordCount();
    EXPECT_EQ(dlg->m_nRecords, 42);
    EXPECT_EQ(Text(ids::kRecords), L"42");
    EXPECT_EQ(Text(ids::kHsLimit), L"99");
}

// The form as the operator types it before "Save all settings to flash".
void TypeSettings(testhost::TestWindowHost& host) {
    host.SetText(ids::kEsn, L"AB12");
    host.SetText(ids::kModel, L"7");
    host.SetText(ids::kEmptyFreq, L"47845");
    host.SetText(ids::kPowerCal, L"120");
    host.SetText(ids::kTempCal, L"90");
    host.SetText(ids::kRunTime, L"71582788");  // the most the form takes
    host.SetText(ids::kHsLimit, L"100");
    host.SetText(ids::kFirstDate, L"240315");
    host.SetText(ids::kUpperFreq, L"65432");
}

TEST_F(SettingsTransfer, WriteBackSendsEverySettingThenSavesToFlash) {
    TypeSettings(host);
    const std::size_t mark = Mark();
    host.Click(ids::kSaveAll);
    EXPECT_TRUE(dlg->m_bWriteBack);
    EXPECT_EQ(host.TimerPeriod(CQuiveltaUSBDlg::kPollTimerId), 100u);
    Ticks(12);

    const std::vector<Bytes> expected = {
        Frame(CMD_GET_INTERFACE_VERSION),
        Frame(CMD_GET_FIRMWARE),
        Frame(CMD_SET_ESN, {'A', 'B', '1', '2', ' ', ' ', ' ', 0x00}),
        Frame(CMD_SET_MODEL, {7}),
        Frame(CMD_SET_EMPTY_FREQ, {0xB0, 0x12}),  // 4784
        Frame(CMD_SET_POWER_CAL, {120, 0}),
        Frame(CMD_SET_TEMP_CAL, {90, 0}),
        Frame(CMD_SET_RUN_TIME, {0xF0, 0xFF, 0xFF, 0xFF}),  // in seconds
        Frame(CMD_SET_HS_LIMIT, {100, 0}),
        Frame(CMD_SET_FIRST_DATE, {0x88, 0x22}),  // day number 8840
        Frame(CMD_SET_UPPER_FREQ, {0x8F, 0x19}),  // 6543
        Frame(CMD_SAVE_TO_FLASH),
    };
    EXPECT_EQ(FramesSince(mark), expected);
    EXPECT_FALSE(dlg->m_bWriteBack);
    EXPECT_EQ(dlg->m_strEsn, L"AB12   ");
    EXPECT_EQ(Text(ids::kEsn), L"AB12   ");

    sim::Settings saved = cleaner.defaults;
    saved.esn = "AB12   ";
    saved.model = 7;
    saved.emptyFreq = 4784;
    saved.powerCal = 120;
    saved.tempCal = 90;
    saved.runTimeSeconds = 4294967280u;
    saved.hsLimit = 100;
    saved.firstDay = 8840;
    saved.upperFreq = 6543;
    EXPECT_EQ(cleaner.flash, saved);

    // The poll cycle resumes at its first slot without reading the settings back.
    const std::size_t after = Mark();
    Ticks(1);
    EXPECT_EQ(FramesSince(after), std::vector<Bytes>{Frame(CMD_GET_RECORD_COUNT)});
}

TEST_F(SettingsTransfer, EsnIsCutToSevenCharactersBeforeItIsSent) {
    host.SetText(ids::kEsn, L"ABCDEFGHIJ");
    host.Click(ids::kSaveAll);
    Ticks(3);
    EXPECT_EQ(dlg->m_strEsn, L"ABCDEFG");
    EXPECT_EQ(Text(ids::kEsn), L"ABCDEFG");
    EXPECT_EQ(cleaner.received.back().frame,
              Frame(CMD_SET_ESN, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0x00}));
}

TEST_F(SettingsTransfer, WriteBackEndsWhenTheLinkIsLost) {
    TypeSettings(host);
    // The empty frequency's frame is only partly taken: the write fails and closes the link.
    cleaner.InjectFaultFor(sim::Fault::kPartialWrite, sim::Code::kSetEmptyFreq, 1);
    const std::size_t mark = Mark();
    host.Click(ids::kSaveAll);
    Ticks(5);
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(host.messageBeeps.size(), 1u);

    Ticks(1);  // finds the link closed: the write-back ends and the link is opened again
    EXPECT_FALSE(dlg->m_bWriteBack);
    ASSERT_TRUE(dlg->IsLinkOpen());
    Ticks(12);  // the read-out runs again and shows what the cleaner holds

    std::vector<std::uint8_t> codes;
    for (std::size_t i = mark; i < cleaner.received.size(); ++i) {
        codes.push_back(cleaner.received[i].code);
    }
    for (const sim::Code never :
         {sim::Code::kSetPowerCal, sim::Code::kSetTempCal, sim::Code::kSetRunTime,
          sim::Code::kSetHsLimit, sim::Code::kSetFirstDate, sim::Code::kSetUpperFreq,
          sim::Code::kSaveToFlash}) {
        EXPECT_EQ(std::count(codes.begin(), codes.end(), sim::ToByte(never)), 0)
            << int(sim::ToByte(never));
    }
    EXPECT_EQ(cleaner.flash, cleaner.defaults);
    // ESN and model were written before the loss but not saved; the read-out shows them.
    EXPECT_EQ(Text(ids::kEsn), L"AB12   ");
    EXPECT_EQ(Text(ids::kModel), L"7");
    EXPECT_EQ(Text(ids::kEmptyFreq), L"48000");
    EXPECT_EQ(Text(ids::kHsLimit), L"85");
}

TEST_F(SettingsTransfer, RefusedFormStartsNoWriteBack) {
    host.SetText(ids::kHsLimit, L"121");
    const std::size_t mark = Mark();
    const std::uint32_t tick = g_nPollTick;
    host.Click(ids::kSaveAll);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().text, L"Enter an integer between 30 and 120.");
    EXPECT_FALSE(dlg->m_bWriteBack);
    EXPECT_EQ(g_nPollTick, tick);
    EXPECT_EQ(dlg->m_nHsLimit, 121);
    EXPECT_TRUE(FramesSince(mark).empty());
}

TEST_F(SettingsTransfer, EachPutTakesTheFormAgain) {
    host.Click(ids::kSaveAll);
    Ticks(3);  // up to the ESN
    // Edited while the write-back runs, before its step: written as edited.
    host.SetText(ids::kPowerCal, L"130");
    std::size_t mark = Mark();
    Ticks(3);
    ASSERT_EQ(FramesSince(mark).size(), 3u);
    EXPECT_EQ(FramesSince(mark).back(), Frame(CMD_SET_POWER_CAL, {130, 0}));

    // Refused from here on: every later put shows its message and sends nothing.
    host.SetText(ids::kHsLimit, L"abc");
    const std::size_t boxesBefore = host.boxes.size();
    mark = Mark();
    Ticks(5);
    EXPECT_TRUE(FramesSince(mark).empty());
    EXPECT_EQ(host.boxes.size() - boxesBefore, 5u);
    EXPECT_EQ(host.boxes.back().text, L"Enter an integer.");

    Ticks(1);  // the flash save is sent all the same and ends the write-back
    EXPECT_EQ(FramesSince(mark), std::vector<Bytes>{Frame(CMD_SAVE_TO_FLASH)});
    EXPECT_FALSE(dlg->m_bWriteBack);
}

TEST_F(SettingsTransfer, SetTimeSendsTheLocalClock) {
    struct Case {
        std::optional<platform::LocalTime> time;
        Bytes payload;
    };
    const Case cases[] = {
        {platform::LocalTime{2001, 3, 7, 3, 14, 5, 9},
         {0x01, 0x00, 0x07, 0x03, 0x0E, 0x04, 0x09, 0x05}},
        {std::nullopt, {0x30, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        clock.SetLocalTime(c.time);
        const std::size_t mark = Mark();
        host.Click(ids::kSetTime);
        EXPECT_EQ(FramesSince(mark), std::vector<Bytes>{Frame(CMD_SET_CLOCK, c.payload)});
        ASSERT_TRUE(cleaner.clock.has_value());
        EXPECT_EQ(Bytes(cleaner.clock->begin(), cleaner.clock->end()), c.payload);
    }
}

}  // namespace
