// The Win32 window host on a real controller window, alone and under the controller dialog.
#include <gtest/gtest.h>
#include <windows.h>
// richedit.h builds on the types of windows.h.
#include <richedit.h>

#include <functional>
#include <string>
#include <vector>

#include "app/QuiveltaUSBApp.h"
#include "platform/Platform.h"
#include "platform/test/TestEnvironment.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32HidBus.h"
#include "platform/win32/Win32SerialPorts.h"
#include "platform/win32/Win32TextCodec.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "win32/DialogTemplateBuilder.h"
#include "win32/FixedPitchFace.h"
#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"
#include "win32/WorkspaceCoordinates.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

// TRUE lets the dialog manager set the first focus, and FALSE leaves each other message to its
// default handling. The fixture therefore shows what the template and the host do with no
// controller code behind the window.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// MapDialogRect scales the vertical units by the dialog's own font, at eight units to the base
// height, so `window` has to be a dialog. With a base height of 13 pixels, 120 units become 195.
int DluHeight(HWND window, int dlu) {
    RECT rect{0, 0, 0, dlu};
    ::MapDialogRect(window, &rect);
    return rect.bottom;
}

// A client rectangle starts at 0,0, so its bottom is the height, without the caption and frame.
int ClientHeight(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return client.bottom;
}

// The controller window made from its template, with the host attached to it.
class HostOnWindow : public ::testing::Test {
  protected:
    // The rich edit library has to be loaded before the dialog is made: its window class must be
    // registered, or creation fails and returns null. A failed assertion here skips the test body,
    // but TearDown still runs.
    void SetUp() override {
        win32::Win32Shell(host).LoadRichEdit();
        // A named vector keeps the template's bytes alive while the creation call reads them
        // through a bare pointer.
        const std::vector<DWORD> bytes = win32::BuildDialogTemplate(
            resources::ControllerDialog(), static_cast<WORD>(resources::kIdrMainFrame));
        window = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                              reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                              nullptr, &PlainDialogProc, 0);
        ASSERT_NE(window, nullptr);
        host.Attach(window);
    }
    void TearDown() override {
        // The window is null when SetUp failed to make it. It is destroyed while the host is still
        // attached, and Detach follows.
        if (window != nullptr) ::DestroyWindow(window);
        host.Detach();
    }
    win32::Win32WindowHost host{::GetModuleHandleW(nullptr), L"QuiveltaUSB"};
    HWND window = nullptr;
};

