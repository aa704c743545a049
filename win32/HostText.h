// Small text rules of the Win32 window host, kept apart so they can be checked on their own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win32 {

// The program's file name without folder and extension: the title of its message boxes.
std::wstring ProgramTitle(std::wstring_view modulePath);

// A box given no icon gets the exclamation icon for OK and OK/Cancel and the question icon
// for Yes/No; the other bits pass through.
unsigned MessageBoxStyle(unsigned type);

// "Text (*.txt)|*.txt||" as the common dialogs take it: pairs separated by NULs, ending in two.
std::wstring DialogFilter(std::wstring_view barSeparated);

// Copies `text` into a buffer of `capacity` characters, cut to fit, always terminated.
void CopyTerminated(wchar_t* buffer, std::size_t capacity, std::wstring_view text);

}  // namespace win32
