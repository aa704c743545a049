// Layout self test, started with `--selftest-layout <report file> [--dpi-change <dpi>] [--chart]`:
// the window stops its poll timer, shows two full display lines, optionally gets a WM_DPICHANGED
// to <dpi> as a move to another monitor would send, then measures every template text against its
// control and writes the places of the display and the keys to <report file>.done (in screen
// pixels, for a screenshot check); it ends once <report file>.release exists. With --chart (in
// the service layout) it opens "Live chart..." from the system menu, at the top left of the
// screen, and reports the chart's texts cut, its font size and where its plots are.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"

namespace win32 {

struct LayoutCheckOptions {
    std::wstring reportFile;
    UINT dpiChange = 0;  // 0: none
    bool chart = false;
};

std::optional<LayoutCheckOptions> ParseLayoutCheckArguments(int argc, const wchar_t* const* argv);

class LayoutCheckDriver final : public IWindowCompanion {
  public:
    static constexpr UINT_PTR kTimerId = 0x5E20;
    static constexpr UINT kStepMs = 100;
    static constexpr DWORD kDeadlineMs = 120000;
    // Two lines of the cleaner's 34-byte display, 16 characters each.
    static constexpr wchar_t kLine1[] = L"Temp 40\u00B0C Mode 2";
    static constexpr wchar_t kLine2[] = L"CLEANING 100% OK";

    LayoutCheckDriver(Win32WindowHost& host, LayoutCheckOptions options);

    void OnWindowReady() override;
    bool OnTimer(UINT_PTR id) override;
    int ExitCode() const { return m_exitCode; }

  private:
    std::wstring Report() const;
    bool OpenChart();
    std::wstring ChartReport() const;

    Win32WindowHost& m_host;
    LayoutCheckOptions m_options;
    bool m_reported = false;
    DWORD m_started = 0;
    int m_exitCode = 1;
};

}  // namespace win32
