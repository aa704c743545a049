/*
 * Steps the running window through one complete run from a timer: choose the port, wait for
 * records, save the log, wait for the display, report, wait for the release. OnWindowReady starts
 * the clock and the timer, and each tick of OnTimer tests the condition of the current m_step and
 * moves on once it holds. Finish is the exit for failures. Messages are sent, not posted, so their
 * handlers have run by the time the sending line returns.
 */
#include "SelfTest.h"

#include <string_view>

#include "DriverFiles.h"
#include "platform/win32/Win32FileSystem.h"
#include "window/ControlIds.h"

namespace win32 {

using e2e::FileExists;
using e2e::Utf8;

std::optional<SelfTestOptions> ParseSelfTestArguments(int argc, const wchar_t* const* argv) {
    // Both values must follow the flag: with argc 4 the flag is found at index 1, while with argc
    // 3 the loop body never runs and the result is empty.
    for (int i = 1; i + 2 < argc; ++i) {
        if (std::wstring_view(argv[i]) == L"--selftest-e2e") {
            return SelfTestOptions{argv[i + 1], argv[i + 2]};
        }
    }
    return std::nullopt;
}

SelfTestDriver::SelfTestDriver(Win32WindowHost& host, SelfTestOptions options)
    : m_host(host), m_options(std::move(options)) {}

void SelfTestDriver::OnWindowReady() {
    m_started = ::GetTickCount();
    ::SetTimer(m_host.Window(), kTimerId, kStepMs, nullptr);
}

bool SelfTestDriver::OnTimer(UINT_PTR id) {
    if (id != kTimerId) return false;
    // One limit covers the steps up to the report, counted from OnWindowReady. The unsigned
    // difference stays right when the tick count wraps: 0x100 - 0xFFFFFF00 is 0x200, or 512 ms.
    if (m_step != Step::kAwaitRelease && ::GetTickCount() - m_started > kDeadlineMs) {
        Finish(2, L"no cleaner log was saved in time; display: " + m_host.GetText(ids::kDisplay) +
                      L"\nactivity log:\n" + m_host.GetText(ids::kLogBox));
        return true;
    }
    switch (m_step) {
        case Step::kSelectPort: {
            if (!e2e::SelectPort(m_host, m_options.port)) {
                Finish(2, L"no link choice " + m_options.port);
                break;
            }
            m_step = Step::kAwaitRecords;
            break;
        }
        case Step::kAwaitRecords:
            // "Save log" is enabled once the poll cycle has counted at least one record.
            if (::IsWindowEnabled(::GetDlgItem(m_host.Window(), ids::kSaveLog))) SaveLog();
            break;
        case Step::kAwaitDisplay:
            // The download ends with an empty display; the poll cycle fills it again.
            if (!m_host.GetText(ids::kDisplay).empty()) Report();
            break;
        case Step::kAwaitRelease:
            // Without a release file the window still closes, 240000 ms after the start.
            if (FileExists(m_options.logFile + L".release") ||
                ::GetTickCount() - m_started > 2 * kDeadlineMs) {
                m_step = Step::kDone;
                ::KillTimer(m_host.Window(), kTimerId);
                ::SendMessageW(m_host.Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
            break;
        case Step::kDone:
            break;
    }
    return true;
}

void SelfTestDriver::SaveLog() {
    // The download pumps messages; the driver stays out of it until the click returns. The save
    // dialog answers with the log file (see SelfTestWindowHost).
    ::KillTimer(m_host.Window(), kTimerId);
    HWND button = ::GetDlgItem(m_host.Window(), ids::kSaveLog);
    ::SendMessageW(m_host.Window(), WM_COMMAND, MAKEWPARAM(ids::kSaveLog, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    // The timer was off during the click, so a download that overruns the deadline is noticed only
    // at the next tick.
    m_step = Step::kAwaitDisplay;
    ::SetTimer(m_host.Window(), kTimerId, kStepMs, nullptr);
}

void SelfTestDriver::Report() {
    const std::wstring report = L"records " + m_host.GetText(ids::kRecords) + L"\nfirmware " +
                                m_host.GetText(ids::kFirmware) + L"\nesn " +
                                m_host.GetText(ids::kEsn) + L"\ndisplay " +
                                m_host.GetText(ids::kDisplay) + L"\n";
    if (!WriteReport(m_options.logFile + L".done", report)) {
        Finish(2, L"cannot write the report");
        return;
    }
    // Success is set only here, after the report is written; until then the code stays at its
    // non-zero start value.
    m_exitCode = 0;
    m_step = Step::kAwaitRelease;
}

void SelfTestDriver::Finish(int exitCode, const std::wstring& failure) {
    m_exitCode = exitCode;
    m_step = Step::kDone;
    ::KillTimer(m_host.Window(), kTimerId);
    WriteReport(m_options.logFile + L".failed", failure + L"\n");
    ::SendMessageW(m_host.Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

bool SelfTestDriver::WriteReport(const std::wstring& path, const std::wstring& text) const {
    Win32FileSystem files;
    std::unique_ptr<platform::IOutputFile> file = files.Create(path);
    if (!file) return false;
    const std::string bytes = Utf8(text);
    const bool written =
        file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Close comes first in the condition so that the file is closed even after a failed write.
    return file->Close() && written;
}

}  // namespace win32
