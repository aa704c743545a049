// The program's artwork (drawn in resources/) as GDI objects, drawn at the size a window at a
// given DPI shows them, so they stay sharp at every display scaling. The caller owns them.
#pragma once

#include <windows.h>

namespace win32 {

// Key face `bitmapId` (1029 to 1032) for a window at `dpi`; null for any other id.
HBITMAP CreateKeyFace(int bitmapId, UINT dpi);
// The application icon, `size` pixels square.
HICON CreateAppIcon(int size);

}  // namespace win32
