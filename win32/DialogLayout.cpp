/*
 * Measures a font to get dialog base units, turns template rectangles into pixels with them, and
 * moves the existing child windows of a dialog to match. Placing and widening both pair child
 * windows with template entries by index, through one shared lookup. Widening measures with the
 * font a control already has and starts from its present rectangle, so it belongs after placing,
 * which sets both. Neither step repaints; that is left to the caller.
 */
#include "win32/DialogLayout.h"

#include <vector>

#include "win32/Dpi.h"

namespace win32 {

// If there is no screen DC or a measurement fails, both units stay 0, and every rectangle
// converted with them collapses to nothing.
BaseUnits BaseUnitsOf(HFONT font) {
    BaseUnits units;
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) return units;
    HGDIOBJ previous = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    SIZE extent{};
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (::GetTextMetricsW(screen, &metrics) &&
        ::GetTextExtentPoint32W(screen, kLetters, 52, &extent)) {
        // The average of the 52 letters, rounded to the nearest pixel.
        units.cx = (extent.cx / 26 + 1) / 2;
        units.cy = metrics.tmHeight;
    }
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return units;
}

// Sizes are converted apart from positions, so controls of equal size stay equal wherever they
// stand. With units 6 by 13, x 7 and width 50 become 11 and 75, giving a right edge of 86.
RECT DluToPixels(const resources::DluRect& rect, BaseUnits units) {
    const int x = ::MulDiv(rect.x, units.cx, 4);
    const int y = ::MulDiv(rect.y, units.cy, 8);
    return {x, y, x + ::MulDiv(rect.cx, units.cx, 4), y + ::MulDiv(rect.cy, units.cy, 8)};
}

HFONT CreateTemplateFont(HFONT model, int points, UINT dpi) {
    LOGFONTW font{};
    if (model == nullptr || ::GetObjectW(model, sizeof font, &font) != sizeof font) {
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    }
    // Negative asks for the character height without internal leading, which is what a point size
    // means: 8 points is -11 at 96 DPI and -16 at 144. The zero width below lets the font mapper
    // choose one that suits the new height.
    font.lfHeight = -::MulDiv(points, static_cast<int>(dpi), 72);
    font.lfWidth = 0;
    return ::CreateFontIndirectW(&font);
}

// Returns one entry per template control on both paths, so callers may index the result and the
// template with the same number. The entries can be null on the second path.
std::vector<HWND> ControlsInTemplateOrder(HWND dialog,
                                          const resources::DialogTemplate& dialogTemplate) {
    // Controls without an id share one, so they are found by their order, which is the
    // template's; the ids of the others confirm it.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    const auto& controls = dialogTemplate.controls;
    // One child too many or too few, or one id out of place, rejects the whole order, since a
    // shifted list would give controls their neighbours' rectangles.
    bool inOrder = children.size() == controls.size();
    for (std::size_t i = 0; inOrder && i < controls.size(); ++i) {
        const int id = controls[i].id;
        inOrder = id == resources::kIdStatic || ::GetDlgCtrlID(children[i]) == id;
    }
    if (inOrder) return children;
    std::vector<HWND> byId;
    for (const resources::ControlTemplate& control : controls) {
        // A control with the shared id cannot be told from its fellows here, so it gets null and
        // the callers leave it as it is.
        byId.push_back(control.id != resources::kIdStatic ? ::GetDlgItem(dialog, control.id)
                                                          : nullptr);
    }
    return byId;
}

void PlaceControls(HWND dialog, const resources::DialogTemplate& dialogTemplate, BaseUnits units,
                   HFONT font) {
    const std::vector<HWND> controls = ControlsInTemplateOrder(dialog, dialogTemplate);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] == nullptr) continue;
        const RECT place = DluToPixels(dialogTemplate.controls[i].rect, units);
        ::SendMessageW(controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        ::MoveWindow(controls[i], place.left, place.top, place.right - place.left,
                     place.bottom - place.top, FALSE);
    }
}

// Works on the template's captions, not on what the controls show now. It never narrows a control,
// so widths from an earlier DPI last until PlaceControls sets them afresh.
void WidenToText(HWND dialog, const resources::DialogTemplate& dialogTemplate, UINT dpi) {
    namespace style = resources::style;
    const std::vector<HWND> controls = ControlsInTemplateOrder(dialog, dialogTemplate);
    // A button's text stays inside its raised edge.
    const int edge = SystemMetricForDpi(SM_CXEDGE, dpi);
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) return;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const resources::ControlTemplate& control = dialogTemplate.controls[i];
        const bool label = control.kind == resources::ControlKind::kLabel;
        // Bitmap buttons have no text to fit, and multi-line ones can wrap theirs.
        const bool button = control.kind == resources::ControlKind::kPushButton &&
                            (control.styles & (style::kBitmap | style::kMultiLine)) == 0;
        if (controls[i] == nullptr || !(label || button)) continue;
        HGDIOBJ previous = ::SelectObject(
            screen, reinterpret_cast<HFONT>(::SendMessageW(controls[i], WM_GETFONT, 0, 0)));
        RECT text{};
        // Without this an '&' is measured as a mnemonic mark, which takes no width, although a
        // no-prefix label draws it.
        const UINT prefix = (control.styles & style::kNoPrefix) != 0 ? DT_NOPREFIX : 0;
        ::DrawTextW(screen, control.caption.data(), static_cast<int>(control.caption.size()), &text,
                    DT_CALCRECT | DT_SINGLELINE | prefix);
        ::SelectObject(screen, previous);
        RECT place{};
        ::GetWindowRect(controls[i], &place);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        // The raised edge is lost on both sides: a 75 px button with a 2 px edge has room for 71
        // px of text.
        const int room = place.right - place.left - (button ? 2 * edge : 0);
        const int missing = (text.right - text.left) - room;
        if (missing <= 0) continue;
        // Away from the side the text keeps to; a button's text is centred.
        if (button) {
            // An odd pixel goes to the left so that the two halves add up to what is missing: 5 px
            // become 3 on the left and 2 on the right.
            place.left -= (missing + 1) / 2;
            place.right += missing / 2;
        } else if ((control.styles & style::kRightAlign) != 0) {
            place.left -= missing;
        } else {
            place.right += missing;
        }
        ::MoveWindow(controls[i], place.left, place.top, place.right - place.left,
                     place.bottom - place.top, FALSE);
    }
    ::ReleaseDC(nullptr, screen);
}

// This is the client area alone; the caption and frame have to be added to get a window size.
SIZE TemplateClientSize(const resources::DialogTemplate& dialogTemplate, BaseUnits units) {
    return {::MulDiv(dialogTemplate.cx, units.cx, 4), ::MulDiv(dialogTemplate.cy, units.cy, 8)};
}

}  // namespace win32
