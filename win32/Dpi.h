// Pixels per inch of a window and the metrics that go with them. The per-monitor calls come
// with Windows 10 and are looked up at run time: on Windows 7 and 8.1 the system DPI, which
// every window has there, stands in.
#pragma once

#include <windows.h>

namespace win32 {

constexpr UINT kDefaultDpi = 96;

// The DPI of the monitor the window is on (per-monitor aware), else the system DPI.
UINT WindowDpi(HWND window);
// A system metric (SM_CXICON, ...) for a window at `dpi`.
int SystemMetricForDpi(int index, UINT dpi);
// Grows a client rectangle into the window rectangle of a window at `dpi`.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);
// Makes the program, not the dialog manager, lay the dialog and its controls out again when
// its DPI changes (Windows 10 would rescale the dialog itself, but not its fonts and artwork).
void TakeOverDpiLayout(HWND dialog);

}  // namespace win32
