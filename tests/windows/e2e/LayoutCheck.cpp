/*
 * Measures whether the texts of the controller window, and on request of the live chart's buttons,
 * fit their controls, and writes the result with screen positions to a report. OnWindowReady
 * brings the window into the state to be measured and starts the timer. The first tick writes the
 * report, and later ticks wait for the release file or the deadline before cancelling the dialog.
 * Report and ChartReport share one method: Extent gives the size a text needs, the caller works
 * out the room, and Check counts the pair and writes a line when it does not fit.
 */
#include "LayoutCheck.h"

#include <richedit.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "DriverFiles.h"
#include "platform/win32/Win32FileSystem.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "win32/Dpi.h"
#include "window/ControlIds.h"

namespace win32 {

using e2e::FileExists;
using e2e::Utf8;

namespace {

using resources::ControlKind;

// The extent of `text` drawn in `font` with DrawText's `format`, wrapped at `width` when the
// format breaks words.
SIZE Extent(HFONT font, std::wstring_view text, UINT format, int width) {
    // DT_CALCRECT draws nothing and only resizes the rectangle, so the screen's device context
    // will do. A single line sets its own width and ignores `width`. Wrapped text keeps the width
    // and grows in height, but one word wider than the rectangle widens it, so such a word shows
    // up as too wide.
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, font);
    RECT rect{0, 0, width, 0};
    ::DrawTextW(screen, text.data(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The font stays the property of the control or, for the stock font, of the system, so callers
// must not delete it.
HFONT FontOf(HWND control) {
    auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    return font != nullptr ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

TEXTMETRICW MetricsOf(HFONT font) {
    HDC screen = ::GetDC(nullptr);
    // The old font is selected back before the context is released, which leaves `font` free for
    // its owner to delete.
    HGDIOBJ previous = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return metrics;
}

// MapWindowPoints takes the rectangle as two points, and the null target window means screen
// coordinates.
RECT ScreenClientRect(HWND control) {
    RECT rect{};
    ::GetClientRect(control, &rect);
    ::MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Writes width and height in place of right and bottom: 10, 20, 110, 70 comes out as 10 20 100 50.
void PutRect(std::wostringstream& out, const RECT& rect) {
    out << rect.left << L' ' << rect.top << L' ' << rect.right - rect.left << L' '
        << rect.bottom - rect.top;
}

// Writes a "cut" line when `need` exceeds `room`; counts the check.
void Check(std::wostringstream& out, int& checked, int id, std::wstring_view text, SIZE need,
           SIZE room) {
    ++checked;
    // An exact fit passes: a text 80 wide fits a room of 80, while 81 is cut. The height is judged
    // the same way, which catches wrapped text with a line too many.
    if (need.cx <= room.cx && need.cy <= room.cy) return;
    out << L"cut " << id << L" \"" << text << L"\" need " << need.cx << L'x' << need.cy << L" room "
        << room.cx << L'x' << room.cy << L'\n';
}

}  // namespace

// The switches may come in any order, and the first one found creates the options. Other arguments
// are passed over.
std::optional<LayoutCheckOptions> ParseLayoutCheckArguments(int argc, const wchar_t* const* argv) {
    std::optional<LayoutCheckOptions> options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view argument(argv[i]);
        // Tested before the check for a following value, because this switch takes none and may
        // stand last.
        if (argument == L"--chart") {
            if (!options) options.emplace();
            options->chart = true;
        } else if (i + 1 == argc) {
            break;
        } else if (argument == L"--selftest-layout") {
            if (!options) options.emplace();
            // ++i steps over the value, so a path that looks like a switch is not read as one.
            options->reportFile = argv[++i];
        } else if (argument == L"--dpi-change") {
            if (!options) options.emplace();
            // Text that is not a number reads as 0, which OnWindowReady takes as no DPI change.
            options->dpiChange = static_cast<UINT>(std::wcstoul(argv[++i], nullptr, 10));
        }
    }
    // The report path is what asks for the check: `--chart` alone gives nullopt.
    if (options && options->reportFile.empty()) return std::nullopt;
    return options;
}

LayoutCheckDriver::LayoutCheckDriver(Win32WindowHost& host, LayoutCheckOptions options)
    : m_host(host), m_options(std::move(options)) {}

void LayoutCheckDriver::OnWindowReady() {
    m_started = ::GetTickCount();
    HWND window = m_host.Window();
    // No connection attempts: their status texts would replace the display's lines.
    ::KillTimer(window, 100);
    // WM_DPICHANGED carries the new DPI in both words and a suggested window rectangle, here the
    // present one. It is sent, not posted, so the window has handled it before the texts are set
    // and measured.
    if (m_options.dpiChange != 0) {
        RECT place{};
        ::GetWindowRect(window, &place);
        const WPARAM dpi = MAKEWPARAM(m_options.dpiChange, m_options.dpiChange);
        ::SendMessageW(window, WM_DPICHANGED, dpi, reinterpret_cast<LPARAM>(&place));
    }
    m_host.SetText(ids::kDisplay, std::wstring(kLine1) + L"\r\n" + kLine2);
    // A chart that does not open sets the code 2 but does not stop the run; the report is still
    // written, and OnTimer keeps the 2.
    if (m_options.chart && !OpenChart()) m_exitCode = 2;
    ::SetTimer(window, kTimerId, kStepMs, nullptr);
}

// Opens the chart through its system menu entry and sizes it by its own DPI: 900 x 700 at 96
// becomes 1350 x 1050 at 144. The controller window then goes to the chart's right edge, so that
// it does not cover the plots.
bool LayoutCheckDriver::OpenChart() {
    HMENU menu = ::GetSystemMenu(m_host.Window(), FALSE);
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        // Separators and other entries fail the exact comparison and are skipped.
        if (std::wstring_view(text) != L"Live chart...") continue;
        ::SendMessageW(m_host.Window(), WM_SYSCOMMAND, ::GetMenuItemID(menu, i), 0);
        LiveChartWindow* chart = m_host.LiveChart();
        if (chart == nullptr || !chart->IsOpen()) return false;
        // Whole on the test's desktop at every DPI: 900 x 700 at 96 DPI, grown with the DPI.
        const UINT dpi = WindowDpi(chart->Window());
        ::SetWindowPos(chart->Window(), HWND_TOP, 0, 0, ::MulDiv(900, static_cast<int>(dpi), 96),
                       ::MulDiv(700, static_cast<int>(dpi), 96), SWP_SHOWWINDOW);
        // The controller window beside it, clear of the plots the screenshot is checked at.
        RECT placed{};
        ::GetWindowRect(chart->Window(), &placed);
        ::SetWindowPos(m_host.Window(), nullptr, placed.right, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::UpdateWindow(chart->Window());
        return true;
    }
    return false;
}

std::wstring LayoutCheckDriver::ChartReport() const {
    LiveChartWindow* chart = m_host.LiveChart();
    // Written in the form of a failed check, so a reader looking for "cut" lines finds a missing
    // chart too.
    if (chart == nullptr || !chart->IsOpen()) return L"cut 0 \"no live chart\"\n";
    HWND window = chart->Window();
    ::UpdateWindow(window);
    std::wostringstream out;
    int checked = 0;
    const UINT dpi = WindowDpi(window);
    // The chart window's children are walked as its buttons; each caption is measured in the font
    // that button uses.
    for (HWND button = ::GetWindow(window, GW_CHILD); button != nullptr;
         button = ::GetWindow(button, GW_HWNDNEXT)) {
        wchar_t caption[64] = {};
        ::GetWindowTextW(button, caption, 64);
        RECT client{};
        ::GetClientRect(button, &client);
        // The low bits of the style hold a type number, not separate flags, so they are masked out
        // and compared as a whole.
        const bool box = (::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
        // A check box's text follows its box and a gap; a button's stays inside its edge.
        const int lead =
            box ? SystemMetricForDpi(SM_CXMENUCHECK, dpi) + SystemMetricForDpi(SM_CXEDGE, dpi)
                : 2 * SystemMetricForDpi(SM_CXEDGE, dpi);
        Check(out, checked, ::GetDlgCtrlID(button), caption,
              Extent(FontOf(button), caption, DT_SINGLELINE, 0),
              {client.right - lead, client.bottom});
    }
    const chart::Scene scene = chart->CurrentScene();
    RECT client{};
    ::GetClientRect(window, &client);
    // The scene lies against the bottom of the client area. With a client height of 700 and a
    // scene of 660, its top is at 40, and plot positions are added to that point.
    POINT origin{0, client.bottom - static_cast<LONG>(scene.height)};
    ::ClientToScreen(window, &origin);
    POINT corner{0, 0};
    ::ClientToScreen(window, &corner);
    // The font size and the client corner let the screenshot check turn screen positions back into
    // positions inside the window.
    out << L"chartdpi " << dpi << L"\nchartfont " << scene.fontPx << L"\nchartclient " << corner.x
        << L' ' << corner.y << L'\n';
    for (const chart::Rect& plot : scene.plots) {
        out << L"chartplot " << origin.x + std::lround(plot.x) << L' '
            << origin.y + std::lround(plot.y) << L' ' << std::lround(plot.width) << L' '
            << std::lround(plot.height) << L'\n';
    }
    return out.str();
}

bool LayoutCheckDriver::OnTimer(UINT_PTR id) {
    if (id != kTimerId) return false;
    HWND window = m_host.Window();
    // The first tick reports and returns, so the release file is not looked for before the next
    // one.
    if (!m_reported) {
        // Painted by now: the report tells the screenshot check where to look.
        m_reported = true;
        Win32FileSystem files;
        std::unique_ptr<platform::IOutputFile> file = files.Create(m_options.reportFile + L".done");
        // Both reports go out as one block of bytes, with the chart's part last.
        const std::string bytes =
            Utf8(Report() + (m_options.chart ? ChartReport() : std::wstring()));
        const bool written =
            file && file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        // Close is called for every file that was created, even after a failed write, and the
        // report counts as saved when both succeeded.
        const bool saved = file && file->Close() && written;
        if (m_exitCode != 2) m_exitCode = saved ? 0 : 2;
        return true;
    }
    // The deadline ends the run when nobody writes the release file; the exit code from the first
    // tick stands either way.
    if (FileExists(m_options.reportFile + L".release") ||
        ::GetTickCount() - m_started > kDeadlineMs) {
        ::KillTimer(window, kTimerId);
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return true;
}

std::wstring LayoutCheckDriver::Report() const {
    HWND window = m_host.Window();
    std::wostringstream out;
    int checked = 0;
    out << L"dpi " << m_host.Dpi() << L'\n';

    // Labels and frames share one id: the children, in template order, find them.
    std::vector<HWND> children;
    // The children come in stacking order, which for a new dialog is the order of the template.
    // Raising or lowering a control would pair it with the wrong entry below.
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    const auto& controls = resources::ControllerDialog().controls;
    // With a different number of children the pairs cannot be trusted, so the line is written and
    // the loop below does not run at all.
    if (children.size() != controls.size()) out << L"cut 0 \"children out of template order\"\n";
    for (std::size_t i = 0; i < controls.size() && children.size() == controls.size(); ++i) {
        const resources::ControlTemplate& control = controls[i];
        // Leaves out controls with no caption to draw as text; the bitmap buttons on the next line
        // show a picture in its place.
        if (control.caption.empty() || control.kind == ControlKind::kIcon) continue;
        if ((control.styles & resources::style::kBitmap) != 0) continue;
        HWND item = children[i];
        RECT client{};
        ::GetClientRect(item, &client);
        const HFONT font = FontOf(item);
        // The template's caption is measured, not the text the control holds at the moment.
        const std::wstring_view text = control.caption;
        const bool multiLine = (control.styles & resources::style::kMultiLine) != 0;
        switch (control.kind) {
            case ControlKind::kLabel: {
                // Without DT_NOPREFIX an ampersand marks the next letter and takes no width; with
                // it the ampersand is drawn and counted.
                const UINT format =
                    DT_WORDBREAK |
                    ((control.styles & resources::style::kNoPrefix) ? DT_NOPREFIX : 0u);
                // The text wraps at the label's width, so what usually fails is the height, by one
                // line too many.
                Check(out, checked, control.id, text, Extent(font, text, format, client.right),
                      {client.right, client.bottom});
                break;
            }
            case ControlKind::kGroupBox: {
                // The caption sits in the top edge, one average character in from either side.
                const int inset = 2 * MetricsOf(font).tmAveCharWidth;
                Check(out, checked, control.id, text, Extent(font, text, DT_SINGLELINE, 0),
                      {client.right - inset, client.bottom});
                break;
            }
            default: {
                // Buttons: the text stays inside the raised edge; it is centred in the client
                // area and clipped only by it.
                const int edge = SystemMetricForDpi(SM_CXEDGE, m_host.Dpi());
                const SIZE room{client.right - 2 * edge, client.bottom};
                // The width passed to Extent matters for wrapped captions; a single line is
                // compared with the room afterwards.
                const UINT format = multiLine ? DT_WORDBREAK : DT_SINGLELINE;
                Check(out, checked, control.id, text, Extent(font, text, format, room.cx), room);
                break;
            }
        }
    }

    // The link choice's items beside its drop-down button.
    HWND combo = ::GetDlgItem(window, ids::kPort);
    RECT comboRect{};
    ::GetClientRect(combo, &comboRect);
    const int arrow = SystemMetricForDpi(SM_CXVSCROLL, m_host.Dpi());
    for (std::wstring_view item : resources::kLinkChoices) {
        // The room is the client width less the scroll bar width, which the drop-down arrow takes,
        // and six more pixels.
        Check(out, checked, ids::kPort, item, Extent(FontOf(combo), item, DT_SINGLELINE, 0),
              {comboRect.right - arrow - 6, comboRect.bottom});
    }

    // The display's two lines in its character format fit its formatting rectangle's width (each
    // line's height is half the client height by design; the screenshot shows them whole).
    HWND display = ::GetDlgItem(window, ids::kDisplay);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    ::SendMessageW(display, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    RECT formatting{};
    ::SendMessageW(display, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
    HDC dc = ::GetDC(display);
    const int ppi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(display, dc);
    // yHeight is in twips, 1440 to the inch: 280 at 96 DPI is 18.67, rounded to 19 pixels. The
    // minus sign asks for that character height without the internal leading.
    HFONT displayFont =
        ::CreateFontW(-::MulDiv(format.yHeight, ppi, 1440), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, 0, 0, 0, 0, format.szFaceName);
    for (std::wstring_view line : {std::wstring_view(kLine1), std::wstring_view(kLine2)}) {
        Check(out, checked, ids::kDisplay, line,
              Extent(displayFont, line, DT_SINGLELINE | DT_NOPREFIX, 0),
              {formatting.right - formatting.left, formatting.bottom - formatting.top});
    }
    // Read before the font is deleted, because the "face" line needs the metrics afterwards.
    const TEXTMETRICW displayMetrics = MetricsOf(displayFont);
    ::DeleteObject(displayFont);
    // The height less the internal leading matches the height asked of CreateFontW.
    // TMPF_FIXED_PITCH is set for fonts of variable pitch, so a clear bit means fixed and prints
    // 1.
    out << L"face " << format.szFaceName << L" twips " << format.yHeight << L" pixels "
        << displayMetrics.tmHeight - displayMetrics.tmInternalLeading << L" fixed "
        << ((displayMetrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0) << L'\n';

    {
        // The font of this button stands for the dialog's. GetTextFaceW names the face the system
        // really chose, which can differ from the one asked for.
        HWND close = ::GetDlgItem(window, IDCANCEL);
        HDC screen = ::GetDC(nullptr);
        HGDIOBJ previous = ::SelectObject(screen, FontOf(close));
        wchar_t face[LF_FACESIZE] = {};
        ::GetTextFaceW(screen, LF_FACESIZE, face);
        ::SelectObject(screen, previous);
        ::ReleaseDC(nullptr, screen);
        out << L"dialogfont " << face << L" height " << MetricsOf(FontOf(close)).tmHeight << L'\n';
    }
    const HFONT logFont = m_host.LogBoxFont();
    const TEXTMETRICW logMetrics = MetricsOf(logFont);
    // lfFaceName is the name the font was created with, while height and pitch come from the face
    // in use, so a substituted face can show here.
    LOGFONTW logFace{};
    ::GetObjectW(logFont, sizeof logFace, &logFace);
    out << L"logfont " << logFace.lfFaceName << L" height " << logMetrics.tmHeight << L" fixed "
        << ((logMetrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0) << L'\n';

    out << L"display ";
    PutRect(out, ScreenClientRect(display));
    out << L'\n';
    // Screen rectangles of the four keys, each with its control id, so the order of the lines does
    // not matter.
    for (int key : {ids::kKeyLeft, ids::kKeyRight, ids::kKeyMinus, ids::kKeyPlus}) {
        out << L"key " << key << L' ';
        PutRect(out, ScreenClientRect(::GetDlgItem(window, key)));
        out << L'\n';
    }
    // The count tells a report with nothing cut from one in which nothing was measured. It covers
    // the checks made above; the chart's buttons have a count of their own that is not written.
    out << L"checked " << checked << L'\n';
    return out.str();
}

}  // namespace win32
