// End-to-end self test, started with `--selftest-e2e <port> <log file>`: the window connects to
// the cleaner on <port>, runs the start-up sequence into the poll cycle, saves the cycle log to
// <log file> through "Save log", waits for the poll cycle to mirror the cleaner's display again,
// reports in <log file>.done and ends once <log file>.release exists (so a screenshot can be
// taken meanwhile). On a failure it writes <log file>.failed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"

namespace win32 {

struct SelfTestOptions {
    std::wstring port;
    std::wstring logFile;
};

// The options when the command line asks for the self test.
std::optional<SelfTestOptions> ParseSelfTestArguments(int argc, const wchar_t* const* argv);

class SelfTestDriver final : public IWindowCompanion {
  public:
    static constexpr UINT_PTR kTimerId = 0x5E1F;
    static constexpr UINT kStepMs = 100;
    static constexpr DWORD kDeadlineMs = 120000;

    SelfTestDriver(Win32WindowHost& host, SelfTestOptions options);

    void OnWindowReady() override;
    bool OnTimer(UINT_PTR id) override;
    // 0 once the log was saved and the run released; non-zero otherwise.
    int ExitCode() const { return m_exitCode; }

  private:
    enum class Step { kSelectPort, kAwaitRecords, kAwaitDisplay, kAwaitRelease, kDone };

    void SaveLog();
    void Report();
    void Finish(int exitCode, const std::wstring& failure);
    bool WriteReport(const std::wstring& path, const std::wstring& text) const;

    Win32WindowHost& m_host;
    SelfTestOptions m_options;
    Step m_step = Step::kSelectPort;
    DWORD m_started = 0;
    int m_exitCode = 1;
};

}  // namespace win32
