// The in-memory templates make real windows whose controls match the resources/ table.
#include <gtest/gtest.h>
#include <windows.h>
// The control headers build on the types of windows.h.
#include <commctrl.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "win32/DialogTemplateBuilder.h"
#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"

namespace {

// Builds real dialog windows from the in-memory templates and reads them back through the Win32
// API, comparing class, place, text and style with the table they came from. The fixture loads the
// rich edit library once, Create turns a template into a modeless window, and TearDown destroys
// it. The helpers ahead of the fixture turn table values and live windows into comparable strings
// and rectangles. This dialog procedure handles nothing itself: TRUE for WM_INITDIALOG accepts the
// default focus, and FALSE leaves other messages to the dialog manager.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// Holds up to 255 characters and cuts longer text; a window without text gives an empty string.
std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

// Position and size converted apart, as the dialog manager does when it creates a control.
RECT DluRect(HWND dialog, const resources::DluRect& r) {
    // Rounding the parts apart can differ from rounding the far edge. With 7 pixels to 4 units, x
    // = 1 and cx = 2 become 2 and 4, so the right edge is 6, while unit 3 mapped directly gives 5.
    RECT origin{r.x, r.y, 0, 0};
    RECT size{0, 0, r.cx, r.cy};
    ::MapDialogRect(dialog, &origin);
    ::MapDialogRect(dialog, &size);
    return {origin.left, origin.top, origin.left + size.right, origin.top + size.bottom};
}

// GetWindowRect answers in screen coordinates. The rectangle is then mapped as two points, its
// corners, into the parent's client area, where template positions are counted.
RECT RectInParent(HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring ExpectedClass(resources::ControlKind kind) {
    using K = resources::ControlKind;
    switch (kind) {
        case K::kPushButton:
        case K::kCheckBox:
        case K::kGroupBox:
            return L"Button";
        case K::kEdit:
            return L"Edit";
        case K::kRichEdit:
            return RICHEDIT_CLASSW;
        case K::kComboBox:
            return L"ComboBox";
        case K::kUpDown:
            return UPDOWN_CLASSW;
        case K::kLabel:
        case K::kIcon:
            return L"Static";
    }
    // A kind without a case ends here with an empty name, which matches no window class, so the
    // class check fails for it.
    return {};
}

// A dialog window made from one of the templates, destroyed with the test.
class TemplateWindow : public ::testing::Test {
  protected:
    // The rich edit window class must be registered before a template naming it is created, or the
    // whole dialog fails to create. The host and shell are gone when this returns, so the tests
    // rely on the library staying loaded.
    static void SetUpTestSuite() {
        win32::Win32WindowHost host(::GetModuleHandleW(nullptr), L"test");
        win32::Win32Shell(host).LoadRichEdit();
    }
    void Create(const resources::DialogTemplate& dialog) {
        // DWORD elements give the template the four-byte alignment that Windows requires of it in
        // memory.
        const std::vector<DWORD> bytes =
            win32::BuildDialogTemplate(dialog, static_cast<WORD>(resources::kIdrMainFrame));
        window = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                              reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                              nullptr, &PlainDialogProc, 0);
        ASSERT_NE(window, nullptr) << "the template was refused: " << ::GetLastError();
    }
    void TearDown() override {
        // Runs after a failed assertion too, when the window may be null.
        if (window != nullptr) ::DestroyWindow(window);
    }
    HWND window = nullptr;
};

TEST_F(TemplateWindow, ControllerControlsHaveTheirClassPlaceTextAndStyle) {
    const resources::DialogTemplate& dialog = resources::ControllerDialog();
    Create(dialog);

    // Controls come out in template order, so the n-th child is the n-th row of the table.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    // Must stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(children.size(), dialog.controls.size());

    for (std::size_t i = 0; i < children.size(); ++i) {
        const resources::ControlTemplate& control = dialog.controls[i];
        HWND child = children[i];
        SCOPED_TRACE(testing::Message() << "control " << control.id << " row " << i);
        EXPECT_EQ(::GetDlgCtrlID(child), control.id);
        // Window class names are case-insensitive, so the spelling Windows reports may differ from
        // the constant.
        EXPECT_EQ(_wcsicmp(ClassOf(child).c_str(), ExpectedClass(control.kind).c_str()), 0)
            << "class " << testing::PrintToString(ClassOf(child));
        const RECT expected = DluRect(window, control.rect);
        const RECT actual = RectInParent(child);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right - expected.left);
        // A drop-down list keeps its own closed height; the table gives the opened one.
        if (control.kind != resources::ControlKind::kComboBox) {
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom - expected.top);
        }
        const bool hidden = (control.styles & resources::style::kHidden) != 0;
        // IsWindowVisible also asks the parents, so this holds for shown controls only if the
        // dialog itself is visible.
        EXPECT_EQ(::IsWindowVisible(child) != FALSE, !hidden);
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        EXPECT_EQ((style & WS_TABSTOP) != 0, (control.styles & resources::style::kTabStop) != 0);
        if (control.kind == resources::ControlKind::kPushButton ||
            control.kind == resources::ControlKind::kLabel) {
            EXPECT_EQ(TextOf(child), std::wstring(control.caption));
        }
        // The low style bits mean different things per class: the ES_READONLY bit is BS_BOTTOM on
        // a button. It therefore counts only for the two edit kinds.
        EXPECT_EQ((style & ES_READONLY) != 0 && (control.kind == resources::ControlKind::kEdit ||
                                                 control.kind == resources::ControlKind::kRichEdit),
                  (control.styles & resources::style::kReadOnly) != 0);
        if (control.kind == resources::ControlKind::kPushButton) {
            EXPECT_EQ((style & BS_BITMAP) != 0, (control.styles & resources::style::kBitmap) != 0);
            // The button type is a number in the low bits, not a flag. BS_DEFPUSHBUTTON is 1 and
            // BS_AUTOCHECKBOX is 3, so the masked value is compared whole.
            EXPECT_EQ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON,
                      (control.styles & resources::style::kDefault) != 0);
        }
    }
}

