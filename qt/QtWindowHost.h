// The window host on Qt: the controller window built from template 102, its controls
// addressed by id, and the desktop services the dialog asks for (message boxes, the save
// dialog, timers, key state, the wait cursor, sounds).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ControllerWindow.h"
#include "LiveChartWindow.h"
#include "MultiLineBoxes.h"
#include "TemplateForm.h"
#include "TimerDriver.h"
#include "platform/Clock.h"
#include "platform/WindowHost.h"
#include "window/Messages.h"

class QEventLoop;
class QPainter;

namespace qthost {

class FramePacer;

class QtWindowHost final : public platform::IWindowHost {
  public:
    // Window commands of the window menu, as in a system menu.
    static constexpr unsigned kScClose = 0xF060;

    // Builds the window; `timers` runs its timers (QTimers when null). A tone's wait is kept on
    // `clock`, the window's own time.
    explicit QtWindowHost(platform::IClock& clock, std::unique_ptr<ITimerDriver> timers = nullptr);
    ~QtWindowHost() override;
    QtWindowHost(const QtWindowHost&) = delete;
    QtWindowHost& operator=(const QtWindowHost&) = delete;

    // Where window messages go (the dialog's Dispatch), and the cancel action the dialog
    // takes for "Close", Escape and the window manager's close (its OnCancel).
    void Connect(std::function<DispatchResult(const Message&)> dispatch,
                 std::function<void()> cancel);
    // Finishing touches after the dialog's initialisation: the fonts the dialog asks for per
    // control, and the focus on the first tab stop.
    void FinishInitialisation();
    // Shows the window modally and runs events until the dialog ends (EndDialog); returns the
    // dialog's result. The window stays on screen until CloseWindow, so that the caller can
    // close the link first.
    int RunModal();
    // Takes the window off the screen, with the result the dialog ended with.
    void CloseWindow();
    bool HasEnded() const { return m_ended; }
    int EndResult() const { return m_endResult; }

    // A cleaner came (arrival) or went: the dialog is told, as WM_DEVICECHANGE tells it on
    // Windows.
    void DeviceChanged(bool arrival);

    ControllerWindow& Window() { return *m_window; }
    const TemplateForm& Form() const { return *m_form; }
    QWidget* Widget(int id) const { return m_form->Widget(id); }
    ITimerDriver& Timers() { return *m_timers; }

    // IWindowHost
    bool HasControl(int id) const override;
    std::wstring GetText(int id) const override;
    void SetText(int id, const std::wstring& text) override;
    void Enable(int id, bool enabled) override;
    void Show(int id, bool visible) override;
    int GetCheck(int id) const override;
    void SetCheck(int id, int state) override;
    std::wstring GetComboSelection(int id) const override;
    bool SelectComboItem(int id, const std::wstring& prefix) override;
    void SetComboItems(int id, const std::vector<platform::ComboItem>& items) override;
    void SetFocus(int id) override;
    void SetSelection(int id, int start, int end) override;
    void AppendAtEnd(int id, const std::wstring& text) override;
    void UpdateNow(int id) override;
    platform::Size GetClientSize(int id) const override;
    void SetDefaultCharFormat(int id, const platform::CharFormat& format) override;
    void SetBackgroundColour(int id, platform::Rgb colour) override;
    bool SetButtonBitmap(int id, int bitmapId) override;
    bool HasSystemMenu() const override { return true; }
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned command, const std::wstring& text) override;
    std::wstring LoadStringResource(int stringId) const override;
    void SetIcons(int iconId) override;
    void SetClientHeight(int clientHeight) override;
    bool IsIconic() const override;
    platform::Size GetWindowClientSize() const override;
    platform::Size GetSystemIconSize() const override;
    void EraseIconBackground() override;
    void DrawIcon(int x, int y) override;
    void ShowAboutBox() override;
    void ShowLiveChart(const platform::LiveChartFeed& feed) override;
    // The live chart window, when one was opened.
    LiveChartWindow* LiveChart() const { return m_liveChart.get(); }
    void EndDialog(int result) override;
    int ShowMessageBox(const std::wstring& text, unsigned type) override;
    platform::SaveDialogOutcome SaveFileDialog(const platform::SaveDialogRequest& request,
                                               std::wstring& chosenPath) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    std::int16_t GetKeyState(int virtualKey) const override;
    bool PumpMessages() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void MessageBeep(unsigned type) override;
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

  private:
    DispatchResult Send(const Message& message);
    void SendSysCommand(unsigned command);
    void WireControls();

    std::unique_ptr<ControllerWindow> m_window;
    FramePacer* m_pacer = nullptr;  // owned by the window
    std::unique_ptr<LiveChartWindow> m_liveChart;
    std::unique_ptr<TemplateForm> m_form;
    MultiLineBoxes m_boxes;
    platform::IClock& m_clock;
    std::unique_ptr<ITimerDriver> m_timers;
    std::function<DispatchResult(const Message&)> m_dispatch;
    std::function<void()> m_cancel;
    // Button captions, which a bitmap face hides but does not replace.
    std::map<int, std::wstring> m_captions;
    QPainter* m_painter = nullptr;      // set while the dialog paints
    QEventLoop* m_modalLoop = nullptr;  // set while RunModal runs
    bool m_ended = false;
    int m_endResult = platform::kIdCancel;
    int m_waitCursors = 0;
};

}  // namespace qthost
