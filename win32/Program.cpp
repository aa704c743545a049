/*
 * Builds the Win32 backends, the window host and the shell, then starts the application object on
 * them, with a message box title derived from the executable's path.
 */
#include "win32/Program.h"

#include <memory>
#include <vector>

#include "app/QuiveltaUSBApp.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32HidBus.h"
#include "platform/win32/Win32SerialPorts.h"
#include "platform/win32/Win32TextCodec.h"
#include "win32/HostText.h"

namespace win32 {

namespace {

std::wstring ModulePath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"QuiveltaUSB";
        // A result equal to the buffer size means the path was cut: 300 characters in a buffer of
        // 260 return 260, so the loop retries with 520.
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

}  // namespace

void RunProgram(HINSTANCE instance, const std::wstring& arguments,
                const CompanionFactory& companion, const WindowHostFactory& windowHost) {
    // Locals are destroyed in reverse order, so the shell goes before the host it refers to.
    Win32Clock clock;
    Win32SerialPorts serialPorts;
    Win32HidBus hidBus;
    Win32FileSystem files;
    Win32TextCodec codec;
    const std::wstring title = ProgramTitle(ModulePath());
    const std::unique_ptr<Win32WindowHost> hostOwner =
        windowHost ? windowHost(instance, title)
                   : std::make_unique<Win32WindowHost>(instance, title);
    Win32WindowHost& host = *hostOwner;
    platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};

    Win32Shell shell(host);
    // The shell keeps a bare pointer and never deletes it; null means no companion.
    if (companion) shell.SetCompanion(companion(host));

    CQuiveltaUSBApp app(shell, platform, arguments);
    app.InitInstance();
}

}  // namespace win32
