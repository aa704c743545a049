// A headless window host for tests. It keeps the state of every control of the controller
// template, records what the dialog does (texts, enabled and visible states, focus, selection,
// message boxes, beeps, timers) and runs the window's timers in virtual time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VirtualClock.h"
#include "platform/WindowHost.h"
#include "window/Messages.h"

namespace testhost {

struct ControlState {
    std::wstring text;
    bool enabled = true;
    bool visible = true;
    int check = 0;
    bool autoCheck = false;           // a click toggles the check state
    std::vector<std::wstring> items;  // combo box
    std::vector<bool> itemsEnabled;   // combo box; empty: all enabled
    int selectedItem = -1;
    int selStart = 0;
    int selEnd = 0;
    platform::Size clientSize;
    int bitmap = 0;
    platform::CharFormat charFormat;
    platform::Rgb background;
    std::vector<std::wstring> textHistory;  // every text set, in order
    std::vector<std::wstring> drawnTexts;   // the text at each forced redraw, in order
};

struct MessageBoxRecord {
    std::wstring text;
    unsigned type = 0;
    int answer = 0;
};

class TestWindowHost final : public platform::IWindowHost {
  public:
    explicit TestWindowHost(VirtualClock& clock);

    // Where the host sends window messages (timer ticks and clicks): the dialog's Dispatch.
    std::function<void(const Message&)> dispatch;
    // Called at every pump point of a long-running handler.
    std::function<void()> onPump;
    // Answers for the next message boxes, in order; kIdOk / kIdYes when none is queued.
    std::deque<int> boxAnswers;
    // Virtual time a message box stays open; timers fire meanwhile, as in a modal loop.
    std::uint32_t boxOpenMs = 0;
    // Called while a message box is open, before it is answered.
    std::function<void(const MessageBoxRecord&)> onBox;
    // Save dialog: outcome and chosen path.
    platform::SaveDialogOutcome saveOutcome = platform::SaveDialogOutcome::kOk;
    std::wstring savePath;
    std::vector<platform::SaveDialogRequest> saveRequests;
    // System menu presence and the About text the string table gives.
    bool hasSystemMenu = true;
    // What every control reports for GetPixelsPerInch.
    int pixelsPerInch = 96;

    // Runs the window's timers for `ms` of virtual time.
    void RunFor(std::uint64_t ms);
    // Runs timers until `done` holds or `limitMs` of virtual time passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, std::uint64_t limitMs);
    // Fires the next timer event, however far ahead it is; false when no timer runs.
    bool FireNext() { return FireNextTimer(UINT64_MAX); }
    // Delivers one click on a control.
    void Click(int id);

    ControlState& Control(int id);
    const ControlState& Control(int id) const;
    bool IsEnabled(int id) const { return Control(id).enabled; }
    int focus = 0;
    std::map<int, std::int16_t> keyStates;
    std::vector<MessageBoxRecord> boxes;
    std::vector<unsigned> messageBeeps;
    std::vector<std::pair<unsigned, unsigned>> beeps;
    std::vector<std::pair<unsigned, std::wstring>> systemMenu;  // command 0 = separator
    int clientHeight = 0;                                       // pixels
    std::vector<int> clientHeightHistory;
    int icons = 0;
    int aboutShown = 0;
    // The live values each live chart opened was given.
    std::vector<platform::LiveValueFeed*> chartFeeds;
    int waitCursorDepth = 0;
    bool ended = false;
    int endResult = 0;
    int iconic = 0;
    std::vector<std::pair<int, int>> iconDraws;
    int iconErases = 0;
    // Dialog base units of the headless font, pixels per 4 horizontal / 8 vertical DLU.
    static constexpr int kBaseX = 6;
    static constexpr int kBaseY = 13;
    static int DluToPixelsX(int dlu) { return dlu * kBaseX / 4; }
    static int DluToPixelsY(int dlu) { return dlu * kBaseY / 8; }
    bool TimerRunning(unsigned id) const { return m_timers.count(id) != 0; }
    std::uint64_t TimerDue(unsigned id) const { return m_timers.at(id).due; }
    unsigned TimerPeriod(unsigned id) const { return m_timers.at(id).period; }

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
    int GetPixelsPerInch(int) const override { return pixelsPerInch; }
    void SetDefaultCharFormat(int id, const platform::CharFormat& format) override;
    void SetBackgroundColour(int id, platform::Rgb colour) override;
    bool SetButtonBitmap(int id, int bitmapId) override;
    bool HasSystemMenu() const override { return hasSystemMenu; }
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned command, const std::wstring& text) override;
    std::wstring LoadStringResource(int stringId) const override;
    void SetIcons(int iconId) override;
    void SetClientHeight(int height) override;
    bool IsIconic() const override { return iconic != 0; }
    platform::Size GetWindowClientSize() const override;
    platform::Size GetSystemIconSize() const override { return {32, 32}; }
    void EraseIconBackground() override { ++iconErases; }
    void DrawIcon(int x, int y) override { iconDraws.emplace_back(x, y); }
    void ShowAboutBox() override { ++aboutShown; }
    void ShowLiveChart(const platform::LiveChartFeed& feed) override {
        chartFeeds.push_back(&feed.values);
    }
    void EndDialog(int result) override;
    int ShowMessageBox(const std::wstring& text, unsigned type) override;
    platform::SaveDialogOutcome SaveFileDialog(const platform::SaveDialogRequest& request,
                                               std::wstring& chosenPath) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    std::int16_t GetKeyState(int virtualKey) const override;
    bool PumpMessages() override;
    void BeginWaitCursor() override { ++waitCursorDepth; }
    void EndWaitCursor() override { --waitCursorDepth; }
    void MessageBeep(unsigned type) override { messageBeeps.push_back(type); }
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

  private:
    struct Timer {
        unsigned period = 0;
        std::uint64_t due = 0;
    };
    // Fires the earliest timer due at or before `until`; false when none is.
    bool FireNextTimer(std::uint64_t until);

    VirtualClock& m_clock;
    std::map<int, ControlState> m_controls;
    std::map<unsigned, Timer> m_timers;
};

}  // namespace testhost
