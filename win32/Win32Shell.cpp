#include "win32/Win32Shell.h"

#include <windows.h>
// The common controls, device-notification and HID headers build on the types of windows.h;
// mingw's HID header declares C functions without C linkage of their own.
#include <commctrl.h>
#include <dbt.h>
extern "C" {
#include <hidsdi.h>
}

#include "resources/ResourceIds.h"
#include "win32/DialogTemplateBuilder.h"
#include "window/QuiveltaUSBDlg.h"

namespace win32 {

namespace {

DispatchResult Send(CQuiveltaUSBDlg& dialog, MessageKind kind, int id = 0, unsigned param = 0,
                    int delta = 0) {
    return dialog.Dispatch(Message{kind, id, param, delta});
}

}  // namespace

void Win32Shell::SetRegistryKey(const std::wstring&) {
    // The program keeps no settings between runs, so nothing is ever stored under the key and
    // a plain Win32 program has no framework key to name.
}

void Win32Shell::LoadRichEdit() {
    // "RichEdit20W" comes with Riched20.dll; newer systems also register it from Msftedit.dll.
    if (::LoadLibraryW(L"Riched20.dll") == nullptr) ::LoadLibraryW(L"Msftedit.dll");
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
}

int Win32Shell::RunModal(CQuiveltaUSBDlg& dialog) {
    m_dialog = &dialog;
    const std::vector<DWORD> dialogTemplate = BuildDialogTemplate(
        resources::ControllerDialog(), static_cast<WORD>(resources::kIdrMainFrame));
    HWND window = ::CreateDialogIndirectParamW(
        m_host.Instance(), reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), nullptr,
        &DialogProc, reinterpret_cast<LPARAM>(this));
    if (window == nullptr) {
        m_dialog = nullptr;
        return -1;
    }

    bool quit = false;
    while (!m_host.HasEnded()) {
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            for (long count = 0; m_host.OnIdle(count); ++count) {
            }
        }
        if (!m_host.PumpMessage()) {
            quit = true;
            break;
        }
    }

    // The link is closed before the window goes.
    if (m_deviceNotification != nullptr) ::UnregisterDeviceNotification(m_deviceNotification);
    m_deviceNotification = nullptr;
    dialog.DestroyWindow();
    m_host.CloseLiveChart();
    m_dialog = nullptr;
    ::DestroyWindow(window);
    m_host.Detach();
    // Pass the end-of-application message on to whoever pumps next.
    if (quit) ::PostQuitMessage(0);
    return m_host.EndResult();
}

INT_PTR CALLBACK Win32Shell::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* shell = reinterpret_cast<Win32Shell*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (shell == nullptr || shell->m_dialog == nullptr) return FALSE;
    return shell->HandleMessage(window, message, wParam, lParam);
}

INT_PTR Win32Shell::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CQuiveltaUSBDlg& dialog = *m_dialog;
    switch (message) {
        case WM_INITDIALOG: {
            m_host.Attach(window);
            WatchCleaners(window);
            const bool defaultFocus = dialog.OnInitDialog();
            if (m_companion != nullptr) m_companion->OnWindowReady();
            return defaultFocus ? TRUE : FALSE;
        }
        case WM_SYSCOMMAND:
            return Send(dialog, MessageKind::kSysCommand, 0, static_cast<unsigned>(wParam)).handled;
        case WM_PAINT:
            return OnPaint(window);
        case WM_QUERYDRAGICON: {
            const DispatchResult result = Send(dialog, MessageKind::kQueryDragIcon);
            return reinterpret_cast<INT_PTR>(m_host.IconHandle(static_cast<int>(result.result)));
        }
        case WM_TIMER:
            if (m_companion != nullptr && m_companion->OnTimer(wParam)) return TRUE;
            Send(dialog, MessageKind::kTimer, 0, static_cast<unsigned>(wParam));
            return TRUE;
        case WM_COMMAND:
            return OnCommand(wParam);
        case WM_CLOSE:
            dialog.OnCancel();
            return TRUE;
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            const DispatchResult result = Send(dialog, MessageKind::kCtlColor, id);
            if (result.handled && result.result == 1) {
                // The stock fixed-pitch font, or its like at the window's DPI.
                ::SelectObject(reinterpret_cast<HDC>(wParam), m_host.LogBoxFont());
            }
            // The default processing picks the colours and returns the brush; none is changed.
            return FALSE;
        }
        case WM_NOTIFY:
            return OnNotify(window, *reinterpret_cast<const NMHDR*>(lParam));
        case WM_DPICHANGED:
            // Moved to a monitor of another scaling: the new DPI (the same for x and y) and the
            // window rectangle the system suggests.
            m_host.OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return TRUE;
        case WM_KEYDOWN:
            return Send(dialog, MessageKind::kKeyDown, 0, static_cast<unsigned>(wParam)).handled;
        case WM_DEVICECHANGE:
            // A HID interface came or went: the dialog looks again. Other changes are not ours.
            if (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) {
                const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
                if (header != nullptr && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
                    Send(dialog, MessageKind::kDeviceChange, 0,
                         wParam == DBT_DEVICEARRIVAL ? kDeviceArrival : kDeviceRemoval);
                }
            }
            return TRUE;
        case WM_SETCURSOR:
            if (m_host.IsWaitCursorShown()) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
                ::SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void Win32Shell::WatchCleaners(HWND window) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    ::HidD_GetHidGuid(&filter.dbcc_classguid);
    // Without notifications the window still finds a cleaner by its searches.
    m_deviceNotification =
        ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

INT_PTR Win32Shell::OnPaint(HWND window) {
    if (!::IsIconic(window)) {
        // Not minimised: the dialog declines and the default painting runs.
        return Send(*m_dialog, MessageKind::kPaint).handled;
    }
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    m_host.SetPaintDc(dc);
    Send(*m_dialog, MessageKind::kPaint);
    m_host.SetPaintDc(nullptr);
    ::EndPaint(window, &paint);
    return TRUE;
}

INT_PTR Win32Shell::OnCommand(WPARAM wParam) {
    const int id = LOWORD(wParam);
    const unsigned code = HIWORD(wParam);
    // "Close" (IDCANCEL) and the Escape key: the dialog decides whether it may end now.
    if (id == IDCANCEL && code == BN_CLICKED) {
        m_dialog->OnCancel();
        return TRUE;
    }
    if (code == BN_CLICKED) return Send(*m_dialog, MessageKind::kButtonClicked, id).handled;
    if (code == CBN_SELCHANGE) return Send(*m_dialog, MessageKind::kSelChange, id).handled;
    if (code == CBN_DROPDOWN) return Send(*m_dialog, MessageKind::kDropDown, id).handled;
    return FALSE;
}

INT_PTR Win32Shell::OnNotify(HWND window, const NMHDR& header) {
    if (header.code != static_cast<UINT>(UDN_DELTAPOS)) return FALSE;
    const auto& upDown = reinterpret_cast<const NMUPDOWN&>(header);
    const DispatchResult result =
        Send(*m_dialog, MessageKind::kDeltaPos, static_cast<int>(header.idFrom), 0, upDown.iDelta);
    if (!result.handled) return FALSE;
    // Non-zero keeps the up-down control from changing its position.
    ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result.result);
    return TRUE;
}

}  // namespace win32
