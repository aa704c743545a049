// The window host of the command line: a window without a window. Each control of the controller
// template keeps its text, enabled state, check and selection in memory; the window's timers run
// on the clock; message boxes are answered by the command that runs (or printed to standard
// error and answered with their safe choice); the save dialog returns the file the command was
// given. Nothing is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WindowHost.h"
#include "window/Messages.h"

namespace cli {

class ConsoleHost final : public platform::IWindowHost {
  public:
    explicit ConsoleHost(platform::IClock& clock);

    // Where timer events and clicks go: the dialog's Dispatch.
    std::function<void(const Message&)> dispatch;
    // Answers a message box; unset: `onUnansweredBox` sees it and the safe choice is taken
    // (OK for a notice, Cancel or No for a question).
    std::function<int(const std::wstring& text, unsigned type)> answerBox;
    std::function<void(const std::wstring& text)> onUnansweredBox;
    // Called at every pump point of a long-running handler, and at every retry beep.
    std::function<void()> onPump;
    std::function<void()> onBeep;
    // Text shown in or appended to the activity log box.
    std::function<void(const std::wstring& text)> onLogText;
    // The file the save dialog returns.
    std::wstring savePath;
    // Key states the dialog reads (Shift for the shifted "<").
    bool shiftDown = false;

    // Waits on the clock for the earliest timer and fires it; false when no timer runs.
    bool FireNext();
    // Delivers a click on a control.
    void Click(int id);

    int FocusedControl() const { return m_focus; }
    int MessageBeeps() const { return m_messageBeeps; }
    int WaitCursors() const { return m_waitCursors; }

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
    void SetFocus(int id) override { m_focus = id; }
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
    int ShowMessageBox(const std::wstring& text, unsigned type) override;
    platform::SaveDialogOutcome SaveFileDialog(const platform::SaveDialogRequest& request,
                                               std::wstring& chosenPath) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override { m_timers.erase(id); }
    std::int16_t GetKeyState(int virtualKey) const override;
    bool PumpMessages() override;
    void BeginWaitCursor() override { ++m_waitCursors; }
    void EndWaitCursor() override {}
    void MessageBeep(unsigned) override { ++m_messageBeeps; }
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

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
    int m_focus = 0;
    int m_messageBeeps = 0;
    int m_waitCursors = 0;
};

}  // namespace cli
