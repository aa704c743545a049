// The About box: dialog template 100, shown modally over the controller window.
#pragma once

#include <windows.h>

namespace win32 {

void RunAboutBox(HINSTANCE instance, HWND owner);

}  // namespace win32
