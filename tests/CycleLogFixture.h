// A connected window with cycle-log records in the simulated cleaner, and what a download
// leaves behind: the chunk requests the cleaner received and the state of the window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Fixture.h"

struct ChunkRequest {
    int record = 0;
    int offset = 0;
    int length = 0;
    bool operator==(const ChunkRequest&) const = default;
};

inline void PrintTo(const ChunkRequest& c, std::ostream* os) {
    *os << "{" << c.record << ", " << c.offset << ", " << c.length << "}";
}

class CycleLogTest : public DialogTest {
  protected:
    static constexpr const wchar_t* kPath = L"/home/operator/cycles.txt";
    static constexpr const char* kHeader = "Serial number QV10042\r\n\r\n";

    // One record slot per text: the text, then zeros up to the cleaner's record length.
    void SetRecords(const std::vector<std::string>& texts) {
        cleaner.records.clear();
        for (const std::string& text : texts) {
            std::vector<std::uint8_t> slot(cleaner.recordLength, 0);
            std::copy_n(text.begin(), std::min(text.size(), slot.size()), slot.begin());
            cleaner.records.push_back(slot);
        }
    }

    // Connects, reads the settings and lets the poll cycle read the record count, so that
    // the log buttons are enabled as they are for the operator.
    void Connect(const std::wstring& arguments = L"") {
        Start(arguments);
        ConnectAndReadOut();
        for (int i = 0; i < 3 && dlg->m_nRecords != cleaner.RecordCount(); ++i) Ticks(1);
        ASSERT_EQ(dlg->m_nRecords, cleaner.RecordCount());
        Ticks(1);
        cleaner.received.clear();
    }

    // Save log into `path` with the save dialog answered.
    void SaveLogTo(const std::wstring& path = kPath) {
        host.saveOutcome = platform::SaveDialogOutcome::kOk;
        host.savePath = path;
        host.Click(ids::kSaveLog);
    }

    // The chunk requests the cleaner received, in order.
    std::vector<ChunkRequest> ChunkRequests() const {
        std::vector<ChunkRequest> requests;
        for (const sim::ReceivedCommand& command : cleaner.received) {
            if (command.code != sim::ToByte(sim::Code::kGetLogChunk)) continue;
            const std::vector<std::uint8_t>& p = command.payload;
            if (p.size() < 6) {
                ADD_FAILURE() << "chunk request of " << p.size() << " bytes";
                continue;
            }
            requests.push_back({p[0] | p[1] << 8, p[2] | p[3] << 8, p[4] | p[5] << 8});
        }
        return requests;
    }

    std::size_t CommandsReceived(sim::Code code) const {
        return static_cast<std::size_t>(std::count_if(
            cleaner.received.begin(), cleaner.received.end(),
            [&](const sim::ReceivedCommand& c) { return c.code == sim::ToByte(code); }));
    }

    std::wstring Wide(const std::string& bytes) const {
        return codec.AnsiToWide(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

    // While records are fetched: the managed controls and Close off, Abort on, no poll timer.
    void ExpectWindowPrepared() {
        for (int id : ids::kDownloadDisabled) EXPECT_FALSE(host.IsEnabled(id)) << "control " << id;
        EXPECT_TRUE(host.IsEnabled(ids::kAbort));
        EXPECT_FALSE(host.IsEnabled(ids::kClose));
        EXPECT_TRUE(host.IsEnabled(ids::kPort));
        EXPECT_TRUE(host.IsEnabled(ids::kCollapse));
        EXPECT_FALSE(host.TimerRunning(CQuiveltaUSBDlg::kPollTimerId));
        EXPECT_EQ(host.waitCursorDepth, 1);
        EXPECT_TRUE(dlg->IsDownloading());
        EXPECT_FALSE(dlg->OnCancel());
        EXPECT_FALSE(host.ended);
    }

    // After any ending: Abort off, Close on, the poll timer running, the controls of an open
    // link enabled again.
    void ExpectWindowRestored() {
        EXPECT_FALSE(dlg->IsDownloading());
        EXPECT_FALSE(host.IsEnabled(ids::kAbort));
        EXPECT_TRUE(host.IsEnabled(ids::kClose));
        ASSERT_TRUE(host.TimerRunning(CQuiveltaUSBDlg::kPollTimerId));
        EXPECT_EQ(host.TimerPeriod(CQuiveltaUSBDlg::kPollTimerId), CQuiveltaUSBDlg::kPollPeriodMs);
        EXPECT_EQ(host.waitCursorDepth, 0);
        EXPECT_EQ(dlg->m_bAbort, 0);
        EXPECT_EQ(Text(ids::kDisplay), L"");
        for (int id : {ids::kSaveLog, ids::kViewLog, ids::kGetEsn, ids::kSetTime, ids::kKeyPlus}) {
            EXPECT_TRUE(host.IsEnabled(id)) << "control " << id;
        }
    }
};
