// The Windows program's whole run: the backends, the window host, the shell and the application
// object, with `arguments` (the command line without the program's own path) for the dialog.
// `companion`, when given, is asked for a companion of the window (see Win32Shell); `windowHost`,
// when given, makes the window host in place of a plain Win32WindowHost.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"

namespace win32 {

using CompanionFactory = std::function<IWindowCompanion*(Win32WindowHost&)>;
// Makes the window host from the program's instance and the title of its message boxes.
using WindowHostFactory =
    std::function<std::unique_ptr<Win32WindowHost>(HINSTANCE, std::wstring title)>;

void RunProgram(HINSTANCE instance, const std::wstring& arguments,
                const CompanionFactory& companion = {}, const WindowHostFactory& windowHost = {});

}  // namespace win32
