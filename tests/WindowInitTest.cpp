// Window initialisation, layouts, system menu, painting and closing.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "commands/Display.h"
#include "resources/ResourceIds.h"

namespace {

using testhost::TestWindowHost;

TEST_F(DialogTest, InitialisationSetsUpDisplayKeysMenuIconAndTimer) {
    g_nPollTick = 77;
    Start();
    const int h = host.GetClientSize(ids::kDisplay).height;
    const platform::CharFormat& format = host.Control(ids::kDisplay).charFormat;
    EXPECT_EQ(format.face, L"Courier");
    EXPECT_EQ(format.heightTwips, 7 * h);
    EXPECT_EQ(format.colour, (platform::Rgb{255, 255, 255}));
    // Two lines of 16 characters: 34 bytes less the byte ending each line.
    EXPECT_EQ(format.lineCharacters, 16);
    EXPECT_EQ(host.Control(ids::kDisplay).background, (platform::Rgb{32, 0, 255}));
    for (int id : {ids::kKeyPlus, ids::kKeyMinus, ids::kKeyRight, ids::kKeyLeft}) {
        EXPECT_EQ(host.Control(id).bitmap, id);
    }
    ASSERT_EQ(host.systemMenu.size(), 3u);
    EXPECT_EQ(host.systemMenu[0].first, 0u);
    EXPECT_EQ(host.systemMenu[1],
              (std::pair<unsigned, std::wstring>{0x10, L"&About QuiveltaUSB..."}));
    EXPECT_EQ(host.systemMenu[2],
              (std::pair<unsigned, std::wstring>{0x30, L"Save activity record..."}));
    EXPECT_EQ(host.icons, resources::kIdrMainFrame);
    EXPECT_EQ(g_nPollTick, 0u);
    ASSERT_TRUE(host.TimerRunning(100));
    EXPECT_EQ(host.TimerPeriod(100), 100u);
    // Until the first tick the display and the log box are empty.
    EXPECT_TRUE(Text(ids::kDisplay).empty());
    EXPECT_TRUE(Text(ids::kLogBox).empty());
}

// Worked by hand: 7 x h x 96 / DPI twips, rounded; a twip being DPI / 1440 pixels, the character
// is 0.4667 h pixels tall at every DPI.
TEST(DisplayCharHeight, SameShareOfTheClientHeightAtEveryDpi) {
    struct Case {
        int dpi, clientHeight, twips;
    };
    for (const Case& c : {
             Case{96, 69, 483},    // 7 x 69; 32.2 pixels
             Case{96, 71, 497},    // 7 x 71
             Case{120, 86, 482},   // 481.6; 40.2 pixels = 0.467 x 86
             Case{144, 104, 485},  // 485.33; 48.5 pixels
             Case{192, 138, 483},  // 7 x 138 / 2; 64.4 pixels
             Case{192, 139, 487},  // 486.5 rounds up
             Case{120, 1, 6},      // 5.6
             Case{96, 0, 0},
         }) {
        EXPECT_EQ(commands::DisplayCharHeightTwips(c.clientHeight, c.dpi), c.twips)
            << c.dpi << " DPI, " << c.clientHeight << " pixels";
    }
}

TEST_F(DialogTest, DisplayHeightFollowsTheDisplaysPixelsPerInch) {
    host.pixelsPerInch = 192;
    Start();
    const int h = host.GetClientSize(ids::kDisplay).height;
    ASSERT_GT(h, 0);
    // Half the twips of 96 pixels per inch, give or take the rounding.
    EXPECT_NEAR(host.Control(ids::kDisplay).charFormat.heightTwips, 7 * h / 2.0, 0.5);
}

TEST_F(DialogTest, NoSystemMenuMeansNoMenuItems) {
    host.hasSystemMenu = false;
    Start();
    EXPECT_TRUE(host.systemMenu.empty());
}

TEST_F(DialogTest, CompactLayoutIsTheCompactMarkTallViewLogGrowsXShrinks) {
    Start(L"obTu Fenq Qv");  // one fragment short
    EXPECT_FALSE(dlg->m_bServiceLayout);
    EXPECT_EQ(host.clientHeight, TestWindowHost::DluToPixelsY(120));
    EXPECT_TRUE(host.Control(ids::kCollapse).visible);

    dlg->FitWindowToGroup(ids::kLogViewMark);
    EXPECT_EQ(host.clientHeight, TestWindowHost::DluToPixelsY(231));
    host.Click(ids::kCollapse);
    EXPECT_EQ(host.clientHeight, TestWindowHost::DluToPixelsY(120));
}

TEST_F(DialogTest, ServiceLayoutKeepsTheFullWindowAndHidesX) {
    StartService();
    EXPECT_TRUE(dlg->m_bServiceLayout);
    EXPECT_TRUE(host.clientHeightHistory.empty());
    EXPECT_FALSE(host.Control(ids::kCollapse).visible);
    dlg->OnBnClickedCollapse();
    EXPECT_TRUE(host.clientHeightHistory.empty());
}

TEST_F(DialogTest, AboutCommandOpensTheBoxOtherSystemCommandsGoToTheDefault) {
    Start();
    EXPECT_TRUE(dlg->Dispatch({MessageKind::kSysCommand, 0, 0x0010u}).handled);
    EXPECT_TRUE(dlg->Dispatch({MessageKind::kSysCommand, 0, 0x0013u}).handled);  // low bits
    EXPECT_EQ(host.aboutShown, 2);
    EXPECT_FALSE(dlg->Dispatch({MessageKind::kSysCommand, 0, 0xF060u}).handled);  // close
    EXPECT_EQ(host.aboutShown, 2);
}

TEST_F(DialogTest, MinimisedPaintingCentresTheIcon) {
    Start();
    EXPECT_FALSE(dlg->Dispatch({MessageKind::kPaint}).handled);
    host.iconic = 1;
    EXPECT_TRUE(dlg->Dispatch({MessageKind::kPaint}).handled);
    EXPECT_EQ(host.iconErases, 1);
    // The 32-pixel icon in a client area 489 pixels wide (326 dialog units of 6/4 pixels),
    // half a pixel left over going right and down.
    ASSERT_EQ(host.GetWindowClientSize().width, 489);
    const struct {
        int clientHeight;
        std::pair<int, int> at;
    } cases[] = {{196, {229, 82}}, {197, {229, 83}}, {32, {229, 0}}, {33, {229, 1}}};
    for (const auto& c : cases) {
        host.clientHeight = c.clientHeight;
        host.iconDraws.clear();
        EXPECT_TRUE(dlg->Dispatch({MessageKind::kPaint}).handled);
        ASSERT_EQ(host.iconDraws.size(), 1u);
        EXPECT_EQ(host.iconDraws[0], c.at) << c.clientHeight;
    }
    EXPECT_EQ(dlg->Dispatch({MessageKind::kQueryDragIcon}).result, resources::kIdrMainFrame);
}

TEST_F(DialogTest, OnlyTheLogBoxGetsTheFixedFont) {
    Start();
    EXPECT_EQ(dlg->Dispatch({MessageKind::kCtlColor, ids::kLogBox}).result, 1);
    EXPECT_EQ(dlg->Dispatch({MessageKind::kCtlColor, ids::kEsn}).result, 0);
}

TEST_F(DialogTest, ClosingEndsTheDialogAndDestroyClosesTheLinkFirst) {
    Start();
    Ticks(1);
    ASSERT_TRUE(dlg->IsLinkOpen());
    EXPECT_TRUE(dlg->OnCancel());
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.endResult, platform::kIdCancel);
    dlg->DestroyWindow();
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_EQ(dlg->m_pInBuf, nullptr);
}

}  // namespace
