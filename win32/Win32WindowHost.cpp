#include "win32/Win32WindowHost.h"

#include <windows.h>
// The control and dialog headers build on the types of windows.h.
#include <cderr.h>
#include <commdlg.h>
#include <richedit.h>

#include <utility>
#include <vector>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "win32/AboutBox.h"
#include "win32/HostText.h"
#include "win32/WorkspaceCoordinates.h"

namespace win32 {

namespace {

// Long enough for any path the save dialog can return.
constexpr std::size_t kPathBufferChars = 32768;

COLORREF ToColorRef(platform::Rgb colour) {
    return RGB(colour.r, colour.g, colour.b);
}

}  // namespace

Win32WindowHost::Win32WindowHost(HINSTANCE instance, std::wstring title)
    : m_instance(instance), m_title(std::move(title)) {}

Win32WindowHost::~Win32WindowHost() {
    Detach();
}

void Win32WindowHost::Attach(HWND window) {
    m_window = window;
    m_ended = false;
    for (const resources::ControlTemplate& control : resources::ControllerDialog().controls) {
        if (control.kind == resources::ControlKind::kComboBox) {
            for (std::wstring_view item : resources::kLinkChoices) {
                const std::wstring text(item);
                SendItem(control.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
        }
        // A multi-line box would otherwise refuse text past 30000 characters, cutting a long
        // cycle log short while it is appended.
        if (control.kind == resources::ControlKind::kEdit &&
            (control.styles & resources::style::kMultiLine) != 0) {
            SendItem(control.id, EM_SETLIMITTEXT, 0, 0);
        }
    }
}

void Win32WindowHost::Detach() {
    // Buttons do not own their images; the bitmaps outlive the window and go here.
    for (HBITMAP bitmap : m_bitmaps) ::DeleteObject(bitmap);
    m_bitmaps.clear();
    m_window = nullptr;
}

HWND Win32WindowHost::Item(int id) const {
    return m_window != nullptr ? ::GetDlgItem(m_window, id) : nullptr;
}

LRESULT Win32WindowHost::SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND item = Item(id);
    return item != nullptr ? ::SendMessageW(item, message, wParam, lParam) : 0;
}

HICON Win32WindowHost::IconHandle(int iconId) const {
    return ::LoadIconW(m_instance, MAKEINTRESOURCEW(iconId));
}

bool Win32WindowHost::HasControl(int id) const {
    return Item(id) != nullptr;
}

std::wstring Win32WindowHost::GetText(int id) const {
    HWND item = Item(id);
    if (item == nullptr) return {};
    const int length = ::GetWindowTextLengthW(item);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(item, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

void Win32WindowHost::SetText(int id, const std::wstring& text) {
    if (HWND item = Item(id)) ::SetWindowTextW(item, text.c_str());
}

void Win32WindowHost::Enable(int id, bool enabled) {
    if (HWND item = Item(id)) ::EnableWindow(item, enabled ? TRUE : FALSE);
}

void Win32WindowHost::Show(int id, bool visible) {
    if (HWND item = Item(id)) ::ShowWindow(item, visible ? SW_SHOW : SW_HIDE);
}

int Win32WindowHost::GetCheck(int id) const {
    return static_cast<int>(SendItem(id, BM_GETCHECK, 0, 0));
}

void Win32WindowHost::SetCheck(int id, int state) {
    SendItem(id, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

std::wstring Win32WindowHost::GetComboSelection(int id) const {
    const LRESULT index = SendItem(id, CB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    const LRESULT length = SendItem(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendItem(id, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 && copied <= length ? static_cast<std::size_t>(copied) : 0);
    return text;
}

bool Win32WindowHost::SelectComboItem(int id, const std::wstring& prefix) {
    if (!HasControl(id)) return false;
    // The first item that begins with the prefix, letter case ignored.
    const auto start = static_cast<WPARAM>(-1);
    return SendItem(id, CB_SELECTSTRING, start, reinterpret_cast<LPARAM>(prefix.c_str())) != CB_ERR;
}

void Win32WindowHost::SetFocus(int id) {
    // Through the dialog manager, which also moves the default-button highlight.
    if (HWND item = Item(id)) {
        ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
    }
}

void Win32WindowHost::SetSelection(int id, int start, int end) {
    SendItem(id, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void Win32WindowHost::AppendAtEnd(int id, const std::wstring& text) {
    HWND item = Item(id);
    if (item == nullptr) return;
    // The true end of the text, however long the box has grown.
    const int end = ::GetWindowTextLengthW(item);
    ::SendMessageW(item, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    ::SendMessageW(item, EM_SCROLLCARET, 0, 0);
    ::SendMessageW(item, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void Win32WindowHost::UpdateNow(int id) {
    if (HWND item = Item(id)) ::UpdateWindow(item);
}

platform::Size Win32WindowHost::GetClientSize(int id) const {
    RECT rect{};
    HWND item = Item(id);
    if (item == nullptr || !::GetClientRect(item, &rect)) return {};
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void Win32WindowHost::SetDefaultCharFormat(int id, const platform::CharFormat& format) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    // Only size, colour and face are given; no effects, so the colour is not automatic.
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
    cf.dwEffects = 0;
    cf.yHeight = format.heightTwips;
    cf.crTextColor = ToColorRef(format.colour);
    CopyTerminated(cf.szFaceName, LF_FACESIZE, format.face);
    SendItem(id, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
}

void Win32WindowHost::SetBackgroundColour(int id, platform::Rgb colour) {
    SendItem(id, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ToColorRef(colour)));
}

bool Win32WindowHost::SetButtonBitmap(int id, int bitmapId) {
    if (!HasControl(id)) return false;
    HBITMAP bitmap = ::LoadBitmapW(m_instance, MAKEINTRESOURCEW(bitmapId));
    if (bitmap == nullptr) return false;
    m_bitmaps.push_back(bitmap);
    SendItem(id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    return true;
}

bool Win32WindowHost::HasSystemMenu() const {
    return m_window != nullptr && ::GetSystemMenu(m_window, FALSE) != nullptr;
}

void Win32WindowHost::AppendSystemMenuSeparator() {
    if (HMENU menu = m_window ? ::GetSystemMenu(m_window, FALSE) : nullptr) {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
}

void Win32WindowHost::AppendSystemMenuItem(unsigned command, const std::wstring& text) {
    if (HMENU menu = m_window ? ::GetSystemMenu(m_window, FALSE) : nullptr) {
        ::AppendMenuW(menu, MF_STRING, command, text.c_str());
    }
}

std::wstring Win32WindowHost::LoadStringResource(int stringId) const {
    // With a zero buffer size LoadStringW hands out the resource text itself, unterminated.
    const wchar_t* text = nullptr;
    const int length =
        ::LoadStringW(m_instance, static_cast<UINT>(stringId), reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    return std::wstring(text, static_cast<std::size_t>(length));
}

void Win32WindowHost::SetIcons(int iconId) {
    m_icon = IconHandle(iconId);
    if (m_window == nullptr || m_icon == nullptr) return;
    ::SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    ::SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
}

void Win32WindowHost::SetClientHeight(int clientHeight) {
    if (m_window == nullptr) return;
    // A client-area rectangle of that height in screen coordinates, grown by the frame alone:
    // its bottom is where the window's bottom edge must be.
    RECT rect{0, 0, 0, clientHeight};
    POINT origin{0, 0};
    ::ClientToScreen(m_window, &origin);
    ::OffsetRect(&rect, origin.x, origin.y);
    ::AdjustWindowRect(&rect, WS_DLGFRAME, FALSE);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(m_window, &placement)) return;
    // The placement is in workspace coordinates: relative to the monitor's work area.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    placement.rcNormalPosition.bottom =
        ScreenToWorkspace({rect.left, rect.bottom}, monitor.rcMonitor, monitor.rcWork).y;
    ::SetWindowPlacement(m_window, &placement);
}

bool Win32WindowHost::IsIconic() const {
    return m_window != nullptr && ::IsIconic(m_window);
}

platform::Size Win32WindowHost::GetWindowClientSize() const {
    RECT rect{};
    if (m_window == nullptr || !::GetClientRect(m_window, &rect)) return {};
    return {rect.right - rect.left, rect.bottom - rect.top};
}

platform::Size Win32WindowHost::GetSystemIconSize() const {
    return {::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
}

void Win32WindowHost::EraseIconBackground() {
    if (m_paintDc != nullptr) {
        ::SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(m_paintDc), 0);
    }
}

void Win32WindowHost::DrawIcon(int x, int y) {
    if (m_paintDc != nullptr && m_icon != nullptr) ::DrawIcon(m_paintDc, x, y, m_icon);
}

void Win32WindowHost::ShowAboutBox() {
    RunAboutBox(m_instance, m_window);
}

void Win32WindowHost::EndDialog(int result) {
    m_ended = true;
    m_endResult = result;
}

int Win32WindowHost::ShowMessageBox(const std::wstring& text, unsigned type) {
    return ::MessageBoxW(m_window, text.c_str(), m_title.c_str(), MessageBoxStyle(type));
}

platform::SaveDialogOutcome Win32WindowHost::SaveFileDialog(
    const platform::SaveDialogRequest& request, std::wstring& chosenPath) {
    std::vector<wchar_t> file(kPathBufferChars, L'\0');
    CopyTerminated(file.data(), file.size(), request.initialName);
    const std::wstring filter = DialogFilter(request.filter);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // Owned by the window, so the window takes no clicks while the dialog is open.
    ofn.hwndOwner = m_window;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrDefExt = request.defaultExtension.c_str();
    // No read-only box and no overwrite prompt of the dialog's own; the new-style dialog.
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING;
    if (::GetSaveFileNameW(&ofn)) {
        chosenPath.assign(file.data());
        return platform::SaveDialogOutcome::kOk;
    }
    switch (::CommDlgExtendedError()) {
        case 0:
            return platform::SaveDialogOutcome::kCancelled;
        case FNERR_INVALIDFILENAME:
            return platform::SaveDialogOutcome::kInvalidFileName;
        default:
            return platform::SaveDialogOutcome::kFailed;
    }
}

void Win32WindowHost::SetTimer(unsigned id, unsigned periodMs) {
    // The same id on the same window replaces the running timer.
    if (m_window != nullptr) ::SetTimer(m_window, id, periodMs, nullptr);
}

void Win32WindowHost::KillTimer(unsigned id) {
    if (m_window != nullptr) ::KillTimer(m_window, id);
}

std::int16_t Win32WindowHost::GetKeyState(int virtualKey) const {
    return static_cast<std::int16_t>(::GetKeyState(virtualKey));
}

bool Win32WindowHost::PumpMessage() {
    MSG msg;
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) return false;
    if (m_window == nullptr || !::IsDialogMessageW(m_window, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

bool Win32WindowHost::OnIdle(long count) {
    // Controls set their own cursor as the mouse moves; put the wait cursor back while a
    // long operation still runs.
    if (count == 0 && m_waitDepth > 0) ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    return false;
}

bool Win32WindowHost::PumpMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!PumpMessage()) {
            ::PostQuitMessage(0);
            return false;
        }
    }
    for (long count = 0; OnIdle(count); ++count) {
    }
    return true;
}

void Win32WindowHost::BeginWaitCursor() {
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (m_waitDepth++ == 0) m_cursorBeforeWait = previous;
}

void Win32WindowHost::EndWaitCursor() {
    if (m_waitDepth == 0) return;
    if (--m_waitDepth == 0) {
        ::SetCursor(m_cursorBeforeWait != nullptr ? m_cursorBeforeWait
                                                  : ::LoadCursorW(nullptr, IDC_ARROW));
        m_cursorBeforeWait = nullptr;
    }
}

void Win32WindowHost::MessageBeep(unsigned type) {
    ::MessageBeep(type);
}

void Win32WindowHost::Beep(unsigned frequencyHz, unsigned durationMs) {
    ::Beep(frequencyHz, durationMs);
}

}  // namespace win32
