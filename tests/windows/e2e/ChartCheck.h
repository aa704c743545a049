// Live chart self test, started with `--selftest-chart <port> <report file> <seconds>` in the
// service layout: the window connects to the cleaner on <port>, waits for the poll cycle to read
// the live values, opens "Live chart..." from its system menu, shows the whole session, lets the
// poll cycle feed the chart for <seconds>, then writes to <report file>.done where each panel's
// plot is on the screen and the colour and panel of each series (for a screenshot check), and ends
// once <report file>.release exists. On a failure it writes <report file>.failed.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"

namespace win32 {

struct ChartCheckOptions {
    std::wstring port;
    std::wstring reportFile;
    DWORD chartMs = 0;
};

std::optional<ChartCheckOptions> ParseChartCheckArguments(int argc, const wchar_t* const* argv);

class ChartCheckDriver final : public IWindowCompanion {
  public:
    static constexpr UINT_PTR kTimerId = 0x5E21;
    static constexpr UINT kStepMs = 100;
    static constexpr DWORD kDeadlineMs = 120000;

    ChartCheckDriver(Win32WindowHost& host, ChartCheckOptions options);

    void OnWindowReady() override;
    bool OnTimer(UINT_PTR id) override;
    int ExitCode() const { return m_exitCode; }

  private:
    enum class Step { kSelectPort, kAwaitValues, kCharting, kAwaitRelease, kDone };

    bool OpenChart();
    std::string Report() const;
    void Finish(int exitCode, const std::wstring& failure);
    bool Write(const std::wstring& path, const std::string& bytes) const;

    Win32WindowHost& m_host;
    ChartCheckOptions m_options;
    Step m_step = Step::kSelectPort;
    DWORD m_started = 0;
    DWORD m_opened = 0;
    int m_exitCode = 1;
};

}  // namespace win32
