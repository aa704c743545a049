/*
 * Runs the live chart's top-level window: a row of buttons above a chart drawn from a kept
 * picture. The controller decides what to show and uses this object as its surface; the window
 * passes it timer, size, button and close events and asks it for the current scene. New scenes go
 * into the picture, which reports the changed parts, and WM_PAINT copies from the picture.
 * m_window doubles as the sign of life: it is null before creation has finished and after
 * destruction, and the methods called from outside check it.
 */
#include "win32/LiveChartWindow.h"

#include <algorithm>

#include "win32/DialogLayout.h"
#include "win32/Dpi.h"

namespace win32 {

namespace {

constexpr const wchar_t* kClassName = L"QuiveltaLiveChart";
constexpr int kButtonPoints = 8;  // the size of the system's GUI font
// These ids tie a button's creation, its placing in LayOut and its WM_COMMAND together.
enum : int { kWholeSession = 1, kPause, kSavePicture, kSaveValues };
struct Button {
    const wchar_t* text;
    DWORD style;
    int id;
};
// In the order of the layout's buttons.
constexpr Button kButtons[] = {{L"Whole session", BS_AUTOCHECKBOX, kWholeSession},
                               {L"Pause", BS_AUTOCHECKBOX, kPause},
                               {L"Save picture...", BS_PUSHBUTTON, kSavePicture},
                               {L"Save values...", BS_PUSHBUTTON, kSaveValues}};

// The class outlives a window, so a second chart window finds it registered and leaves it as it
// is.
void RegisterClassOnce(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(instance, kClassName, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The system wants a colour index plus one here, so that index 0 is not mistaken for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    ::RegisterClassExW(&wc);
}

}  // namespace

LiveChartWindow::LiveChartWindow(HINSTANCE instance, HWND owner, platform::IWindowHost& host,
                                 const platform::LiveChartFeed& feed) {
    // Comes first because the failure path below and the message handlers use the controller
    // without checking that it exists.
    m_controller.emplace(feed, host, static_cast<chart::Surface&>(*this));
    RegisterClassOnce(instance, &Proc);
    // Passes `this` along for Proc to store. Messages sent during this call find m_window still
    // null and get the default handling, so no handler runs on a half-built object.
    m_window = ::CreateWindowExW(0, kClassName, L"Live chart", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                 instance, this);
    if (m_window == nullptr) {
        m_controller->Closed();
        return;
    }
    // The buttons start with no size; LayOut finds them by id and places them.
    for (const Button& button : kButtons) {
        ::CreateWindowExW(0, L"BUTTON", button.text,
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | button.style, 0, 0, 0, 0, m_window,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), instance,
                          nullptr);
    }
    // The DPI is the window's own, known once it exists.
    LayOut(WindowDpi(m_window));
    ::SetWindowPos(m_window, nullptr, 0, 0, m_layout.window.cx, m_layout.window.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_window, SW_SHOWNORMAL);
}

// DestroyWindow sends WM_DESTROY before it returns, so Handle runs once more while the members
// still exist. If the window has already gone, m_window is null and no stale handle is destroyed.
// The font goes last, after the buttons that use it.
LiveChartWindow::~LiveChartWindow() {
    m_controller->Closed();
    if (m_window != nullptr) ::DestroyWindow(m_window);
    if (m_font != nullptr) ::DeleteObject(m_font);
}

// Runs at creation and at each DPI change. Layout entry i belongs to kButtons[i], so the two lists
// must keep the same order and length.
void LiveChartWindow::LayOut(UINT dpi) {
    m_layout = LayOutChartWindow(dpi);
    HFONT font = CreateTemplateFont(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)),
                                    kButtonPoints, dpi);
    for (std::size_t i = 0; i < m_layout.buttons.size(); ++i) {
        const RECT& r = m_layout.buttons[i];
        HWND control = ::GetDlgItem(m_window, kButtons[i].id);
        ::SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // The old font may go only now that the buttons have been given the new one.
    if (m_font != nullptr) ::DeleteObject(m_font);
    m_font = font;
}

// A window hidden behind others still counts as seen; a minimised one does not.
bool LiveChartWindow::Seen() const {
    return m_window != nullptr && ::IsWindowVisible(m_window) && !::IsIconic(m_window);
}

chart::ChartSize LiveChartWindow::Size() const {
    const RECT area = ChartArea();
    return {static_cast<double>(area.right - area.left),
            static_cast<double>(area.bottom - area.top), m_layout.chartScale};
}

// Starting again under the same id replaces the pending timer, so there is at most one.
void LiveChartWindow::StartTimer(std::uint32_t ms) {
    // A timer of 0 is due at the system's shortest period, once the messages before it are done.
    if (m_window != nullptr) ::SetTimer(m_window, kPictureTimer, std::max<UINT>(ms, 1), nullptr);
}

void LiveChartWindow::StopTimer() {
    if (m_window != nullptr) ::KillTimer(m_window, kPictureTimer);
}

