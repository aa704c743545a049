#include "win32/Win32WindowHost.h"

#include <windows.h>
// The common controls header builds on the types of windows.h.
#include <commctrl.h>
// The control and dialog headers build on the types of windows.h.
#include <cderr.h>
#include <commdlg.h>
#include <richedit.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "commands/Display.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "win32/AboutBox.h"
#include "win32/ArtworkHandles.h"
#include "win32/DialogLayout.h"
#include "win32/Dpi.h"
#include "win32/FixedPitchFace.h"
#include "win32/HostText.h"
#include "win32/WorkspaceCoordinates.h"
#include "window/ControlIds.h"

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
    m_dpi = WindowDpi(window);
    TakeOverDpiLayout(window);
    WidenToText(window, resources::ControllerDialog(), m_dpi);
    MakeLogBoxFont();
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
    m_comboTip = nullptr;  // a child of the window, gone with it
    // Controls own neither their images nor their fonts; these outlive the window and go here.
    for (auto& [id, face] : m_keyFaces) ::DeleteObject(face.bitmap);
    m_keyFaces.clear();
    for (HICON* icon : {&m_bigIcon, &m_smallIcon}) {
        if (*icon != nullptr) ::DestroyIcon(*icon);
        *icon = nullptr;
    }
    for (HFONT* font : {&m_dialogFont, &m_logBoxFont}) {
        if (*font != nullptr) ::DeleteObject(*font);
        *font = nullptr;
    }
    m_display.reset();
    m_window = nullptr;
}

void Win32WindowHost::OnDpiChanged(UINT dpi, const RECT& suggested) {
    if (m_window == nullptr || dpi == 0) return;
    const int mark = ShownLayoutMark();
    const std::optional<BaseUnits> units = PlaceControlsAt(dpi);
    if (!units) return;
    SIZE client = TemplateClientSize(resources::ControllerDialog(), *units);
    if (mark != 0) client.cy = GetClientSize(mark).height;
    FitFrameTo(client, suggested, dpi);
    ScaleArtwork();
    ::InvalidateRect(m_window, nullptr, TRUE);
}

int Win32WindowHost::ShownLayoutMark() const {
    const int clientHeight = GetWindowClientSize().height;
    int mark = 0;
    for (int id : {ids::kCompactMark, ids::kLogViewMark}) {
        if (HasControl(id) && GetClientSize(id).height == clientHeight) mark = id;
    }
    return mark;
}

std::optional<BaseUnits> Win32WindowHost::PlaceControlsAt(UINT dpi) {
    const resources::DialogTemplate& dialog = resources::ControllerDialog();
    HFONT model = m_dialogFont != nullptr
                      ? m_dialogFont
                      : reinterpret_cast<HFONT>(::SendMessageW(m_window, WM_GETFONT, 0, 0));
    HFONT font = CreateTemplateFont(model, dialog.fontPoints, dpi);
    const BaseUnits units = BaseUnitsOf(font);
    if (font == nullptr || units.cx <= 0 || units.cy <= 0) {
        if (font != nullptr) ::DeleteObject(font);
        return std::nullopt;
    }
    m_dpi = dpi;
    PlaceControls(m_window, dialog, units, font);
    WidenToText(m_window, dialog, dpi);
    if (m_dialogFont != nullptr) ::DeleteObject(m_dialogFont);
    m_dialogFont = font;
    return units;
}

