// The window host of the command line: a window without a window. Each control of the controller
// template keeps its text, enabled state, check and selection in memory; the window's timers run
// on the clock; message boxes are answered by the command that runs (or printed to standard
// error and answered with their safe choice); the save dialog returns the file the command was
// given. Nothing is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "platform/MemoryWindowHost.h"
#include "window/Messages.h"

namespace cli {

class ConsoleHost final : public platform::MemoryWindowHost {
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

    // Delivers a click on a control.
    void Click(int id);

    int FocusedControl() const { return m_focus; }
    int MessageBeeps() const { return m_messageBeeps; }
    int WaitCursors() const { return m_waitCursors; }

    // IWindowHost
    void SetFocus(int id) override { m_focus = id; }
    int ShowMessageBox(const std::wstring& text, unsigned type) override;
    platform::SaveDialogOutcome SaveFileDialog(const platform::SaveDialogRequest& request,
                                               std::wstring& chosenPath) override;
    std::int16_t GetKeyState(int virtualKey) const override;
    bool PumpMessages() override;
    void BeginWaitCursor() override { ++m_waitCursors; }
    void EndWaitCursor() override {}
    void MessageBeep(unsigned) override { ++m_messageBeeps; }
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

  private:
    void OnTimer(unsigned id) override;
    void OnTextSet(int id, const std::wstring& text) override;
    void OnTextAppended(int id, const std::wstring& text) override;

    int m_focus = 0;
    int m_messageBeeps = 0;
    int m_waitCursors = 0;
};

}  // namespace cli
