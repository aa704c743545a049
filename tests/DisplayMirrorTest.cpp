// The front-panel display mirror and the display length read, against the simulated cleaner.
#include <string>

#include "CommandsFixture.h"
#include "commands/Catalogue.h"

namespace {

using DisplayMirror = CommandsTest;

TEST_F(DisplayMirror, ShowsBothLinesAndLeavesFocusAloneWithoutACursor) {
    host.focus = ids::kEsn;
    dlg->RefreshDisplay(CMD_GET_DISPLAY);
    EXPECT_EQ(Text(ids::kDisplay), L"Ready\r\nTank 42.0\u00B0C");
    EXPECT_EQ(host.focus, ids::kEsn);
}

TEST_F(DisplayMirror, CursorTakesFocusAndPlacesTheCaret) {
    host.focus = ids::kEsn;
    cleaner.Handle(sim::ToByte(sim::Code::kKeyRight), nullptr, 0);  // an edit page
    cleaner.Handle(sim::ToByte(sim::Code::kKeyRight), nullptr, 0);
    ASSERT_EQ(cleaner.Cursor(), 7);
    dlg->RefreshDisplay(CMD_GET_DISPLAY);
    EXPECT_EQ(Text(ids::kDisplay), L"Temp:  45\u00B0C\r\n\u2191\u2193 to change");
    EXPECT_EQ(host.focus, ids::kDisplay);
    EXPECT_EQ(host.Control(ids::kDisplay).selStart, 7);
    EXPECT_EQ(host.Control(ids::kDisplay).selEnd, 7);
}

TEST_F(DisplayMirror, FailedReadKeepsTheTimeoutTextFocusAndCaret) {
    host.focus = ids::kEsn;
    cleaner.InjectFault(sim::Fault::kNoReply);
    dlg->RefreshDisplay(CMD_GET_DISPLAY);
    EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 1");
    EXPECT_EQ(host.focus, ids::kEsn);
}

TEST_F(DisplayMirror, DisplayLengthIsTakenOnlyFromOneTo99) {
    struct Case {
        std::uint8_t answer;
        std::int32_t length;
    };
    const Case cases[] = {{0, 34}, {100, 34}, {255, 34}, {1, 1}, {99, 99}, {35, 35}};
    for (const Case& c : cases) {
        dlg->m_nDisplayLen = 34;
        cleaner.displayLength = c.answer;
        dlg->ReadDisplayLength();
        EXPECT_EQ(dlg->m_nDisplayLen, c.length) << int(c.answer);
    }
    cleaner.displayLength = 40;
    cleaner.InjectFault(sim::Fault::kNoReply);
    dlg->ReadDisplayLength();
    EXPECT_EQ(dlg->m_nDisplayLen, 35);
}

TEST_F(DisplayMirror, DisplayLengthIsReadAtEveryConnection) {
    EXPECT_EQ(dlg->m_nDisplayLen, 34);
    cleaner.displayLength = 40;
    dlg->CloseLink();
    ConnectAndReadOut();
    EXPECT_EQ(dlg->m_nDisplayLen, 40);
    Ticks(2);  // record count, display
    EXPECT_EQ(Text(ids::kDisplay), L"Ready\r\nTank 42.0\u00B0C");
}

TEST_F(DisplayMirror, LengthOneShowsTwoEmptyRows) {
    cleaner.displayLength = 1;
    dlg->ReadDisplayLength();
    ASSERT_EQ(dlg->m_nDisplayLen, 1);
    host.focus = ids::kEsn;
    dlg->RefreshDisplay(CMD_GET_DISPLAY);
    EXPECT_EQ(Text(ids::kDisplay), L"\r\n");
    EXPECT_EQ(host.focus, ids::kEsn);
}

TEST_F(DisplayMirror, LengthAboveOneFrameStaysInsideTheBuffers) {
    // 99 bytes do not fit one reply frame (64 data bytes). On USB the report's data is shown
    // and the rest of the text counts as empty; on the serial link the oversized frame is not a
    // valid reply.
    cleaner.displayLength = 99;
    dlg->ReadDisplayLength();
    ASSERT_EQ(dlg->m_nDisplayLen, 99);
    dlg->RefreshDisplay(CMD_GET_DISPLAY);
    EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 1");

    ASSERT_TRUE(host.SelectComboItem(ids::kPort, L"USB"));
    dlg->Dispatch(Message{MessageKind::kSelChange, ids::kPort, 0, 0});
    Ticks(1);
    ASSERT_TRUE(dlg->IsLinkOpen());
    dlg->RefreshDisplay(CMD_GET_DISPLAY);
    EXPECT_EQ(Text(ids::kDisplay), L"Ready\r\nTank 42.0\u00B0C");
    // A second line reaching past the report is cut where the report ends.
    cleaner.live.tankTemp = std::string(40, 'x');
    dlg->RefreshDisplay(CMD_GET_DISPLAY);
    EXPECT_EQ(Text(ids::kDisplay), L"Ready\r\nTank " + std::wstring(64 - 49 - 5, L'x'));
}

}  // namespace
