// The Windows program's whole run: the backends, the window host, the shell and the application
// object, with `arguments` (the command line without the program's own path) for the dialog.
// `companion`, when given, is asked for a companion of the window (see Win32Shell).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"

namespace win32 {

using CompanionFactory = std::function<IWindowCompanion*(Win32WindowHost&)>;

void RunProgram(HINSTANCE instance, const std::wstring& arguments,
                const CompanionFactory& companion = {});

}  // namespace win32