void Win32WindowHost::FitFrameTo(SIZE client, const RECT& suggested, UINT dpi) {
    RECT frame{0, 0, client.cx, client.cy};
    AdjustWindowRectForDpi(frame, static_cast<DWORD>(::GetWindowLongPtrW(m_window, GWL_STYLE)),
                           static_cast<DWORD>(::GetWindowLongPtrW(m_window, GWL_EXSTYLE)), dpi);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    ::SetWindowPos(m_window, nullptr, suggested.left, suggested.top, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame did not change with the DPI as the system's metrics said, the client
    // area is put right by the difference.
    const platform::Size got = GetWindowClientSize();
    if (got.width != client.cx || got.height != client.cy) {
        width += client.cx - got.width;
        height += client.cy - got.height;
        ::SetWindowPos(m_window, nullptr, 0, 0, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

void Win32WindowHost::ScaleArtwork() {
    if (m_display) {
        DisplayFormat display = *m_display;
        display.format.heightTwips = commands::DisplayCharHeightTwips(
            GetClientSize(display.id).height, GetPixelsPerInch(display.id));
        SetDefaultCharFormat(display.id, display.format);
    }
    const std::map<int, KeyFace> faces = m_keyFaces;
    for (const auto& [id, face] : faces) SetButtonBitmap(id, face.bitmapId);
    if (m_iconId != 0) SetIcons(m_iconId);
    MakeLogBoxFont();
}

HFONT Win32WindowHost::LogBoxFont() const {
    return m_logBoxFont != nullptr ? m_logBoxFont
                                   : static_cast<HFONT>(::GetStockObject(SYSTEM_FIXED_FONT));
}

void Win32WindowHost::MakeLogBoxFont() {
    if (m_logBoxFont != nullptr) ::DeleteObject(m_logBoxFont);
    m_logBoxFont = nullptr;
    // The stock font is made for the system DPI; a window at another DPI (on another monitor)
    // gets a font of the same design scaled to its own, in a face that scales.
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) return;
    const int systemDpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    HGDIOBJ previous = ::SelectObject(screen, ::GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRICW metrics{};
    wchar_t face[LF_FACESIZE] = {};
    const bool measured =
        ::GetTextMetricsW(screen, &metrics) && ::GetTextFaceW(screen, LF_FACESIZE, face) > 0;
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    if (!measured || systemDpi <= 0 || static_cast<UINT>(systemDpi) == m_dpi) return;
    LOGFONTW font{};
    font.lfHeight = ::MulDiv(metrics.tmHeight, static_cast<int>(m_dpi), systemDpi);
    font.lfWeight = metrics.tmWeight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    CopyTerminated(font.lfFaceName, LF_FACESIZE, ChooseFixedPitchFace(face, InstalledFontFaces()));
    m_logBoxFont = ::CreateFontIndirectW(&font);
}

HWND Win32WindowHost::Item(int id) const {
    return m_window != nullptr ? ::GetDlgItem(m_window, id) : nullptr;
}

LRESULT Win32WindowHost::SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND item = Item(id);
    return item != nullptr ? ::SendMessageW(item, message, wParam, lParam) : 0;
}

HICON Win32WindowHost::IconHandle(int iconId) const {
    if (iconId == m_iconId && m_bigIcon != nullptr) return m_bigIcon;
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
    // The item equal to the text, else the first that begins with it, letter case ignored.
    const auto start = static_cast<WPARAM>(-1);
    const auto text = reinterpret_cast<LPARAM>(prefix.c_str());
    const LRESULT exact = SendItem(id, CB_FINDSTRINGEXACT, start, text);
    const bool selected = exact != CB_ERR
                              ? SendItem(id, CB_SETCURSEL, static_cast<WPARAM>(exact), 0) != CB_ERR
                              : SendItem(id, CB_SELECTSTRING, start, text) != CB_ERR;
    ShowComboTip(id);
    return selected;
}

void Win32WindowHost::SetComboItems(int id, const std::vector<platform::ComboItem>& items) {
    HWND combo = Item(id);
    if (combo == nullptr) return;
    SendItem(id, CB_RESETCONTENT, 0, 0);
    // The list is as wide as its widest item; the closed box keeps its width.
    HDC dc = ::GetDC(combo);
    const HGDIOBJ oldFont =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(combo, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (const platform::ComboItem& item : items) {
        SendItem(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
        widest = std::max(widest, extent.cx);
    }
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(combo, dc);
    const int margins =
        2 * SystemMetricForDpi(SM_CXEDGE, m_dpi) + SystemMetricForDpi(SM_CXVSCROLL, m_dpi) + 8;
    SendItem(id, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + margins), 0);
    ShowComboTip(id);
}

void Win32WindowHost::ShowComboTip(int id) {
    HWND combo = Item(id);
    if (combo == nullptr) return;
    if (m_comboTip == nullptr) {
        m_comboTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                       m_window, nullptr, m_instance, nullptr);
        if (m_comboTip == nullptr) return;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(combo);
        tool.lpszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(m_comboTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    m_comboTipText = GetComboSelection(id);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(combo);
    tool.lpszText = m_comboTipText.data();
    ::SendMessageW(m_comboTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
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

int Win32WindowHost::GetPixelsPerInch(int id) const {
    // The control turns twips into pixels with its device context's pixels per inch.
    HWND item = Item(id);
    HDC dc = item != nullptr ? ::GetDC(item) : nullptr;
    if (dc == nullptr) return static_cast<int>(m_dpi);
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(item, dc);
    return dpi > 0 ? dpi : static_cast<int>(m_dpi);
}

void Win32WindowHost::SetDefaultCharFormat(int id, const platform::CharFormat& format) {
    if (!HasControl(id)) return;
    m_display = DisplayFormat{id, format};
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    // Only size, colour and face are given; no effects, so the colour is not automatic.
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
    cf.dwEffects = 0;
    // A fixed-pitch face asked for by name may be a bitmap face of a few sizes or missing: a
    // scalable fixed-pitch face stands in.
    const std::wstring face = ChooseFixedPitchFace(format.face, InstalledFontFaces());
    cf.yHeight = FitDisplayText(id, face, format.heightTwips, format.lineCharacters);
    cf.crTextColor = ToColorRef(format.colour);
    CopyTerminated(cf.szFaceName, LF_FACESIZE, face);
    SendItem(id, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
}

namespace {

// Width and height of a text line of `characters` characters in `face`, `heightTwips` tall on a
// device context of `ppi` pixels per inch.
SIZE LineExtent(HDC dc, const std::wstring& face, int heightTwips, int characters) {
    HFONT font =
        ::CreateFontW(-::MulDiv(heightTwips, ::GetDeviceCaps(dc, LOGPIXELSY), 1440), 0, 0, 0,
                      FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
    HGDIOBJ previous = ::SelectObject(dc, font);
    // The widest letter, as a fixed-pitch face draws every one.
    const std::wstring line(static_cast<std::size_t>(characters > 0 ? characters : 1), L'W');
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::DeleteObject(font);
    return {characters > 0 ? extent.cx : 0, metrics.tmHeight};
}

}  // namespace

int Win32WindowHost::FitDisplayText(int id, const std::wstring& face, int heightTwips,
                                    int lineCharacters) {
    HWND item = Item(id);
    HDC dc = item != nullptr ? ::GetDC(item) : nullptr;
    if (dc == nullptr) return heightTwips;
    // From the default formatting rectangle, however often the format is set.
    ::SendMessageW(item, EM_SETRECT, 0, 0);
    RECT formatting{};
    ::SendMessageW(item, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
    RECT client{};
    ::GetClientRect(item, &client);
    // A pixel to spare on the right, so the last letter does not touch the edge.
    const int width = std::min(formatting.right, client.right) - formatting.left - 1;
    // A fixed-pitch face is some 0.6 of its height wide: a full line may not fit the width at
    // the height asked for. The line wins; the height drops until it fits.
    SIZE line = LineExtent(dc, face, heightTwips, lineCharacters);
    if (line.cx > width && line.cx > 0) {
        heightTwips = heightTwips * width / line.cx;
        for (line = LineExtent(dc, face, heightTwips, lineCharacters);
             line.cx > width && heightTwips > 1;
             line = LineExtent(dc, face, heightTwips, lineCharacters)) {
            --heightTwips;
        }
    }
    ::ReleaseDC(item, dc);

    // A scalable face's line is taller than its character height, so two lines may overflow the
    // client height a little. They are moved up by as much: what leaves the top is the blank
    // band the face keeps above its capitals, and the second line shows whole.
    const int overflow = 2 * line.cy - (formatting.bottom - formatting.top);
    if (overflow <= 0) return heightTwips;
    // Given as offsets from the current rectangle (wParam 1): an absolute one (wParam 0) is cut
    // to the client area. Some rich edit controls (Wine's) read wParam 1 as an absolute
    // rectangle that is not cut: for them the moved rectangle itself is given.
    RECT offsets{0, -overflow, 0, 0};
    ::SendMessageW(item, EM_SETRECT, 1, reinterpret_cast<LPARAM>(&offsets));
    RECT moved = formatting;
    moved.top -= overflow;
    RECT now{};
    ::SendMessageW(item, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&now));
    if (now.top != moved.top || now.bottom != moved.bottom) {
        ::SendMessageW(item, EM_SETRECT, 1, reinterpret_cast<LPARAM>(&moved));
    }
    return heightTwips;
}

void Win32WindowHost::SetBackgroundColour(int id, platform::Rgb colour) {
    SendItem(id, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ToColorRef(colour)));
}

bool Win32WindowHost::SetButtonBitmap(int id, int bitmapId) {
    if (!HasControl(id)) return false;
    // Drawn for the window's DPI from the artwork of the bitmap resources: sharp at any size,
    // and as much larger than the button as at 96 DPI, where the button shows its middle.
    HBITMAP bitmap = CreateKeyFace(bitmapId, m_dpi);
    if (bitmap == nullptr) return false;
    SendItem(id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    KeyFace& face = m_keyFaces[id];
    if (face.bitmap != nullptr) ::DeleteObject(face.bitmap);
    face = {bitmapId, bitmap};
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
    if (iconId != resources::kIdrMainFrame) return;
    m_iconId = iconId;
    HICON oldBig = m_bigIcon;
    HICON oldSmall = m_smallIcon;
    // Drawn at the sizes the system shows them at the window's DPI.
    m_bigIcon = CreateAppIcon(SystemMetricForDpi(SM_CXICON, m_dpi));
    m_smallIcon = CreateAppIcon(SystemMetricForDpi(SM_CXSMICON, m_dpi));
    if (m_window != nullptr) {
        ::SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
        ::SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    }
    if (oldBig != nullptr) ::DestroyIcon(oldBig);
    if (oldSmall != nullptr) ::DestroyIcon(oldSmall);
}

void Win32WindowHost::SetClientHeight(int clientHeight) {
    if (m_window == nullptr) return;
    // A client-area rectangle of that height in screen coordinates, grown by the frame alone:
    // its bottom is where the window's bottom edge must be.
    RECT rect{0, 0, 0, clientHeight};
    POINT origin{0, 0};
    ::ClientToScreen(m_window, &origin);
    ::OffsetRect(&rect, origin.x, origin.y);
    AdjustWindowRectForDpi(rect, WS_DLGFRAME, 0, m_dpi);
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
    return {SystemMetricForDpi(SM_CXICON, m_dpi), SystemMetricForDpi(SM_CYICON, m_dpi)};
}

void Win32WindowHost::EraseIconBackground() {
    if (m_paintDc != nullptr) {
        ::SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(m_paintDc), 0);
    }
}

void Win32WindowHost::DrawIcon(int x, int y) {
    if (m_paintDc == nullptr || m_bigIcon == nullptr) return;
    const platform::Size size = GetSystemIconSize();
    ::DrawIconEx(m_paintDc, x, y, m_bigIcon, size.width, size.height, 0, nullptr, DI_NORMAL);
}

void Win32WindowHost::ShowAboutBox() {
    RunAboutBox(m_instance, m_window);
}

void Win32WindowHost::ShowLiveChart(const platform::LiveChartFeed& feed) {
    // A closed chart is opened afresh: it plots from the moment it opens.
    if (m_liveChart && !m_liveChart->IsOpen()) m_liveChart.reset();
    if (!m_liveChart) {
        m_liveChart = std::make_unique<LiveChartWindow>(m_instance, nullptr, *this, feed);
    }
    if (m_liveChart->IsOpen()) ::SetForegroundWindow(m_liveChart->Window());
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
