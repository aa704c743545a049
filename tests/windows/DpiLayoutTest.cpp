// The Win32 front end at other display scalings: the display's face, the dialog's layout from
// its template at a DPI, and the window laid out again when its DPI changes.
#include <gtest/gtest.h>
#include <windows.h>
// richedit.h builds on the types of windows.h.
#include <richedit.h>

#include <string>
#include <vector>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "win32/DialogLayout.h"
#include "win32/DialogTemplateBuilder.h"
#include "win32/FixedPitchFace.h"
#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"
#include "window/ControlIds.h"

namespace {

using win32::FontFace;

TEST(FixedPitchFace, TheWantedScalableFaceElseCourierNewElseTheFirstTrueTypeOne) {
    const FontFace courierBitmap{L"Courier", true, false, false};
    const FontFace courierOutline{L"Courier", true, true, false};
    const FontFace courierNew{L"Courier New", true, true, true};
    const FontFace dejaVuMono{L"DejaVu Sans Mono", true, true, true};
    const FontFace consolas{L"Consolas", true, true, true};
    const FontFace tahoma{L"Tahoma", false, true, true};
    const FontFace fixedsys{L"Fixedsys", true, false, false};
    const FontFace verticalMono{L"@MS Gothic", true, true, true};
    struct Case {
        std::vector<FontFace> faces;
        std::wstring chosen;
    };
    const Case cases[] = {
        // Windows: "Courier" is a bitmap face of three sizes.
        {{courierBitmap, tahoma, consolas, courierNew}, L"Courier New"},
        // A system whose "Courier" is an outline face keeps it.
        {{courierOutline, courierNew}, L"Courier"},
        // Wine without Courier New: the first fixed-pitch TrueType face by name.
        {{courierBitmap, tahoma, fixedsys, dejaVuMono, consolas}, L"Consolas"},
        {{tahoma, dejaVuMono, verticalMono}, L"DejaVu Sans Mono"},
        // Nothing fits: the name asked for, for the system to map.
        {{tahoma, fixedsys}, L"Courier"},
        {{}, L"Courier"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::ChooseFixedPitchFace(L"Courier", c.faces), c.chosen)
            << c.faces.size() << " faces";
    }
    // Names match whatever their letter case.
    const FontFace lower{L"courier new", true, true, true};
    EXPECT_EQ(win32::ChooseFixedPitchFace(L"COURIER", std::vector<FontFace>{lower}),
              L"courier new");
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class TemplateLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        win32::Win32Shell(host).LoadRichEdit();
        const std::vector<DWORD> bytes = win32::BuildDialogTemplate(
            resources::ControllerDialog(), static_cast<WORD>(resources::kIdrMainFrame));
        window = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                              reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                              nullptr, &PlainDialogProc, 0);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (window != nullptr) ::DestroyWindow(window);
        host.Detach();
    }
    RECT ItemRect(int id) const {
        RECT rect{};
        ::GetWindowRect(::GetDlgItem(window, id), &rect);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    win32::Win32WindowHost host{::GetModuleHandleW(nullptr), L"QuiveltaUSB"};
    HWND window = nullptr;
};

// The dialog manager's own layout is the reference: the base units and places computed at the
// window's DPI are the ones it gave the controls.
TEST_F(TemplateLayout, LayoutAtTheWindowsDpiIsTheDialogManagers) {
    auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    const win32::BaseUnits units = win32::BaseUnitsOf(font);
    RECT mapped{0, 0, 4, 8};
    ::MapDialogRect(window, &mapped);
    EXPECT_EQ(units.cx, mapped.right);
    EXPECT_EQ(units.cy, mapped.bottom);
    for (int id : {ids::kDisplay, ids::kKeyPlus, ids::kLogBox, ids::kCompactMark}) {
        const RECT place = win32::DluToPixels(
            resources::FindControl(resources::ControllerDialog(), id)->rect, units);
        const RECT actual = ItemRect(id);
        EXPECT_EQ(place.left, actual.left) << id;
        EXPECT_EQ(place.top, actual.top) << id;
        EXPECT_EQ(place.right, actual.right) << id;
        EXPECT_EQ(place.bottom, actual.bottom) << id;
    }
}

TEST_F(TemplateLayout, DpiChangeLaysTheWindowOutAgainAtTheNewScale) {
    host.Attach(window);
    host.SetDefaultCharFormat(ids::kDisplay, {L"Courier", 7 * 40, {255, 255, 255}, 16});
    ASSERT_TRUE(host.SetButtonBitmap(ids::kKeyPlus, resources::kIdbPlus));
    // The compact layout, as start-up leaves it.
    host.SetClientHeight(host.GetClientSize(ids::kCompactMark).height);
    const platform::Size client = host.GetWindowClientSize();
    const RECT key = ItemRect(ids::kKeyPlus);

    RECT place{};
    ::GetWindowRect(window, &place);
    const UINT dpi = 2 * host.Dpi();
    host.OnDpiChanged(dpi, place);

    // Twice the scale: text does not grow exactly in step, so sizes come within a fifth.
    const platform::Size grown = host.GetWindowClientSize();
    EXPECT_NEAR(grown.width, 2 * client.width, client.width / 5);
    EXPECT_NEAR(grown.height, 2 * client.height, client.height / 5);
    // Still the compact layout.
    EXPECT_EQ(grown.height, host.GetClientSize(ids::kCompactMark).height);
    const RECT grownKey = ItemRect(ids::kKeyPlus);
    EXPECT_NEAR(grownKey.right - grownKey.left, 2 * (key.right - key.left),
                (key.right - key.left) / 5);
    // The key face is drawn anew for the new DPI: the 70 x 48 design at twice the size.
    auto face = reinterpret_cast<HBITMAP>(
        ::SendDlgItemMessageW(window, ids::kKeyPlus, BM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    ASSERT_TRUE(::GetObjectW(face, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 140);
    EXPECT_EQ(info.bmHeight, 96);
}

}  // namespace