void LiveChartWindow::Refresh() {
    if (m_window == nullptr) return;
    const RECT area = ChartArea();
    // Nothing can be drawn while the window is minimised or too low to show more than the buttons.
    if (area.right <= area.left || area.bottom <= area.top) return;
    // The picture counts from its own corner and the window from the client corner. With a 32 px
    // bar, a change at top 10 is invalidated at top 42. The background is not erased, which avoids
    // flicker.
    for (RECT changed : m_picture.Show(m_controller->CurrentScene())) {
        ::OffsetRect(&changed, area.left, area.top);
        ::InvalidateRect(m_window, &changed, FALSE);
    }
}

RECT LiveChartWindow::ChartArea() const {
    RECT client{};
    if (m_window != nullptr) ::GetClientRect(m_window, &client);
    // Held at the client's bottom so the height cannot be negative: a client 20 px high under a 32
    // px bar gives top 20 and height 0.
    client.top = std::min(client.bottom, static_cast<LONG>(m_layout.barHeight));
    return client;
}

chart::Scene LiveChartWindow::CurrentScene() const {
    return m_controller->CurrentScene();
}

void LiveChartWindow::PaintChartArea(HDC dc, const RECT& part) const {
    const RECT area = ChartArea();
    RECT shown{};
    // Leaves the button row out: with a 32 px bar, a part from 0 to 100 is cut to 32 to 100, which
    // is 0 to 68 in the picture.
    if (!::IntersectRect(&shown, &part, &area)) return;
    RECT inPicture = shown;
    ::OffsetRect(&inPicture, -area.left, -area.top);
    m_picture.CopyTo(dc, shown.left, shown.top, inPicture);
}

void LiveChartWindow::OnPaint() {
    PAINTSTRUCT paint;
    // BeginPaint also marks the region as valid; without it Windows would go on sending WM_PAINT.
    HDC dc = ::BeginPaint(m_window, &paint);
    const RECT area = ChartArea();
    // A new size or scale is drawn whole; otherwise the picture kept is shown as it is.
    if (!m_picture.Holds(area.right - area.left, area.bottom - area.top)) {
        // The changed parts it returns are not needed here, as WM_SIZE and a DPI change invalidate
        // the whole window.
        m_picture.Show(m_controller->CurrentScene());
    }
    PaintChartArea(dc, paint.rcPaint);
    ::EndPaint(m_window, &paint);
}

void LiveChartWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // Must come before SetWindowPos, which can send WM_SIZE at once; the controller may then ask
    // for Size and has to get the new bar height and scale.
    LayOut(dpi);
    m_picture.Clear();  // every length of the chart changes with its scale
    ::SetWindowPos(m_window, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(m_window, nullptr, TRUE);
}

LRESULT CALLBACK LiveChartWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // WM_NCCREATE carries the pointer given to CreateWindowExW. Messages that arrive earlier
        // find null below.
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<LiveChartWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->m_window == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT LiveChartWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_TIMER:
            // The timer is stopped before the controller is told, so a new one started from within
            // TimerDue survives.
            if (wParam == kPictureTimer) {
                ::KillTimer(m_window, kPictureTimer);  // a Win32 timer would fire again
                m_controller->TimerDue();
            }
            return 0;
        case WM_SIZE:
            ::InvalidateRect(m_window, nullptr, FALSE);
            // Restored, it shows what came while it was minimised.
            if (wParam != SIZE_MINIMIZED) m_controller->Shown();
            return 0;
        case WM_DPICHANGED:
            // The high word is the vertical DPI, equal to the horizontal one here. `lParam` points
            // to the rectangle Windows suggests for the new monitor.
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_COMMAND:
            // The low word is the button's id.
            OnCommand(LOWORD(wParam));
            return 0;
        case WM_CLOSE:
            // Closed, the chart costs the poll cycle nothing.
            m_controller->Closed();
            ::DestroyWindow(m_window);
            return 0;
        case WM_DESTROY:
            // Also reached without WM_CLOSE, as when the owner is destroyed. After WM_CLOSE this
            // is a second call, and the destructor adds another, so Closed must bear repeating.
            m_controller->Closed();
            // From here on Proc sends what is left, such as WM_NCDESTROY, to the default handling.
            m_window = nullptr;
            return 0;
        default:
            return ::DefWindowProcW(m_window, message, wParam, lParam);
    }
}

// The check boxes toggle themselves before they send WM_COMMAND, so the state read here is already
// the new one.
void LiveChartWindow::OnCommand(int id) {
    const auto checked = [this](int control) {
        return ::IsDlgButtonChecked(m_window, control) == BST_CHECKED;
    };
    switch (id) {
        case kWholeSession:
            m_controller->SetWholeSession(checked(kWholeSession));
            return;
        case kPause:
            m_controller->SetPaused(checked(kPause));
            return;
        case kSavePicture:
            m_controller->SavePicture();
            return;
        case kSaveValues:
            m_controller->SaveValues();
            return;
        default:
            return;
    }
}

}  // namespace win32
