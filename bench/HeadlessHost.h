// A window host without a window, for driving the controller dialog in benchmarks: it keeps
// each control's text, enabled state, check and combo selection, and runs the window's timers
// on the clock it is given (real time with the real clock, virtual time with the test clock).
// It records nothing beyond the current state, so it adds next to no cost of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WindowHost.h"
#include "window/Messages.h"

namespace bench {

class HeadlessHost final : public platform::IWindowHost {
  public:
    explicit HeadlessHost(platform::IClock& clock);

    // Where timer events go: the dialog's Dispatch.
    std::function<void(const Message&)> dispatch;
    // Called after a control's text was replaced, with its id.
    std::function<void(int)> onSetText;

    // Waits (on the clock) for the earliest timer and fires it; false when no timer runs.
    bool FireNext();
    // Fires timers until `done` holds; false when `limitMs` passed first or no timer ran.
    bool RunUntil(const std::function<bool()>& done, std::uint32_t limitMs);

    int messageBoxes = 0;
    int beeps = 0;  // tones (Beep), not message beeps

    // IWindowHost
    bool HasControl(int id) const override { return m_controls.count(id) != 0; }
    std::wstring GetText(int id) const override;
    void SetText(int id, const std::wstring& text) override;
    void Enable(int id, bool enabled) override;
    void Show(int id, bool visible) override;
    int GetCheck(int id) const override;
    void SetCheck(int id, int state) override;
    std::wstring GetComboSelection(int id) const override;
    bool SelectComboItem(int id, const std::wstring& prefix) override;
    void SetFocus(int) override {}
    void SetSelection(int, int, int) override {}
    void AppendAtEnd(int id, const std::wstring& text) override;
    void UpdateNow(int) override {}
    platform::Size GetClientSize(int) const override { return {200, 40}; }
    void SetDefaultCharFormat(int, const platform::CharFormat&) override {}
    void SetBackgroundColour(int, platform::Rgb) override {}
    bool SetButtonBitmap(int, int) override { return true; }
    bool HasSystemMenu() const override { return false; }
    void AppendSystemMenuSeparator() override {}
    void AppendSystemMenuItem(unsigned, const std::wstring&) override {}
    std::wstring LoadStringResource(int) const override { return {}; }
    void SetIcons(int) override {}
    void SetClientHeight(int) override {}
    bool IsIconic() const override { return false; }
    platform::Size GetWindowClientSize() const override { return {600, 400}; }
    platform::Size GetSystemIconSize() const override { return {32, 32}; }
    void EraseIconBackground() override {}
    void DrawIcon(int, int) override {}
    void ShowAboutBox() override {}
    void EndDialog(int) override {}
    // Answers every box with its first choice (OK, Yes), as an operator who agrees would.
    int ShowMessageBox(const std::wstring& text, unsigned type) override;
    platform::SaveDialogOutcome SaveFileDialog(const platform::SaveDialogRequest&,
                                               std::wstring&) override {
        return platform::SaveDialogOutcome::kCancelled;
    }
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override { m_timers.erase(id); }
    std::int16_t GetKeyState(int) const override { return 0; }
    bool PumpMessages() override { return true; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void MessageBeep(unsigned) override {}
    void Beep(unsigned, unsigned durationMs) override {
        ++beeps;
        m_clock.Sleep(durationMs);
    }

  private:
    struct Control {
        std::wstring text;
        bool enabled = true;
        bool visible = true;
        int check = 0;
        int selectedItem = -1;
        bool combo = false;
    };
    struct Timer {
        unsigned period = 0;
        std::uint32_t due = 0;
    };

    platform::IClock& m_clock;
    std::map<int, Control> m_controls;
    std::map<unsigned, Timer> m_timers;
    std::vector<std::wstring> m_comboItems;
};

}  // namespace bench
