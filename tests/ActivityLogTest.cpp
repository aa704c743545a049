// AppendLog's trim and the Monitor switch.
#include <gtest/gtest.h>

#include "Fixture.h"

namespace {

class ActivityLogTest : public DialogTest {
  protected:
    void SetUp() override { StartService(); }
    void SetBox(const std::wstring& text) { host.Control(ids::kLogBox).text = text; }
    const std::wstring& Box() { return Text(ids::kLogBox); }
    // `count` lines of `width` characters each, CR LF included.
    static std::wstring Lines(int count, int width, wchar_t fill = L'a') {
        std::wstring line(static_cast<std::size_t>(width - 2), fill);
        line += L"\r\n";
        std::wstring text;
        for (int i = 0; i < count; ++i) text += line;
        return text;
    }
};

TEST_F(ActivityLogTest, FiveThousandCharactersAreNotTrimmedOneMoreIs) {
    SetBox(Lines(50, 100));
    dlg->AppendLog(L"x");
    EXPECT_EQ(Box().size(), 5001u);

    dlg->AppendLog(L"y");
    // Whole lines go from the top until at most 3000 characters remain.
    EXPECT_EQ(Box(), Lines(29, 100) + L"xy");
}

TEST_F(ActivityLogTest, SixtyLinesOfAHundredLoseTheFirstThirty) {
    SetBox(Lines(30, 100, L'a') + Lines(30, 100, L'b'));
    dlg->AppendLog(L"new");
    EXPECT_EQ(Box(), Lines(30, 100, L'b') + L"new");
}

TEST_F(ActivityLogTest, TrimStopsWhereItMayNotCut) {
    struct Case {
        const char* name;
        std::wstring box;
        std::wstring expected;  // before the appended text
    };
    // Built by appending: GCC 12's fortify checks take a literal followed by a long string for
    // a copy past the literal's buffer and warn.
    const std::wstring noLineFeed(6000, L'z');
    const std::wstring leadingLineFeed = std::wstring(1, L'\n').append(5500, L'z');
    // One short line, then one long last line ending in a line feed: the trim removes the
    // short line and stops at the line feed that ends the text.
    const std::wstring longLine = std::wstring(5000, L'z').append(L"\r\n");
    const std::wstring lastLine = std::wstring(L"ab\r\n").append(longLine);
    const Case cases[] = {
        {"no line feed", noLineFeed, noLineFeed},
        {"leading line feed", leadingLineFeed, leadingLineFeed},
        {"last line kept", lastLine, longLine},
    };
    for (const Case& c : cases) {
        SetBox(c.box);
        dlg->AppendLog(L"+");
        EXPECT_EQ(Box(), c.expected + L"+") << c.name;
    }
}

TEST_F(ActivityLogTest, MonitorOnEmptiesBoxAndTextOffKeepsTheTrace) {
    dlg->m_strLog = L"connection lines";
    SetBox(L"connection lines");
    host.Control(ids::kMonitor).check = 1;
    dlg->OnBnClickedMonitor();
    EXPECT_EQ(dlg->m_bMonitor, 1);
    EXPECT_TRUE(dlg->m_strLog.empty());
    EXPECT_TRUE(Box().empty());

    dlg->AppendLog(L"f807? ");
    host.Control(ids::kMonitor).check = 0;
    dlg->OnBnClickedMonitor();
    EXPECT_EQ(dlg->m_bMonitor, 0);
    EXPECT_EQ(Box(), L"f807? ");
}

}  // namespace
