// The cycle-log download: every record, chunk by chunk, into an optional file, the activity
// log text and the log box, with progress, paced retries and Abort. Also its pump point and
// the Abort handler.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/Catalogue.h"
#include "commands/Payloads.h"
#include "cyclelog/LogHeader.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

using cyclelog::DownloadOutcome;

namespace {

// The cleaner's record slots are at least this long; anything shorter is not a cycle log.
constexpr std::uint16_t kMinRecordLength = 500;
// Failed tries of one chunk before the download gives up.
constexpr unsigned kMaxTries = 40;
constexpr std::uint32_t kRetryPauseMs = 50;
constexpr unsigned kRetryBeepHz = 800;
constexpr unsigned kRetryBeepMs = 10;
// Room after the received chunk: the working buffer always holds zeros past it.
constexpr std::size_t kBufferSlack = 15;

constexpr const wchar_t* kCorruptedText =
    L"Sorry, transmission was corrupted and log was not completely retrieved. Please try again";
constexpr const wchar_t* kWriteFailedText = L"Failed to write the log file, log was not saved";
constexpr const wchar_t* kAbortQuestion =
    L"Download is not complete. Are you sure you want to abort?";

}  // namespace

void CQuiveltaUSBDlg::DownloadLog(platform::IOutputFile* file) {
    platform::IWindowHost& host = Host();
    m_downloadOutcome = DownloadOutcome::kNotStarted;

    if (QueryText(CMD_GET_ESN, m_strEsn)) UpdateData(false);

    std::uint8_t lengthBytes[2] = {};
    const bool haveLength = Query(CMD_GET_LOG_RECORD_LEN, 2, lengthBytes);
    const auto recordLength = static_cast<std::uint16_t>(commands::ReadLe(lengthBytes));
    // A reply frame needs a data byte after its first byte to carry any part of a record.
    if (!haveLength || recordLength < kMinRecordLength || m_nInReportLen < 2) {
        host.MessageBeep(platform::mb::kOk);
        return;
    }

    m_bDownloading = true;
    host.KillTimer(kPollTimerId);
    for (int id : ids::kDownloadDisabled) host.Enable(id, false);
    host.Enable(ids::kAbort, true);
    m_bAbort = 0;
    host.Enable(ids::kClose, false);
    host.BeginWaitCursor();

    // Holds one reply's data and the zeros after it; the header is kept apart, so a reply frame
    // shorter than the header cannot make it overrun.
    const std::size_t zeroed = std::size_t{m_nInReportLen} + 1;
    std::vector<std::uint8_t> buffer(std::size_t{m_nInReportLen} + kBufferSlack);
    const std::uint32_t chunkCapacity = m_nInReportLen - 1;

    const auto logBoxShown = [&] { return host.HasControl(ids::kLogBox) && m_bMonitor == 0; };
    const auto appendText = [&](const std::uint8_t* bytes, std::size_t n) {
        const std::wstring text = AnsiToWide(bytes, n);
        m_strLog += text;
        if (logBoxShown()) AppendLogBoxText(text);
    };
    const auto writeFile = [&](const std::uint8_t* bytes, std::size_t n) {
        return file == nullptr || file->Write(bytes, n);
    };

    const auto fetch = [&]() -> DownloadOutcome {
        const cyclelog::LogHeader header = cyclelog::MakeLogHeader(m_strEsn);
        if (!writeFile(header.data(), header.size())) return DownloadOutcome::kWriteFailed;

        m_strLog.clear();
        if (logBoxShown()) SetLogBoxText(m_strLog);
        appendText(header.data(), header.size());
        SetDisplayText(L"");

        for (std::int32_t r = 0; r < m_nRecords; ++r) {
            SetDisplayText(L"Fetching  " + std::to_wstring(r));
            PumpMessages();
            std::fill_n(buffer.begin(), zeroed, std::uint8_t{0});
            std::uint16_t offset = 0;
            while (offset < recordLength) {
                const auto chunkLength = static_cast<std::uint16_t>(
                    std::min<std::uint32_t>(chunkCapacity, recordLength - offset));
                const auto request =
                    commands::ChunkRequest(static_cast<std::uint16_t>(r), offset, chunkLength);
                for (unsigned tries = 0;;) {
                    if (m_bAbort != 0) return DownloadOutcome::kAborted;
                    DiscardInput();
                    bool ok = SendCommand(CMD_GET_LOG_CHUNK, request.data(),
                                          static_cast<std::uint16_t>(request.size()));
                    if (ok) {
                        std::fill_n(buffer.begin(), zeroed, std::uint8_t{0});
                        ok = Query(CMD_NONE, chunkLength, buffer.data());
                    }
                    if (ok) break;
                    m_platform.clock.Sleep(kRetryPauseMs);
                    host.Beep(kRetryBeepHz, kRetryBeepMs);
                    DiscardInput();
                    m_platform.clock.Sleep(kRetryPauseMs);
                    if (++tries >= kMaxTries) {
                        host.ShowMessageBox(kCorruptedText, platform::mb::kIconInformation);
                        return DownloadOutcome::kCorrupted;
                    }
                }
                // The record's text ends at its first zero byte or at the end of its slot.
                const auto end = std::find(buffer.begin(), buffer.begin() + chunkLength, 0);
                const auto n = static_cast<std::size_t>(end - buffer.begin());
                if (!writeFile(buffer.data(), n)) return DownloadOutcome::kWriteFailed;
                appendText(buffer.data(), n);
                if (n < chunkLength) break;
                offset = static_cast<std::uint16_t>(offset + chunkLength);
            }
        }
        return DownloadOutcome::kComplete;
    };

    DownloadOutcome end = fetch();
    bool fileFailed = end == DownloadOutcome::kWriteFailed;
    if (file != nullptr) {
        const bool flushed = file->Flush();
        const bool closed = file->Close();
        fileFailed = fileFailed || !flushed || !closed;
    }
    // Told while the download still owns the window, as the corrupted transmission is.
    if (fileFailed) host.ShowMessageBox(kWriteFailedText, platform::mb::kIconInformation);
    // An output that failed only at its flush or close still spoils a log fetched whole.
    if (end == DownloadOutcome::kComplete && fileFailed) end = DownloadOutcome::kWriteFailed;
    m_downloadOutcome = end;
    host.Enable(ids::kAbort, false);
    m_bAbort = 0;
    SetDisplayText(L"");
    host.SetTimer(kPollTimerId, kPollPeriodMs);
    host.Enable(ids::kClose, true);
    UpdateData(false);
    UpdateControls(true);
    host.EndWaitCursor();
    m_bDownloading = false;
}

bool CQuiveltaUSBDlg::PumpMessages() {
    return Host().PumpMessages();
}

void CQuiveltaUSBDlg::OnBnClickedAbort() {
    const unsigned type = platform::mb::kIconQuestion | platform::mb::kYesNo;
    if (Host().ShowMessageBox(kAbortQuestion, type) == platform::kIdYes) m_bAbort = 1;
}
