// Text rules of the Win32 window host.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "win32/HostText.h"

namespace {

// Only a dot after the last separator, slash or backslash, starts an extension, so the one in
// tools.v2 doesn't count. The last dot decides: Quivelta.USB.exe gives Quivelta.USB. A leading
// dot, as in .hidden, is part of the name.
TEST(ProgramTitle, IsTheFileNameWithoutFolderAndExtension) {
    const struct {
        const wchar_t* path;
        const wchar_t* title;
    } cases[] = {
        {L"C:\\Program Files\\Quivelta\\QuiveltaUSB.exe", L"QuiveltaUSB"},
        {L"Z:/home/operator/build/QuiveltaUSB.exe", L"QuiveltaUSB"},
        {L"C:\\tools.v2\\Quivelta.USB.exe", L"Quivelta.USB"},
        {L"C:\\tools.v2\\QuiveltaUSB", L"QuiveltaUSB"},
        {L"QuiveltaUSB.exe", L"QuiveltaUSB"},
        {L"C:\\dir\\.hidden", L".hidden"},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::ProgramTitle(c.path), c.title) << c.path;
}

// An icon already in the type is kept. Without one, yes/no boxes get the question mark, OK and
// OK/Cancel boxes the exclamation mark, and Retry/Cancel stays as it is.
TEST(MessageBoxStyle, GivesBoxesWithoutIconTheirDefaultIcon) {
    const struct {
        unsigned type;
        unsigned style;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {MB_YESNO | MB_ICONINFORMATION, MB_YESNO | MB_ICONINFORMATION},
        {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION},
        {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::MessageBoxStyle(c.type), c.style) << c.type;
}

TEST(DialogFilter, EndsInTwoNulsWhateverTheBarsSay) {
    // The lengths are given because the literals contain NULs: 12 characters, NUL, 5 characters
    // and two NULs make 20. Comparing whole strings also catches a surplus NUL.
    const struct {
        std::wstring bars;
        std::wstring nuls;
    } cases[] = {
        {L"Text (*.txt)|*.txt||", std::wstring(L"Text (*.txt)\0*.txt\0\0", 20)},
        {L"Text (*.txt)|*.txt", std::wstring(L"Text (*.txt)\0*.txt\0\0", 20)},
        {L"", std::wstring(L"\0\0", 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::DialogFilter(c.bars), c.nuls);
}

TEST(CopyTerminated, CutsToTheBufferAndTerminates) {
    wchar_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // The capacity counts the terminator, so 4 leaves room for "Cou" and a NUL in buffer[3]. The
    // buffer is larger than stated, so buffer[4] reveals an overrun.
    win32::CopyTerminated(buffer, 4, L"Courier");
    EXPECT_EQ(std::wstring(buffer), L"Cou");
    EXPECT_EQ(buffer[4], L'#') << "wrote past the given capacity";
    win32::CopyTerminated(buffer, 6, L"ab");
    EXPECT_EQ(std::wstring(buffer), L"ab");
}

}  // namespace
