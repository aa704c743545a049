/*
 * Steps through the live chart self test on a window timer. OnWindowReady starts the timer, and
 * each tick of OnTimer either waits in the present step or moves on, so the window's own message
 * loop keeps running between steps. The run leaves through Finish on a failure, or through the
 * release step after the report is written; both stop the timer and cancel the dialog. m_exitCode
 * starts at 1, becomes 0 once the report is saved and 2 on a failure.
 */
#include "ChartCheck.h"

#include <cmath>
#include <cwchar>
#include <sstream>
#include <string_view>

#include "DriverFiles.h"
#include "chart/Series.h"
#include "platform/win32/Win32FileSystem.h"
#include "window/ControlIds.h"

namespace win32 {

using e2e::FileExists;
using e2e::Utf8;

// The bound i + 3 < argc ensures that three values follow the switch. `--selftest-chart COM3 out
// 5` gives the port COM3, the report path "out" and 5000 ms. Seconds that are not a number read as
// 0, and the report is then written on the tick after the chart opens.
std::optional<ChartCheckOptions> ParseChartCheckArguments(int argc, const wchar_t* const* argv) {
    for (int i = 1; i + 3 < argc; ++i) {
        if (std::wstring_view(argv[i]) == L"--selftest-chart") {
            return ChartCheckOptions{
                argv[i + 1], argv[i + 2],
                static_cast<DWORD>(std::wcstoul(argv[i + 3], nullptr, 10)) * 1000};
        }
    }
    return std::nullopt;
}

// Keeps a reference to the host, which has to outlive the driver.
ChartCheckDriver::ChartCheckDriver(Win32WindowHost& host, ChartCheckOptions options)
    : m_host(host), m_options(std::move(options)) {}

void ChartCheckDriver::OnWindowReady() {
    m_started = ::GetTickCount();
    ::SetTimer(m_host.Window(), kTimerId, kStepMs, nullptr);
}

bool ChartCheckDriver::OnTimer(UINT_PTR id) {
    // Other timers are handed back unclaimed, so the window's own polling goes on.
    if (id != kTimerId) return false;
    const DWORD now = ::GetTickCount();
    // Relies on the order of the Step values: the steps before kAwaitRelease share this limit of
    // 120 seconds, so the charting time has to fit in it as well. The unsigned difference stays
    // right when the tick count wraps.
    if (m_step < Step::kAwaitRelease && now - m_started > kDeadlineMs) {
        Finish(2,
               L"the chart was not shown in time; activity log:\n" + m_host.GetText(ids::kLogBox));
        return true;
    }
    switch (m_step) {
        case Step::kSelectPort: {
            if (!e2e::SelectPort(m_host, m_options.port)) {
                Finish(2, L"no link choice " + m_options.port);
                break;
            }
            m_step = Step::kAwaitValues;
            break;
        }
        case Step::kAwaitValues:
            // The poll cycle reads the live values once the start-up sequence is through.
            if (m_host.GetText(ids::kFrequency).empty()) break;
            if (!OpenChart()) {
                Finish(2, L"the system menu has no working \"Live chart...\"");
                break;
            }
            m_opened = now;
            m_step = Step::kCharting;
            break;
        case Step::kCharting: {
            // Fetched again on each tick, since the chart can be closed between two of them.
            LiveChartWindow* chart = m_host.LiveChart();
            if (chart == nullptr || !chart->IsOpen()) {
                Finish(2, L"the chart window closed");
                break;
            }
            if (now - m_opened < m_options.chartMs) break;
            // The last values painted before the report says where to look.
            ::InvalidateRect(chart->Window(), nullptr, FALSE);
            ::UpdateWindow(chart->Window());
            if (!Write(m_options.reportFile + L".done", Report())) {
                Finish(2, L"cannot write the report");
                break;
            }
            // Success is settled here; a release file that does not come delays the end but does
            // not change the code.
            m_exitCode = 0;
            m_step = Step::kAwaitRelease;
            break;
        }
        case Step::kAwaitRelease:
            if (FileExists(m_options.reportFile + L".release") ||
                now - m_started > 2 * kDeadlineMs) {
                // Set before the cancel command, so a tick that is handled while the window closes
                // finds nothing to do. The wait ends by itself 240 seconds after the start.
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

bool ChartCheckDriver::OpenChart() {
    // As the technician does it: the entry of that name in the window's system menu.
    HMENU menu = ::GetSystemMenu(m_host.Window(), FALSE);
    const int count = ::GetMenuItemCount(menu);
    // The entry is found by its exact caption. Separators have an empty text and are passed over,
    // and a failed count of -1 skips the loop.
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        if (std::wstring_view(text) != L"Live chart...") continue;
        const UINT command = ::GetMenuItemID(menu, i);
        ::SendMessageW(m_host.Window(), WM_SYSCOMMAND, command, 0);
        // SendMessage returns after the command is handled, so the result can be checked at once.
        LiveChartWindow* chart = m_host.LiveChart();
        if (chart == nullptr || !chart->IsOpen()) return false;
        // Kept whole on the test's screen, clear of the controller window's place.
        ::SetWindowPos(chart->Window(), HWND_TOP, 0, 0, 1000, 740, SWP_SHOWWINDOW);
        // The whole session: a run of seconds spreads over the plots' width.
        HWND whole = ::FindWindowExW(chart->Window(), nullptr, L"Button", L"Whole session");
        if (whole == nullptr) return false;
        ::SendMessageW(whole, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// The chart has to be open: the pointer is used unchecked, and OnTimer tests it just before.
std::string ChartCheckDriver::Report() const {
    LiveChartWindow* chart = m_host.LiveChart();
    const chart::Scene scene = chart->CurrentScene();
    RECT client{};
    ::GetClientRect(chart->Window(), &client);
    // The chart fills the client area below the row of buttons.
    POINT origin{0, client.bottom - static_cast<LONG>(scene.height)};
    ::ClientToScreen(chart->Window(), &origin);
    std::ostringstream out;
    out << "rounds " << chart->Values().Rounds().size() << '\n';
    for (const chart::Rect& plot : scene.plots) {
        out << "plot " << origin.x + std::lround(plot.x) << ' ' << origin.y + std::lround(plot.y)
            << ' ' << std::lround(plot.width) << ' ' << std::lround(plot.height) << '\n';
    }
    for (const chart::SeriesInfo& series : chart::kSeries) {
        // int{} makes the colour parts print as numbers; a part of character size would print as a
        // letter.
        out << "series " << series.key << ' ' << series.panel << ' ' << int{series.colour.r} << ' '
            << int{series.colour.g} << ' ' << int{series.colour.b} << '\n';
    }
    for (const chart::Label& label : scene.labels) out << "label " << label.text << '\n';
    return out.str();
}

// The step is set first because a timer message already queued can still arrive after KillTimer.
void ChartCheckDriver::Finish(int exitCode, const std::wstring& failure) {
    m_exitCode = exitCode;
    m_step = Step::kDone;
    ::KillTimer(m_host.Window(), kTimerId);
    Write(m_options.reportFile + L".failed", Utf8(failure) + "\n");
    ::SendMessageW(m_host.Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

bool ChartCheckDriver::Write(const std::wstring& path, const std::string& bytes) const {
    Win32FileSystem files;
    std::unique_ptr<platform::IOutputFile> file = files.Create(path);
    if (!file) return false;
    const bool written =
        file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Close stands first so that the file is closed even when the write failed; both must succeed.
    return file->Close() && written;
}

}  // namespace win32
