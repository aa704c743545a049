// QuiveltaUSB.exe: the controller window on the plain Win32 API.
#include <windows.h>

#include "win32/Program.h"

// `arguments` is the command line without the program's own path.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int) {
    win32::RunProgram(instance, arguments != nullptr ? arguments : L"");
    return 0;
}
