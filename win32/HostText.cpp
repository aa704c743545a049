/*
 * Pure functions on strings and flags that prepare what the Win32 message boxes and file dialogs
 * are given. None of them calls the system or keeps state.
 */
#include "win32/HostText.h"

#include <algorithm>

#include "platform/WindowHost.h"

namespace win32 {

std::wstring ProgramTitle(std::wstring_view modulePath) {
    const std::size_t slash = modulePath.find_last_of(L"\\/");
    std::wstring_view name =
        slash == std::wstring_view::npos ? modulePath : modulePath.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    // A leading dot is part of the name: ".tool" stays whole, while "app.v2.exe" loses just its
    // last part and becomes "app.v2".
    if (dot != std::wstring_view::npos && dot > 0) name = name.substr(0, dot);
    return std::wstring(name);
}

unsigned MessageBoxStyle(unsigned type) {
    namespace mb = platform::mb;
    // An icon chosen by the caller wins; other button sets without one also pass unchanged.
    if ((type & mb::kIconMask) != 0) return type;
    const unsigned buttons = type & mb::kButtonMask;
    if (buttons == mb::kOk || buttons == mb::kOkCancel) return type | mb::kIconExclamation;
    if (buttons == mb::kYesNo) return type | mb::kIconQuestion;
    return type;
}

// The NULs are part of the string's length. "A|*.a" gains two, a text ending in "||" gains none,
// and an empty one becomes two NULs.
std::wstring DialogFilter(std::wstring_view barSeparated) {
    std::wstring out(barSeparated);
    std::replace(out.begin(), out.end(), L'|', L'\0');
    // However the text ended, the list ends in two NULs.
    while (out.size() < 2 || out[out.size() - 1] != L'\0' || out[out.size() - 2] != L'\0') {
        out.push_back(L'\0');
    }
    return out;
}

void CopyTerminated(wchar_t* buffer, std::size_t capacity, std::wstring_view text) {
    if (buffer == nullptr || capacity == 0) return;
    // One place is kept for the terminator: "save.txt" in a buffer of 5 becomes "save". The check
    // above keeps the subtraction from wrapping round at 0.
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = L'\0';
}

}  // namespace win32
