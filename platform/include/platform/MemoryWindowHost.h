// A window host without a window: each control keeps its text, enabled state, check and combo
// selection in memory, the window's timers run on a clock, and nothing is drawn. What a use adds
// (where timer events go, what a text change sets off, message boxes, the save dialog, keys,
// beeps) is left to the class built on it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WindowHost.h"

namespace platform {

struct MemoryControl {
    int id = 0;
    std::wstring text;
    bool enabled = true;
    bool visible = true;
    int check = 0;
    bool combo = false;
    std::vector<std::wstring> items;  // a combo box's choices
    std::vector<bool> itemsEnabled;   // empty: all enabled
    int selectedItem = -1;
};

class MemoryWindowHost : public IWindowHost {
  public:
    MemoryWindowHost(IClock& clock, const std::vector<MemoryControl>& controls);

    // Waits on the clock for the earliest timer and fires it; false when no timer runs.
    bool FireNext();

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
    void SetComboItems(int id, const std::vector<ComboItem>& items) override;
    void SetSelection(int, int, int) override {}
    void AppendAtEnd(int id, const std::wstring& text) override;
    void UpdateNow(int) override {}
    Size GetClientSize(int) const override { return {200, 40}; }
    void SetDefaultCharFormat(int, const CharFormat&) override {}
    void SetBackgroundColour(int, Rgb) override {}
    bool SetButtonBitmap(int, int) override { return true; }
    bool HasSystemMenu() const override { return false; }
    void AppendSystemMenuSeparator() override {}
    void AppendSystemMenuItem(unsigned, const std::wstring&) override {}
    std::wstring LoadStringResource(int) const override { return {}; }
    void SetIcons(int) override {}
    void SetClientHeight(int) override {}
    bool IsIconic() const override { return false; }
    Size GetWindowClientSize() const override { return {600, 400}; }
    Size GetSystemIconSize() const override { return {32, 32}; }
    void EraseIconBackground() override {}
    void DrawIcon(int, int) override {}
    void ShowAboutBox() override {}
    // Nothing is drawn: a use that wants the values sets the window's sink itself.
    void ShowLiveChart(const LiveChartFeed&) override {}
    void EndDialog(int) override {}
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override { m_timers.erase(id); }

  protected:
    IClock& Clock() { return m_clock; }
    // A timer came due.
    virtual void OnTimer(unsigned id) = 0;
    // A control's text was replaced, or `text` was added at its end.
    virtual void OnTextSet(int, const std::wstring&) {}
    virtual void OnTextAppended(int, const std::wstring&) {}

  private:
    struct Timer {
        unsigned period = 0;
        std::uint32_t due = 0;
    };

    IClock& m_clock;
    std::map<int, MemoryControl> m_controls;
    std::map<unsigned, Timer> m_timers;
};

}  // namespace platform
