#include "win32/AboutBox.h"

#include "app/QuiveltaUSBApp.h"
#include "resources/ResourceIds.h"
#include "win32/DialogTemplateBuilder.h"

namespace win32 {

namespace {

// The About box has no handlers of its own: OK, Escape and Close end it.
INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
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
