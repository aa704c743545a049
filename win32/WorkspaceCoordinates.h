// A window placement's normal position (rcNormalPosition) is in workspace coordinates, whose
// origin is the top-left corner of the work area of the window's monitor (the monitor less the
// taskbar and other desktop toolbars), not the screen's. With the taskbar at the top or left the
// two differ by the toolbars' size.
#pragma once

#include <windows.h>

namespace win32 {

// `screen` in workspace coordinates, given the monitor's rectangle and its work area (both in
// screen coordinates, as GetMonitorInfo gives them).
POINT ScreenToWorkspace(POINT screen, const RECT& monitor, const RECT& workArea);

}  // namespace win32
