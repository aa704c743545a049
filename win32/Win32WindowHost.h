// The window host over a Win32 dialog window: controls by id, message boxes, the save dialog,
// window timers, key states, the message pump and the wait cursor.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/WindowHost.h"
#include "win32/DialogLayout.h"
#include "win32/LiveChartWindow.h"

namespace win32 {

class Win32WindowHost : public platform::IWindowHost {
  public:
    // `title` heads every message box.
    Win32WindowHost(HINSTANCE instance, std::wstring title);
    ~Win32WindowHost() override;
    Win32WindowHost(const Win32WindowHost&) = delete;
    Win32WindowHost& operator=(const Win32WindowHost&) = delete;

    // Binds the host to the dialog window once its controls exist: fills the link choice,
    // lifts the log box's text limit and takes the window's DPI.
    void Attach(HWND window);
    // Releases what the host gave the window (fonts, key faces, icons) after the window is gone.
    void Detach();
    // Lays the window out again from its template at `dpi` (WM_DPICHANGED), with its fonts,
    // display text and artwork, keeping its layout (compact, log view or service) and moving it
    // to `suggested`'s top-left corner.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    UINT Dpi() const { return m_dpi; }
    // The fixed-pitch font of the activity log box at the window's DPI.
    HFONT LogBoxFont() const;
    HWND Window() const { return m_window; }
    HINSTANCE Instance() const { return m_instance; }

    bool HasEnded() const { return m_ended; }
    int EndResult() const { return m_endResult; }

    // The device context of the WM_PAINT being handled, or null outside one.
    void SetPaintDc(HDC dc) { m_paintDc = dc; }
    HICON IconHandle(int iconId) const;

    bool IsWaitCursorShown() const { return m_waitDepth > 0; }
    // Handles one message; false on the end-of-application message.
    bool PumpMessage();
    // Idle processing: called with 0, 1, 2, ... while it returns true.
    bool OnIdle(long count);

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
    // The combo box's tooltip takes its selection, whole.
    void ShowComboTip(int id);
    void SetFocus(int id) override;
    void SetSelection(int id, int start, int end) override;
    void AppendAtEnd(int id, const std::wstring& text) override;
    void UpdateNow(int id) override;
    platform::Size GetClientSize(int id) const override;
    int GetPixelsPerInch(int id) const override;
    void SetDefaultCharFormat(int id, const platform::CharFormat& format) override;
    void SetBackgroundColour(int id, platform::Rgb colour) override;
    bool SetButtonBitmap(int id, int bitmapId) override;
    bool HasSystemMenu() const override;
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
    // Closes the live chart; before the controller window goes, whose values it is handed.
    void CloseLiveChart() { m_liveChart.reset(); }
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
    HWND Item(int id) const;
    LRESULT SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) const;
    // The height at most `heightTwips` at which a line of `lineCharacters` characters of `face`
    // fits the display's width; places the text so that two such lines fit it whole.
    int FitDisplayText(int id, const std::wstring& face, int heightTwips, int lineCharacters);
    void MakeLogBoxFont();
    // The steps of a change of DPI. The layout mark the window is fitted to (0: the whole
    // template).
    int ShownLayoutMark() const;
    // The controls placed from the template with the dialog's font at `dpi`; the font's base
    // units, none when no font could be made (nothing changed then).
    std::optional<BaseUnits> PlaceControlsAt(UINT dpi);
    // The window sized for a client area of `client` at `dpi`, at `suggested`'s top-left corner.
    void FitFrameTo(SIZE client, const RECT& suggested, UINT dpi);
    // The display's text, the key faces, the icons and the log box's font at the window's DPI.
    void ScaleArtwork();

    // The display's format as the dialog gave it, kept for a change of DPI.
    struct DisplayFormat {
        int id = 0;
        platform::CharFormat format;
    };
    struct KeyFace {
        int bitmapId = 0;
        HBITMAP bitmap = nullptr;
    };

    HINSTANCE m_instance;
    std::wstring m_title;
    HWND m_window = nullptr;
    UINT m_dpi = 96;
    HDC m_paintDc = nullptr;
    int m_iconId = 0;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    std::map<int, KeyFace> m_keyFaces;
    std::optional<DisplayFormat> m_display;
    HFONT m_dialogFont = nullptr;  // the template's font after a change of DPI
    HFONT m_logBoxFont = nullptr;  // null: the stock fixed-pitch font serves
    bool m_ended = false;
    HWND m_comboTip = nullptr;    // the link choice's tooltip, made when first needed
    std::wstring m_comboTipText;  // the text it shows
    int m_endResult = 0;
    int m_waitDepth = 0;
    HCURSOR m_cursorBeforeWait = nullptr;
    std::unique_ptr<LiveChartWindow> m_liveChart;
};

}  // namespace win32
