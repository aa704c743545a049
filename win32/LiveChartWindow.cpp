#include "win32/LiveChartWindow.h"

#include <algorithm>

#include "chart/Pacing.h"
#include "chart/ValuesCsv.h"
#include "cyclelog/SaveFile.h"
#include "win32/ChartPainter.h"
#include "win32/DialogLayout.h"
#include "win32/Dpi.h"

namespace win32 {

namespace {

constexpr const wchar_t* kClassName = L"QuiveltaLiveChart";
constexpr int kButtonPoints = 8;  // the size of the system's GUI font
enum : int { kWholeSession = 1, kPause, kSavePicture, kSaveValues };
// Draws the values that came after the last picture once the poll cycle stops bringing more.
constexpr UINT_PTR kLastValuesTimer = 1;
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

void RegisterClassOnce(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(instance, kClassName, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    ::RegisterClassExW(&wc);
}

}  // namespace

LiveChartWindow::LiveChartWindow(HINSTANCE instance, HWND owner, platform::IWindowHost& host,
                                 const platform::LiveChartFeed& feed)
    : m_host(host), m_feed(feed), m_recorder(feed.clock) {
    RegisterClassOnce(instance, &Proc);
    m_window = ::CreateWindowExW(0, kClassName, L"Live chart", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                 instance, this);
    if (m_window == nullptr) return;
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
    m_recorder.onValue = [this] { ValueArrived(); };
    *m_feed.sink = &m_recorder;
    m_attached = true;
    ::ShowWindow(m_window, SW_SHOWNORMAL);
}

LiveChartWindow::~LiveChartWindow() {
    Detach();
    if (m_window != nullptr) ::DestroyWindow(m_window);
    if (m_font != nullptr) ::DeleteObject(m_font);
}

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
    if (m_font != nullptr) ::DeleteObject(m_font);
    m_font = font;
}

void LiveChartWindow::Detach() {
    // Once detached the slot is left alone: the controller window may be gone by then.
    if (m_attached && *m_feed.sink == &m_recorder) *m_feed.sink = nullptr;
    m_attached = false;
}

void LiveChartWindow::ValueArrived() {
    if (m_window == nullptr || m_view.pausedAtMs) return;
    m_stale = true;
    // Minimised, the window is sent no paint; restored, it is drawn whole anyway.
    if (::IsIconic(m_window)) return;
    // Paced by the poll cycle's own clock.
    const std::uint32_t delay = chart::RedrawDelayMs(m_redrawnAtMs, m_feed.clock.GetTickCount());
    if (delay == 0) {
        Redraw();
    } else {
        // Set again per value, it stays due a while after the two seconds since the last picture.
        ::SetTimer(m_window, kLastValuesTimer, delay, nullptr);
    }
}

void LiveChartWindow::Redraw() {
    ::KillTimer(m_window, kLastValuesTimer);
    m_stale = false;
    m_redrawnAtMs = m_feed.clock.GetTickCount();
    const RECT area = ChartArea();
    ::InvalidateRect(m_window, &area, FALSE);
}

RECT LiveChartWindow::ChartArea() const {
    RECT client{};
    ::GetClientRect(m_window, &client);
    client.top = std::min(client.bottom, static_cast<LONG>(m_layout.barHeight));
    return client;
}

chart::Scene LiveChartWindow::CurrentScene() const {
    const RECT area = ChartArea();
    return m_scenes.Build(m_recorder.Values(), m_view, area.right - area.left,
                          area.bottom - area.top, m_layout.chartScale);
}

LRESULT CALLBACK LiveChartWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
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
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(m_window, &paint);
            const RECT area = ChartArea();
            const int width = area.right - area.left;
            const int height = area.bottom - area.top;
            if (width > 0 && height > 0) {
                // Drawn off screen first, so a repaint never flickers.
                HDC memory = ::CreateCompatibleDC(dc);
                HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
                HGDIOBJ old = ::SelectObject(memory, bitmap);
                PaintScene(memory, CurrentScene());
                ::BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
                ::SelectObject(memory, old);
                ::DeleteObject(bitmap);
                ::DeleteDC(memory);
            }
            ::EndPaint(m_window, &paint);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kLastValuesTimer) {
                if (m_stale && !::IsIconic(m_window)) {
                    Redraw();
                } else {
                    ::KillTimer(m_window, kLastValuesTimer);
                }
            }
            return 0;
        case WM_SIZE:
            ::InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        case WM_DPICHANGED: {
            // Moved to a display of another scaling: everything at the new DPI, in the
            // rectangle the system suggests for it.
            LayOut(HIWORD(wParam));
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(m_window, nullptr, suggested.left, suggested.top,
                           suggested.right - suggested.left, suggested.bottom - suggested.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            ::InvalidateRect(m_window, nullptr, TRUE);
            return 0;
        }
        case WM_COMMAND:
            OnCommand(LOWORD(wParam));
            return 0;
        case WM_CLOSE:
            // Closed, the chart costs the poll cycle nothing.
            Detach();
            ::DestroyWindow(m_window);
            return 0;
        case WM_DESTROY:
            Detach();
            m_window = nullptr;
            return 0;
        default:
            return ::DefWindowProcW(m_window, message, wParam, lParam);
    }
}

void LiveChartWindow::OnCommand(int id) {
    const auto checked = [this](int control) {
        return ::IsDlgButtonChecked(m_window, control) == BST_CHECKED;
    };
    switch (id) {
        case kWholeSession:
            m_view.wholeSession = checked(kWholeSession);
            break;
        case kPause:
            if (checked(kPause)) {
                m_view.pausedAtMs = m_recorder.Values().NowMs();
            } else {
                m_view.pausedAtMs.reset();
            }
            break;
        case kSavePicture:
            cyclelog::SaveFileAs(
                m_host, m_feed.files, {L"png", L"live-chart.png", L"PNG picture (*.png)|*.png||"},
                ScenePng(CurrentScene()), L"Failed to write file, the picture was not saved");
            return;
        case kSaveValues:
            cyclelog::SaveFileAs(
                m_host, m_feed.files,
                {L"csv", L"live-values.csv", L"Comma-separated values (*.csv)|*.csv||"},
                chart::ValuesCsv(m_recorder.Values()),
                L"Failed to write file, the values were not saved");
            return;
        default:
            return;
    }
    const RECT area = ChartArea();
    ::InvalidateRect(m_window, &area, FALSE);
}

}  // namespace win32
