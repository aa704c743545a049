// A window host without a window, for driving the controller dialog in benchmarks: it keeps
// each control's text, enabled state, check and combo selection, and runs the window's timers
// on the clock it is given (real time with the real clock, virtual time with the test clock).
// It records nothing beyond the current state, so it adds next to no cost of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "platform/MemoryWindowHost.h"
#include "window/Messages.h"

namespace bench {

class HeadlessHost final : public platform::MemoryWindowHost {
  public:
    explicit HeadlessHost(platform::IClock& clock);

    // Where timer events go: the dialog's Dispatch.
    std::function<void(const Message&)> dispatch;
    // Called after a control's text was replaced, with its id.
    std::function<void(int)> onSetText;

    // Fires timers until `done` holds; false when `limitMs` passed first or no timer ran.
    bool RunUntil(const std::function<bool()>& done, std::uint32_t limitMs);

    int messageBoxes = 0;
    int beeps = 0;  // tones (Beep), not message beeps

    // IWindowHost
    void SetFocus(int) override {}
    // Answers every box with its first choice (OK, Yes), as an operator who agrees would.
    int ShowMessageBox(const std::wstring& text, unsigned type) override;
    platform::SaveDialogOutcome SaveFileDialog(const platform::SaveDialogRequest&,
                                               std::wstring&) override {
        return platform::SaveDialogOutcome::kCancelled;
    }
    std::int16_t GetKeyState(int) const override { return 0; }
    bool PumpMessages() override { return true; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void MessageBeep(unsigned) override {}
    void Beep(unsigned, unsigned durationMs) override {
        ++beeps;
        Clock().Sleep(durationMs);
    }

  private:
    void OnTimer(unsigned id) override;
    void OnTextSet(int id, const std::wstring&) override {
        if (onSetText) onSetText(id);
    }
};

}  // namespace bench
