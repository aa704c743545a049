/*
 * Answers DPI questions through the per-monitor functions of user32 where they exist and through
 * the older system-wide calls where they do not. Each public function looks its entry point up on
 * the first call and keeps the pointer, null included, in a local static. Callers therefore need
 * no version checks of their own.
 */
#include "win32/Dpi.h"

namespace win32 {

namespace {

// A function of user32.dll, or null where this Windows has none.
template <typename Function>
Function User32(const char* name) {
    // Takes no reference on the module, so there is nothing to free. The type argument is not
    // checked against the export: an alias with the wrong signature would compile and then fail in
    // the call.
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    FARPROC address = user32 != nullptr ? ::GetProcAddress(user32, name) : nullptr;
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
using SetDialogControlDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);

// DIALOG_DPI_CHANGE_BEHAVIORS and DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS of Windows 10 1703.
constexpr int kDdcDisableAll = 0x0001;
constexpr int kDcdcDisableFontUpdate = 0x0001;
constexpr int kDcdcDisableRelayout = 0x0002;

UINT SystemDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    // A missing DC or a reading of 0 ends as 96, so callers can divide by the result.
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
    static const auto getDpiForWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi > 0) return dpi;
    }
    return SystemDpi();
}

// The older call ignores `dpi` and answers for the system DPI.
int SystemMetricForDpi(int index, UINT dpi) {
    static const auto forDpi = User32<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    return forDpi != nullptr ? forDpi(index, dpi) : ::GetSystemMetrics(index);
}

// The FALSE in both calls says the window has no menu; one with a menu bar would come out too
// short.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto forDpi = User32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (forDpi == nullptr || !forDpi(&rect, style, FALSE, exStyle, dpi)) {
        ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
}

// Call it once the controls exist, since it marks the direct children found at that moment.
void TakeOverDpiLayout(HWND dialog) {
    static const auto dialogBehaviour =
        User32<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
    static const auto controlBehaviour =
        User32<SetDialogControlDpiChangeBehaviorFn>("SetDialogControlDpiChangeBehavior");
    // The first number is the mask of bits to change and the second their new values; passing the
    // same bits twice sets them and leaves the rest alone.
    if (dialogBehaviour != nullptr) dialogBehaviour(dialog, kDdcDisableAll, kDdcDisableAll);
    if (controlBehaviour == nullptr) return;
    constexpr int kControlMask = kDcdcDisableFontUpdate | kDcdcDisableRelayout;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        controlBehaviour(child, kControlMask, kControlMask);
    }
}

}  // namespace win32
