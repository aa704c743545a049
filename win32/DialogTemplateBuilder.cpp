/*
 * Translates the toolkit-neutral control table into Win32 classes and styles and serialises the
 * result as an extended dialog template. StyleOf settles class and style for one control;
 * BuildDialogTemplate writes the header and then one item per control through TemplateWriter. The
 * format has no field names or offsets, so the order and width of each write is the format itself:
 * one word too many or too few shifts everything after it.
 */
#include "win32/DialogTemplateBuilder.h"

#include <commctrl.h>
#include <richedit.h>

#include <cstring>
#include <string_view>

namespace win32 {

namespace {

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kComboBoxAtom = 0x0085;

bool Has(const resources::ControlTemplate& control, std::uint32_t flag) {
    return (control.styles & flag) != 0;
}

// Builds the template as 16-bit words; items start on 32-bit boundaries.
class TemplateWriter {
  public:
    void Word(WORD value) { m_words.push_back(value); }
    // Low word first, so that the two words read back as the same DWORD on little-endian Windows.
    void Dword(DWORD value) {
        Word(static_cast<WORD>(value & 0xFFFF));
        Word(static_cast<WORD>(value >> 16));
    }
    void Short(int value) { Word(static_cast<WORD>(static_cast<short>(value))); }
    // An empty text still writes its terminator, and that single zero word is how the format says
    // there is no text.
    void Text(std::wstring_view text) {
        for (wchar_t c : text) Word(static_cast<WORD>(c));
        Word(0);
    }
    // The leading 0xFFFF tells the reader that a number follows where a string could stand.
    void Ordinal(WORD value) {
        Word(0xFFFF);
        Word(value);
    }
    // Counts from the start of the template, where an even number of words is a 32-bit boundary.
    // The result is a vector of DWORD, so the start is aligned in memory too.
    void AlignDword() {
        if (m_words.size() % 2 != 0) Word(0);
    }
    std::vector<DWORD> Finish() {
        // Evens out the count first; halving an odd one would leave the output a word short of
        // what is copied into it.
        AlignDword();
        std::vector<DWORD> out(m_words.size() / 2);
        std::memcpy(out.data(), m_words.data(), m_words.size() * sizeof(WORD));
        return out;
    }