TEST_F(HostOnWindow, LinkChoiceListsUsbAndFifteenPortsAndSelectsByPrefix) {
    // USB and COM1 to COM15 make 16 entries. They are there after creation and Attach, with
    // nothing selected yet.
    EXPECT_EQ(::SendDlgItemMessageW(window, ids::kPort, CB_GETCOUNT, 0, 0), 16);
    EXPECT_EQ(host.GetComboSelection(ids::kPort), L"");
    // The rows run in order on one window, so each starts from the selection the row before left.
    // COM16 matches nothing and must leave COM15 selected. "com1" also begins COM10 to COM15, yet
    // COM1 has to win, and case does not count.
    const struct {
        const wchar_t* prefix;
        bool found;
        const wchar_t* selected;
    } cases[] = {
        {L"USB", true, L"USB"},      {L"com1", true, L"COM1"}, {L"COM15", true, L"COM15"},
        {L"COM16", false, L"COM15"}, {L"usb", true, L"USB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host.SelectComboItem(ids::kPort, c.prefix), c.found) << c.prefix;
        EXPECT_EQ(host.GetComboSelection(ids::kPort), c.selected) << c.prefix;
    }
}

TEST_F(HostOnWindow, AppendGoesToTheEndPastTheEditBoxDefaultLimit) {
    // Each appended line is 998 letters plus the line break, 1000 characters. Forty of them after
    // the 7 characters of "first" and its break give 40007.
    const std::wstring line(998, L'x');
    host.SetText(ids::kLogBox, L"first\r\n");
    host.SetSelection(ids::kLogBox, 0, 0);  // the caret elsewhere does not matter
    std::wstring expected = L"first\r\n";
    for (int i = 0; i < 40; ++i) {
        host.AppendAtEnd(ids::kLogBox, line + L"\r\n");
        expected += line + L"\r\n";
    }
    // Makes sure the text really passes the limit; a shorter one would fit without the host
    // raising it, and the test would prove nothing.
    ASSERT_GT(expected.size(), 32767u);
    const std::wstring text = host.GetText(ids::kLogBox);
    EXPECT_EQ(text.size(), expected.size());
    // Comparing inside EXPECT_TRUE prints the short message on a mismatch instead of two strings
    // of 40007 characters.
    EXPECT_TRUE(text == expected) << "the box does not end with the appended lines";
}

TEST_F(HostOnWindow, DisplayTakesItsCharacterFormatAndBackground) {
    // The height is in twips, 20 to the point: 7 * 40 is 280, or 14 points, which the check of
    // yHeight below expects back.
    host.SetDefaultCharFormat(ids::kDisplay, {L"Courier", 7 * 40, {255, 255, 255}});
    host.SetBackgroundColour(ids::kDisplay, {32, 0, 255});
    CHARFORMAT2W format{};
    // The control tells the versions of the structure apart by cbSize, so it must be set before
    // the message is sent.
    format.cbSize = sizeof format;
    ::SendDlgItemMessageW(window, ids::kDisplay, EM_GETCHARFORMAT, SCF_DEFAULT,
                          reinterpret_cast<LPARAM>(&format));
    // "Courier" itself where it scales, else a fixed-pitch face that does.
    bool scalableFixed = false;
    // The control reports the face name it was given, so the name is looked up among the installed
    // faces to learn its pitch and whether it scales. A name that is not installed leaves the flag
    // false.
    for (const win32::FontFace& face : win32::InstalledFontFaces()) {
        if (face.name == format.szFaceName) scalableFixed = face.fixedPitch && face.scalable;
    }
    EXPECT_TRUE(scalableFixed) << format.szFaceName;
    EXPECT_EQ(format.yHeight, 280);
    EXPECT_EQ(format.crTextColor, RGB(255, 255, 255));
    // With CFE_AUTOCOLOR set the control would draw in the system's text colour and ignore
    // crTextColor.
    EXPECT_EQ(format.dwEffects & (CFE_AUTOCOLOR | CFE_BOLD | CFE_ITALIC), 0u);
    // Setting the background again hands back the one set before.
    const auto previous = static_cast<COLORREF>(
        ::SendDlgItemMessageW(window, ids::kDisplay, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0)));
    EXPECT_EQ(previous, RGB(32, 0, 255));

    host.SetText(ids::kDisplay, L"Trying to\r\nconnect USB");
    // Just the nine characters of "Trying to" are compared, which leaves open in what form the
    // control hands back the line break.
    EXPECT_EQ(host.GetText(ids::kDisplay).substr(0, 9), L"Trying to");
}

