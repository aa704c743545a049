// The window host: everything the controller dialog needs from the windowing system.
// Front ends (Qt, Win32) implement it over real controls; tests use the headless host.
// Controls are addressed by their numeric ids from the dialog template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/LiveChart.h"

namespace platform {

// Message box types and answers, numerically equal to the Win32 values so the Win32
// host can pass them straight through.
namespace mb {
constexpr unsigned kOk = 0x0000;
constexpr unsigned kOkCancel = 0x0001;
constexpr unsigned kYesNo = 0x0004;
constexpr unsigned kIconQuestion = 0x0020;
constexpr unsigned kIconExclamation = 0x0030;
constexpr unsigned kIconInformation = 0x0040;
constexpr unsigned kButtonMask = 0x000F;
constexpr unsigned kIconMask = 0x00F0;
}  // namespace mb

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Virtual-key codes the dialog asks about.
constexpr int kVkShift = 0x10;
constexpr int kVkMenu = 0x12;  // Alt

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The display's default character format: only face, height and colour are given.
struct CharFormat {
    std::wstring face;
    int heightTwips = 0;
    Rgb colour;
    // Characters of the longest line the display shows, which must fit its width: a host whose
    // face would make such a line too wide lowers the height until it fits. 0: no such line.
    int lineCharacters = 0;
};

// One item of a combo box's list; an item that is not enabled cannot be chosen.
struct ComboItem {
    std::wstring text;
    bool enabled = true;
};

enum class SaveDialogOutcome { kOk, kCancelled, kInvalidFileName, kFailed };

struct SaveDialogRequest {
    std::wstring defaultExtension;  // without the dot
    std::wstring initialName;
    std::wstring filter;  // "Text (*.txt)|*.txt||"
};

class IWindowHost {
  public:
    virtual ~IWindowHost() = default;

    // Controls.
    virtual bool HasControl(int id) const = 0;
    virtual std::wstring GetText(int id) const = 0;
    virtual void SetText(int id, const std::wstring& text) = 0;
    virtual void Enable(int id, bool enabled) = 0;
    virtual void Show(int id, bool visible) = 0;
    virtual int GetCheck(int id) const = 0;
    virtual void SetCheck(int id, int state) = 0;
    // Combo box: the selected item's text ("" when none) and selecting the item equal to a
    // text, else the first item that begins with it, letter case ignored (false when none
    // matches).
    virtual std::wstring GetComboSelection(int id) const = 0;
    virtual bool SelectComboItem(int id, const std::wstring& prefix) = 0;
    // Replaces a combo box's items, leaving none selected. Its drop-down list is as wide as the
    // widest item; the closed box keeps its width, and its tooltip shows the whole selection.
    virtual void SetComboItems(int id, const std::vector<ComboItem>& items) = 0;
    virtual void SetFocus(int id) = 0;
    // Selection in an edit box, in characters; end -1 means the end of the text.
    virtual void SetSelection(int id, int start, int end) = 0;
    // Caret to the end, scrolled into view, then the text inserted there without undo.
    virtual void AppendAtEnd(int id, const std::wstring& text) = 0;
    // Draws a control's current contents at once (before a blocking pause).
    virtual void UpdateNow(int id) = 0;
    virtual Size GetClientSize(int id) const = 0;

    // Pixels per inch with which control `id` turns points and twips into pixels; 96 where the
    // host's pixels are device-independent.
    virtual int GetPixelsPerInch(int /*id*/) const { return 96; }

    // Front-panel display and key faces.
    virtual void SetDefaultCharFormat(int id, const CharFormat& format) = 0;
    virtual void SetBackgroundColour(int id, Rgb colour) = 0;
    virtual bool SetButtonBitmap(int id, int bitmapId) = 0;

    // Window.
    virtual bool HasSystemMenu() const = 0;
    virtual void AppendSystemMenuSeparator() = 0;
    virtual void AppendSystemMenuItem(unsigned command, const std::wstring& text) = 0;
    virtual std::wstring LoadStringResource(int stringId) const = 0;
    virtual void SetIcons(int iconId) = 0;
    // Makes the window's client area exactly `clientHeight` pixels tall, keeping its top edge,
    // left, width and show state.
    virtual void SetClientHeight(int clientHeight) = 0;
    virtual bool IsIconic() const = 0;
    virtual Size GetWindowClientSize() const = 0;
    virtual Size GetSystemIconSize() const = 0;
    virtual void EraseIconBackground() = 0;
    virtual void DrawIcon(int x, int y) = 0;
    virtual void ShowAboutBox() = 0;
    // Opens the live chart window, or brings it to the front when it is open.
    virtual void ShowLiveChart(const LiveChartFeed& feed) = 0;
    virtual void EndDialog(int result) = 0;

    // Modal boxes keep dispatching window messages (timers go on) while open.
    virtual int ShowMessageBox(const std::wstring& text, unsigned type) = 0;
    virtual SaveDialogOutcome SaveFileDialog(const SaveDialogRequest& request,
                                             std::wstring& chosenPath) = 0;

    // Timers: starting an id that runs already replaces it, counted from now.
    virtual void SetTimer(unsigned id, unsigned periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;

    // 16-bit key state; the high bit is set while the key is down.
    virtual std::int16_t GetKeyState(int virtualKey) const = 0;

    // Handles the waiting messages and the idle work; false when the application is ending.
    virtual bool PumpMessages() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    virtual void MessageBeep(unsigned type) = 0;
    // A tone of the given frequency; blocks for its duration.
    virtual void Beep(unsigned frequencyHz, unsigned durationMs) = 0;
};

}  // namespace platform
