// The activity record: lines and their times, the byte budget, what the window feeds it, and
// saving it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/Utf8.h"
#include "window/ActivityRecord.h"

namespace {

platform::LocalTime At(int minute, int second, int millisecond) {
    return {2026, 12, 16, 3, 9, minute, second, millisecond};
}

// The saved record's lines, CR LF removed; fails the test on a bare LF.
std::vector<std::string> SavedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "unterminated last line";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(ActivityRecord, SplitsTextIntoLinesStampedWhenTheyBegan) {
    struct Piece {
        const wchar_t* text;
        platform::LocalTime at;
    };
    // A trace line comes in two parts; a connection attempt brings several lines at once.
    const Piece pieces[] = {
        {L"e817? ", At(1, 2, 5)},
        {L"004ms 34 32 2e 30\r\n", At(1, 2, 9)},
        {L"Attempting to create HID interface\r\nInterface object created\r\n", At(1, 3, 250)},
        {L"bare line feed\nno end yet", At(59, 59, 999)},
        {L" and its end\r\n", At(0, 0, 0)},
    };
    CActivityRecord record;
    for (const Piece& piece : pieces) record.Add(piece.text, piece.at);
    const std::vector<std::string> expected = {
        "QuiveltaUSB test",
        "2026-12-16 09:01:02.005 e817? 004ms 34 32 2e 30",
        "2026-12-16 09:01:03.250 Attempting to create HID interface",
        "2026-12-16 09:01:03.250 Interface object created",
        "2026-12-16 09:59:59.999 bare line feed",
        "2026-12-16 09:59:59.999 no end yet and its end",
    };
    EXPECT_EQ(SavedLines(record.Render(L"QuiveltaUSB test")), expected);
    EXPECT_EQ(record.LineCount(), 5u);
}

TEST(ActivityRecord, KeepsTheNewestLinesWithinItsBudgetAndSaysHowManyWent) {
    // Each line costs 23 (time) + 1 + 8 + 2 = 34 bytes: a budget of 100 keeps two.
    CActivityRecord record(100);
    for (int i = 0; i < 5; ++i) {
        record.Add(L"line " + std::to_wstring(i) + L"..\r\n", At(0, i, 0));
    }
    EXPECT_EQ(record.LineCount(), 2u);
    EXPECT_EQ(record.DroppedCount(), 3u);
    EXPECT_LE(record.Bytes(), 100u);
    const std::vector<std::string> lines = SavedLines(record.Render(L"title"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "(3 earlier lines were dropped to keep the record within 0 KiB)");
    EXPECT_EQ(lines[2], "2026-12-16 09:00:03.000 line 3..");
    EXPECT_EQ(lines[3], "2026-12-16 09:00:04.000 line 4..");
}

TEST(ActivityRecord, EightMebibytesByDefault) {
    CActivityRecord record;
    const std::wstring line(1000, L'x');
    // 9 MiB of lines of 1000 characters (1026 bytes each in the record).
    for (int i = 0; i < 9 * 1024; ++i) record.Add(line + L"\r\n", At(0, 0, 0));
    EXPECT_LE(record.Bytes(), std::size_t{8} << 20);
    EXPECT_GT(record.Bytes(), (std::size_t{8} << 20) - 1026);
    EXPECT_EQ(record.LineCount() + record.DroppedCount(), 9u * 1024u);
}

class ActivityRecordWindow : public DialogTest {
  protected:
    // Moves the local time on by `ms` at every tick, so each line's time is its own.
    void TicksWithTime(int n, int ms) {
        for (int i = 0; i < n; ++i) {
            m_ms += ms;
            clock.SetLocalTime(At(static_cast<int>(m_ms / 60000 % 60),
                                  static_cast<int>(m_ms / 1000 % 60),
                                  static_cast<int>(m_ms % 1000)));
            Ticks(1);
        }
    }
    void Save(const std::wstring& path) {
        host.savePath = path;
        dlg->Dispatch({MessageKind::kSysCommand, 0, CQuiveltaUSBDlg::kSaveRecordCommand});
    }
    std::vector<std::string> Saved(const std::wstring& path) {
        Save(path);
        return SavedLines(files.Contents(path));
    }
    std::uint64_t m_ms = 0;
};

TEST_F(ActivityRecordWindow, HoldsEveryLineTheBoxShowedInOrderOfTime) {
    StartService();
    TicksWithTime(13, 7);       // connection and read-out
    host.Click(ids::kMonitor);  // an automatic check box: the click turns it on
    TicksWithTime(400, 7);      // far beyond the box's trim

    dlg->m_strSystemName = L"Test OS 1";
    const std::vector<std::string> lines = Saved(L"/tmp/record.txt");
    ASSERT_GT(lines.size(), 300u);
    EXPECT_EQ(lines[0], "QuiveltaUSB " QUIVELTA_VERSION " on Test OS 1, link USB (open)");
    std::vector<std::string> texts;
    std::string previous;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string stamp = lines[i].substr(0, 23);
        EXPECT_LE(previous, stamp) << "line " << i;
        previous = stamp;
        texts.push_back(lines[i].substr(24));
    }
    // The connection attempt's lines, then the box's trimmed trace, in order and whole.
    EXPECT_EQ(texts.front(), "Attempting to create HID interface");
    std::wistringstream box(Text(ids::kLogBox));
    std::vector<std::string> boxLines;
    for (std::wstring line; std::getline(box, line);) {
        if (line.ends_with(L'\r')) line.pop_back();
        boxLines.push_back(platform::ToUtf8(line));
    }
    ASSERT_GT(boxLines.size(), 10u);
    ASSERT_GE(texts.size(), boxLines.size());
    EXPECT_TRUE(std::equal(boxLines.begin(), boxLines.end(), texts.end() - boxLines.size()));
    // Trims and form loads set the box again; nothing reached the record twice: one trace line
    // per tank temperature read the cleaner received.
    const auto tankReads =
        std::count_if(cleaner.received.begin(), cleaner.received.end(),
                      [](const sim::ReceivedCommand& c) { return c.code == 0x17; });
    const auto tankLines = std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
        return text.starts_with("e817? ");
    });
    EXPECT_GT(tankReads, 30);
    EXPECT_EQ(tankLines, tankReads);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Attempting to create HID interface"), 1);
}

TEST_F(ActivityRecordWindow, SavesThroughTheRulesOfSaveLog) {
    Start();
    Ticks(13);
    const std::wstring path = L"/tmp/record.txt";
    files.files[path] = {'o', 'l', 'd'};

    host.boxAnswers = {platform::kIdNo};  // not overwritten
    Save(path);
    EXPECT_EQ(files.Contents(path), "old");

    host.boxAnswers = {platform::kIdYes};
    files.spaceLeft = 20;  // the disk fills up: the old file stays, no part file is left
    Save(path);
    EXPECT_EQ(files.Contents(path), "old");
    EXPECT_EQ(files.files.size(), 1u);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().text, L"Failed to write file, the activity record was not saved");

    files.spaceLeft.reset();
    host.boxAnswers = {platform::kIdYes};
    const std::vector<std::string> lines = Saved(path);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(24), "Attempting to create HID interface");
    ASSERT_EQ(host.saveRequests.size(), 3u);
    EXPECT_EQ(host.saveRequests[0].filter, L"Text (*.txt)|*.txt||");
}

}  // namespace