TEST_F(HostOnWindow, ResourcesOfTheProgramLoad) {
    EXPECT_EQ(host.LoadStringResource(resources::kIdsAboutBox), L"&About QuiveltaUSB...");
    // An id without a string gives an empty text, not a failure.
    EXPECT_EQ(host.LoadStringResource(9999), L"");
    for (int id :
         {resources::kIdbPlus, resources::kIdbMinus, resources::kIdbRight, resources::kIdbLeft}) {
        // The same number serves as the button's control id and the bitmap's resource id, hence
        // `id` twice.
        ASSERT_TRUE(host.SetButtonBitmap(id, id)) << id;
        // BM_GETIMAGE hands out the button's own bitmap, so the handle is read here and not
        // deleted.
        auto bitmap = reinterpret_cast<HBITMAP>(
            ::SendDlgItemMessageW(window, id, BM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP info{};
        ASSERT_TRUE(::GetObjectW(bitmap, sizeof info, &info)) << id;
        EXPECT_EQ(info.bmWidth, 70);
        EXPECT_EQ(info.bmHeight, 48);
    }
    // A missing bitmap has to be reported as false, here on a button that exists.
    EXPECT_FALSE(host.SetButtonBitmap(ids::kKeyPlus, 9999));
    // Every size of the icon is there.
    for (int size : {16, 24, 32, 48}) {
        // Loaded without LR_SHARED, so each icon belongs to the test and is destroyed at the end
        // of its pass.
        HICON icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                     MAKEINTRESOURCEW(resources::kIdrMainFrame),
                                                     IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        // GetIconInfo makes new bitmaps that the caller must delete. hbmColor is null for a black
        // and white icon, whose mask holds both halves one above the other; that doubles the
        // height but not the width, which is what is compared.
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP mask{};
        ::GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, size);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
}

// Workspace coordinates count from the work area's corner instead of the monitor's, so the point
// moves by the distance between the two corners. A taskbar at the top, 40 high, turns 500 into
// 460. On the second monitor a bar 60 wide at the left turns 1124 into 1064. Bars at the bottom or
// right leave the corner, and so the point, where it was.
TEST(WorkspaceCoordinates, OffsetByTheToolbarsAtTheTopAndLeft) {
    const RECT screen{0, 0, 1024, 768};
    const RECT right{1024, 0, 2048, 768};  // a second monitor right of the first
    const struct {
        const char* taskbar;
        RECT monitor, workArea;
        POINT workspace;  // of the screen point 100 right of the monitor's left edge, 500 down
    } cases[] = {
        {"bottom", screen, {0, 0, 1024, 728}, {100, 500}},
        {"right", screen, {0, 0, 964, 768}, {100, 500}},
        {"top", screen, {0, 40, 1024, 768}, {100, 460}},
        {"left", screen, {60, 0, 1024, 768}, {40, 500}},
        {"top of the second monitor", right, {1024, 30, 2048, 768}, {1124, 470}},
        {"left of the second monitor", right, {1084, 0, 2048, 768}, {1064, 500}},
    };
    for (const auto& c : cases) {
        const POINT point{c.monitor.left + 100, 500};
        const POINT workspace = win32::ScreenToWorkspace(point, c.monitor, c.workArea);
        EXPECT_EQ(workspace.x, c.workspace.x) << c.taskbar;
        EXPECT_EQ(workspace.y, c.workspace.y) << c.taskbar;
    }
}

TEST_F(HostOnWindow, ClientHeightChangesWithoutMovingTheTopEdge) {
    // Taken once before the loop, so a small drift at each change would add up and show. The
    // bottom edge is left out because it is the one meant to move.
    RECT before{};
    ::GetWindowRect(window, &before);
    // Grows from 120 to 231 units and shrinks back, so both directions are covered.
    for (int dlu : {120, 231, 120}) {
        host.SetClientHeight(DluHeight(window, dlu));
        EXPECT_EQ(ClientHeight(window), DluHeight(window, dlu)) << dlu;
        RECT after{};
        ::GetWindowRect(window, &after);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.right, before.right);
    }
}

TEST_F(HostOnWindow, SystemMenuEndsWithTheAppendedItem) {
    ASSERT_TRUE(host.HasSystemMenu());
    host.AppendSystemMenuSeparator();
    host.AppendSystemMenuItem(0x0010, L"&About QuiveltaUSB...");
    // FALSE returns the window's own copy of the menu, the one the items went into; TRUE would
    // reset it to the standard menu.
    HMENU menu = ::GetSystemMenu(window, FALSE);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    // The separator is looked up by position, as it has no id of its own to search for.
    EXPECT_EQ(::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), 0x0010u);
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&About QuiveltaUSB...");
}

TEST_F(HostOnWindow, WaitCursorNestsAndTheLastEndRestores) {
    // Two begins need two ends: after the first end one is still open and the cursor stays, and
    // the second end restores it.
    host.BeginWaitCursor();
    host.BeginWaitCursor();
    host.EndWaitCursor();
    EXPECT_TRUE(host.IsWaitCursorShown());
    host.EndWaitCursor();
    EXPECT_FALSE(host.IsWaitCursorShown());
    host.EndWaitCursor();  // unbalanced: no effect
    // Had the extra end taken the count to -1, this begin would only bring it back to 0 and the
    // wait cursor would not show.
    host.BeginWaitCursor();
    EXPECT_TRUE(host.IsWaitCursorShown());
    host.EndWaitCursor();
}

