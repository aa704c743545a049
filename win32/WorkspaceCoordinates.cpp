/*
 * Converts screen points to workspace ones: below a 40-pixel top taskbar, y 100 becomes 60.
 */
#include "win32/WorkspaceCoordinates.h"

namespace win32 {

POINT ScreenToWorkspace(POINT screen, const RECT& monitor, const RECT& workArea) {
    return {screen.x - (workArea.left - monitor.left), screen.y - (workArea.top - monitor.top)};
}

}  // namespace win32