  private:
    std::vector<WORD> m_words;
};

}  // namespace

// Flags that mean nothing to a kind are ignored. A class is given either by atom, with a null
// name, or by name with atom 0, and the builder tells the two apart by the atom.
ControlStyle StyleOf(const resources::ControlTemplate& control) {
    using K = resources::ControlKind;
    namespace s = resources::style;
    DWORD style = WS_CHILD;
    DWORD exStyle = 0;
    if (!Has(control, s::kHidden)) style |= WS_VISIBLE;
    if (Has(control, s::kTabStop)) style |= WS_TABSTOP;
    if (Has(control, s::kVScroll)) style |= WS_VSCROLL;

    switch (control.kind) {
        case K::kPushButton:
            // Button types are values of one small field, not independent bits, so exactly one of
            // them may be combined into the style.
            style |= Has(control, s::kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            if (Has(control, s::kBitmap)) style |= BS_BITMAP;
            if (Has(control, s::kMultiLine)) style |= BS_MULTILINE;
            if (Has(control, s::kVCenter)) style |= BS_VCENTER;
            return {nullptr, kButtonAtom, style, exStyle};
        case K::kCheckBox:
            style |= Has(control, s::kAutoCheck) ? BS_AUTOCHECKBOX : BS_CHECKBOX;
            if (Has(control, s::kPushLike)) style |= BS_PUSHLIKE;
            return {nullptr, kButtonAtom, style, exStyle};
        case K::kGroupBox:
            return {nullptr, kButtonAtom, style | BS_GROUPBOX, exStyle};
        case K::kEdit:
        case K::kRichEdit: {
            style |= Has(control, s::kRightAlign) ? ES_RIGHT : ES_LEFT;
            if (Has(control, s::kAutoHScroll)) style |= ES_AUTOHSCROLL;
            if (Has(control, s::kReadOnly)) style |= ES_READONLY;
            if (Has(control, s::kMultiLine)) style |= ES_MULTILINE;
            // Vertical auto-scroll goes with a multi-line box that has a scroll bar; the flag for
            // the bar alone does not bring it.
            if (Has(control, s::kMultiLine) && Has(control, s::kVScroll)) style |= ES_AUTOVSCROLL;
            if (Has(control, s::kWantReturn)) style |= ES_WANTRETURN;
            // A bordered box gets the sunken edge dialogs give their edit boxes.
            if (Has(control, s::kBorder)) exStyle |= WS_EX_CLIENTEDGE;
            // Rich edit is a named class, registered when its library is loaded. That has to
            // happen before the dialog is created, or the creation fails.
            if (control.kind == K::kRichEdit) return {RICHEDIT_CLASSW, 0, style, exStyle};
            return {nullptr, kEditAtom, style, exStyle};
        }
        case K::kComboBox:
            style |= Has(control, s::kDropDownList) ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
            return {nullptr, kComboBoxAtom, style, exStyle};
        case K::kUpDown:
            if (Has(control, s::kHorizontal)) style |= UDS_HORZ;
            if (Has(control, s::kArrowKeys)) style |= UDS_ARROWKEYS;
            // This class comes from the common controls, which must likewise be registered
            // beforehand.
            return {UPDOWN_CLASSW, 0, style, exStyle};
        case K::kLabel:
            style |= Has(control, s::kRightAlign) ? SS_RIGHT : SS_LEFT;
            if (Has(control, s::kNoPrefix)) style |= SS_NOPREFIX;
            return {nullptr, kStaticAtom, style, exStyle};
        case K::kIcon:
            return {nullptr, kStaticAtom, style | SS_ICON, exStyle};
    }
    // Reached by a kind outside the cases above, which then becomes a plain static control.
    return {nullptr, kStaticAtom, style, exStyle};
}

// DS_SHELLFONT includes DS_SETFONT, which promises font fields in the template header. Dropping it
// here means dropping the size, weight, italic, charset and face written by BuildDialogTemplate.
DWORD DialogStyle() {
    return WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT |
           DS_CENTER;
}

DWORD DialogExStyle(const resources::DialogTemplate& dialog) {
    return dialog.appWindow ? WS_EX_APPWINDOW : 0;
}

std::vector<DWORD> BuildDialogTemplate(const resources::DialogTemplate& dialog, WORD iconId) {
    TemplateWriter out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature of the extended form
    out.Dword(0);      // helpID
    out.Dword(DialogExStyle(dialog));
    out.Dword(DialogStyle());
    out.Word(static_cast<WORD>(dialog.controls.size()));
    // Position 0, 0 is not where the dialog appears, because DS_CENTER places it.
    out.Short(0);
    out.Short(0);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(dialog.caption);
    out.Word(static_cast<WORD>(dialog.fontPoints));
    out.Word(FW_NORMAL);
    out.Word(0x0100);  // not italic (low byte); DEFAULT_CHARSET (high byte)
    out.Text(dialog.fontFace);

    for (const resources::ControlTemplate& control : dialog.controls) {
        const ControlStyle style = StyleOf(control);
        // Items vary in length. The fixed fields take 12 words, a class ordinal 2, the caption
        // "Yes" 4 and the closing count 1, which makes 19, so the next item needs one word of
        // padding.
        out.AlignDword();
        out.Dword(0);  // helpID
        out.Dword(style.exStyle);
        out.Dword(style.style);
        out.Short(control.rect.x);
        out.Short(control.rect.y);
        out.Short(control.rect.cx);
        out.Short(control.rect.cy);
        // The extended form has a 32-bit id, so an id of -1 is written as 0xFFFFFFFF.
        out.Dword(static_cast<DWORD>(control.id));
        if (style.classAtom != 0) {
            out.Ordinal(style.classAtom);
        } else {
            out.Text(style.className);
        }
        // An icon control's title names the resource to load, so any caption in the table is
        // ignored for it.
        if (control.kind == resources::ControlKind::kIcon) {
            out.Ordinal(iconId);
        } else {
            out.Text(control.caption);
        }
        out.Word(0);  // no creation data
    }
    return out.Finish();
}

}  // namespace win32
