/*
 * Implements the console over the Win32 standard handles. The constructor registers a control
 * handler, which Windows runs on a thread of its own; it shares two atomic flags with the methods,
 * one raised by the first Ctrl-C and never lowered, the other set through HoldInterrupts. A
 * command therefore learns of Ctrl-C by polling Interrupted. Out and Err share one write loop, and
 * the three terminal queries share one console-mode test.
 */
#include "Win32Console.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "../Utf8.h"

namespace cli {

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_held{false};

// FALSE passes the event on to the next handler, in the end the default one, which ends the
// process; TRUE stops it here.
BOOL WINAPI OnConsoleControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    // The first Ctrl-C is handled by the command; a second one ends the program, unless the
    // command holds it off.
    if (g_interrupted.exchange(true) && !g_held.load()) return FALSE;
    return TRUE;
}

bool WriteAll(DWORD which, std::string_view bytes) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile counts in a DWORD, so each pass offers at most 1 MiB: 2.5 MiB goes out as 1, 1
        // and 0.5 when every write is complete.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        // A write that succeeds with no bytes taken counts as a failure, since the loop might
        // otherwise never end.
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

Win32Console::Win32Console() {
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    // The display's redraw in place uses terminal sequences.
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // Fails when output is redirected, and the mode is then left alone.
    if (::GetConsoleMode(out, &mode)) {
        ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool Win32Console::Out(std::string_view bytes) {
    return WriteAll(STD_OUTPUT_HANDLE, bytes);
}

void Win32Console::Err(std::string_view text) {
    WriteAll(STD_ERROR_HANDLE, text);
}

bool Win32Console::OutputClosed() const {
    // A pipe whose reader has gone fails a write of nothing.
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    return ::GetFileType(out) == FILE_TYPE_PIPE && !::WriteFile(out, "", 0, &written, nullptr) &&
           ::GetLastError() == ERROR_NO_DATA;
}

bool Win32Console::StdinIsTerminal() const {
    return IsConsole(STD_INPUT_HANDLE);
}

bool Win32Console::StdoutIsTerminal() const {
    return IsConsole(STD_OUTPUT_HANDLE);
}

bool Win32Console::StderrIsTerminal() const {
    return IsConsole(STD_ERROR_HANDLE);
}

std::optional<std::string> Win32Console::ReadLine() {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    std::string line;
    for (;;) {
        char c = 0;
        DWORD got = 0;
        if (!::ReadFile(in, &c, 1, &got, nullptr) || got == 0) {
            // At the end of input an unfinished last line is still returned; with nothing
            // collected the result is empty.
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        }
        if (c == '\n') return line;
        // Carriage returns are dropped wherever they stand, so a line ending in CR LF comes back
        // without either.
        if (c != '\r') line.push_back(c);
    }
}

bool Win32Console::Interrupted() const {
    return g_interrupted.load();
}

void Win32Console::HoldInterrupts(bool hold) {
    g_held.store(hold);
}

int Win32Console::InterruptStatus() const {
    return 130;
}

std::optional<std::string> Win32Console::Environment(const std::string& name) const {
    const std::wstring wide = FromUtf8(name);
    // This size counts the terminating zero, the later length does not: a value of "abc" gives 4,
    // then 3. A variable set to nothing gives 1 here, which tells it apart from a missing one.
    const DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    value.resize(length);
    return ToUtf8(value);
}

std::optional<std::string> Win32Console::ReadFile(const std::wstring& path, std::size_t limit,
                                                  std::string& error) const {
    // Sharing for reading only makes the open fail while another process has the file open for
    // writing.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot be opened";
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        error = "not a regular file";
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        ::CloseHandle(file);
        error = "larger than " + std::to_string(limit / 1024) + " KiB";
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        text.append(buffer, got);
        if (text.size() > limit) break;  // grown since it was looked at
    }
    ::CloseHandle(file);
    if (!ok || text.size() > limit) {
        error = ok ? "larger than " + std::to_string(limit / 1024) + " KiB" : "cannot be read";
        return std::nullopt;
    }
    return text;
}

}  // namespace cli