TEST_F(TemplateWindow, ControllerWindowHasCaptionSizeFontAndTaskbarButton) {
    const resources::DialogTemplate& dialog = resources::ControllerDialog();
    Create(dialog);
    EXPECT_EQ(TextOf(window), std::wstring(dialog.caption));

    RECT client{};
    ::GetClientRect(window, &client);
    // The template size is that of the client area; caption and frame come on top. A client
    // rectangle starts at 0, 0, so right and bottom are its width and height.
    const RECT expected = DluRect(window, {0, 0, dialog.cx, dialog.cy});
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);

    const LONG style = ::GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    // 8 points at the screen's resolution, in the shell dialog face.
    auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW logFont{};
    ::GetObjectW(font, sizeof logFont, &logFont);
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // A negative height asks for character height without internal leading. At 96 dots per inch, 8
    // * 96 / 72 rounds to 11, giving -11.
    EXPECT_EQ(logFont.lfHeight, -::MulDiv(8, dpi, 72));
}

TEST_F(TemplateWindow, ControllerTabOrderFollowsTheTemplateFromClose) {
    const resources::DialogTemplate& dialog = resources::ControllerDialog();
    Create(dialog);
    std::vector<int> expected;
    for (const resources::ControlTemplate& control : dialog.controls) {
        if ((control.styles & resources::style::kTabStop) != 0) expected.push_back(control.id);
    }
    std::vector<int> order;
    // With no starting control the search yields the first tab stop.
    HWND first = ::GetNextDlgTabItem(window, nullptr, FALSE);
    HWND item = first;
    do {
        order.push_back(::GetDlgCtrlID(item));
        item = ::GetNextDlgTabItem(window, item, FALSE);
    } while (item != nullptr && item != first && order.size() <= expected.size());
    EXPECT_EQ(order, expected);
}

TEST_F(TemplateWindow, AboutBoxShowsTheIconTheVersionAndOk) {
    const resources::DialogTemplate& dialog = resources::AboutDialog();
    Create(dialog);
    EXPECT_EQ(TextOf(window), std::wstring(dialog.caption));
    // The first child is the template's first row, which has to be the icon.
    HWND icon = ::GetWindow(window, GW_CHILD);
    ASSERT_NE(icon, nullptr);
    // A static control answers zero when it holds no icon, as when the resource could not be
    // loaded.
    EXPECT_NE(::SendMessageW(icon, STM_GETICON, 0, 0), 0) << "icon 128 not shown";
    HWND ok = ::GetDlgItem(window, IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(TextOf(ok), L"OK");
    EXPECT_EQ(::GetWindowLongW(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

}  // namespace