TEST_F(HostOnWindow, PumpHandlesWaitingMessagesAndReportsTheEnd) {
    ::PostMessageW(window, WM_NULL, 0, 0);
    EXPECT_TRUE(host.PumpMessages());
    MSG msg;
    // The queue must be empty now; PM_NOREMOVE looks without taking anything out.
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ::PostQuitMessage(0);
    // A quit message left in the queue would end the next message loop on this thread, such as
    // that of a modal run further down.
    EXPECT_FALSE(host.PumpMessages());
    // The end-of-application message is passed on for the outer loop; take it away again.
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The controller dialog run modally by the shell on the Win32 platform; `onReady` inspects the
// window right after its initialisation and the run ends there.
class ModalRun : public win32::IWindowCompanion {
  public:
    explicit ModalRun(std::function<void(win32::Win32WindowHost&)> onReady)
        : m_onReady(std::move(onReady)) {}

    // Runs the program once from start to end. The shell and the app live for this call alone,
    // while the host is a member and can still be asked about the run afterwards.
    void Run(const std::wstring& arguments) {
        testhost::UseBuiltInServiceUnlock();
        platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};
        win32::Win32Shell shell(host);
        // The companion must be set before InitInstance, because OnWindowReady is called from
        // inside it. Without it nothing would cancel the dialog, and the modal run would wait for
        // an operator.
        shell.SetCompanion(this);
        CQuiveltaUSBApp app(shell, platform, arguments);
        app.InitInstance();
    }
    // The inspection comes first, as the window is about to close. SendMessage then delivers the
    // same command as a click on the cancel button and waits until it is handled.
    void OnWindowReady() override {
        m_onReady(host);
        ::SendMessageW(host.Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    // This companion sets no timer, so it claims none.
    bool OnTimer(UINT_PTR) override { return false; }

    win32::Win32WindowHost host{::GetModuleHandleW(nullptr), L"QuiveltaUSB"};

  private:
    win32::Win32Clock clock;
    win32::Win32SerialPorts serialPorts;
    win32::Win32HidBus hidBus;
    win32::Win32FileSystem files;
    win32::Win32TextCodec codec;
    std::function<void(win32::Win32WindowHost&)> m_onReady;
};

TEST(ControllerWindow, CompactLayoutShowsTheTopBandOnly) {
    // Expectations inside the callback are silent if it is not called; `ran` turns that into a
    // failure.
    bool ran = false;
    ModalRun run([&](win32::Win32WindowHost& host) {
        ran = true;
        HWND window = host.Window();
        EXPECT_EQ(ClientHeight(window), DluHeight(window, 120));
        // IsWindowVisible looks at the parents too, so the controller window itself has to be
        // showing by now.
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(window, ids::kCollapse)));
        EXPECT_EQ(host.GetComboSelection(ids::kPort), L"USB");
        EXPECT_NE(::SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
        // The compact layout's system menu ends with About, then "Save activity record...";
        // the live chart is the service layout's.
        HMENU menu = ::GetSystemMenu(window, FALSE);
        // GetMenuItemID counts from zero, so count - 1 is the last entry and count - 2 the one
        // before it.
        const int count = ::GetMenuItemCount(menu);
        EXPECT_EQ(::GetMenuItemID(menu, count - 2), 0x0010u);
        EXPECT_EQ(::GetMenuItemID(menu, count - 1), 0x0030u);
        // The "x" button collapses a grown window again.
        host.SetClientHeight(DluHeight(window, 231));
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(ids::kCollapse, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(window, ids::kCollapse)));
        // The button's handler must bring 231 units back to the 120 of the compact layout.
        EXPECT_EQ(ClientHeight(window), DluHeight(window, 120));
    });
    run.Run(L"");
    EXPECT_TRUE(ran);
    // The lambda cannot check the end, as it runs while the dialog is still open; the host's state
    // after Run does.
    EXPECT_TRUE(run.host.HasEnded());
    EXPECT_EQ(run.host.Window(), nullptr) << "the window outlived the run";
}

TEST(ControllerWindow, ServiceLayoutKeepsTheFullWindowAndHidesCollapse) {
    bool ran = false;
    ModalRun run([&](win32::Win32WindowHost& host) {
        ran = true;
        HWND window = host.Window();
        // 382 units are the whole height of the service layout, against 120 in the compact one.
        EXPECT_EQ(ClientHeight(window), DluHeight(window, 382));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, ids::kCollapse)));
    });
    run.Run(L"--unlock obTuFenqQvpYd");
    EXPECT_TRUE(ran);
}

}  // namespace
