#include "win32/AboutBox.h"

#include "app/QuiveltaUSBApp.h"
#include "resources/ResourceIds.h"
#include "win32/ArtworkHandles.h"
#include "win32/DialogTemplateBuilder.h"
#include "win32/Dpi.h"

namespace win32 {

namespace {

// The icon control shows the application icon drawn at the system's icon size for the box's DPI;
// the box owns it.
void SetIconForDpi(HWND window) {
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if ((::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        HICON icon = CreateAppIcon(SystemMetricForDpi(SM_CXICON, WindowDpi(window)));
        if (icon == nullptr) return;
        ::SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(icon));
        return;
    }
}

// The About box has no handlers of its own: OK, Escape and Close end it.
INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetIconForDpi(window);
            return TRUE;
        case WM_DESTROY:
            if (auto icon = reinterpret_cast<HICON>(::GetWindowLongPtrW(window, DWLP_USER))) {
                ::DestroyIcon(icon);
            }
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(window, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void RunAboutBox(HINSTANCE instance, HWND owner) {
    const std::vector<DWORD> dialog =
        BuildDialogTemplate(CAboutDlg::Template(), static_cast<WORD>(resources::kIdrMainFrame));
    ::DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()), owner,
                              &AboutProc, 0);
}

}  // namespace win32
