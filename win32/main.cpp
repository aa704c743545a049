// QuiveltaUSB.exe: the controller window on the plain Win32 API.
#include <windows.h>
// shellapi.h builds on the types of windows.h.
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/QuiveltaUSBApp.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32HidBus.h"
#include "platform/win32/Win32SerialPorts.h"
#include "platform/win32/Win32TextCodec.h"
#include "win32/HostText.h"
#include "win32/SelfTest.h"
#include "win32/Win32Shell.h"
#include "win32/Win32WindowHost.h"

namespace {

std::wstring ModulePath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"QuiveltaUSB";
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

std::optional<win32::SelfTestOptions> SelfTestRequest() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr) return std::nullopt;
    std::optional<win32::SelfTestOptions> options = win32::ParseSelfTestArguments(argc, argv);
    ::LocalFree(argv);
    return options;
}

}  // namespace

// `arguments` is the command line without the program's own path.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int) {
    win32::Win32Clock clock;
    win32::Win32SerialPorts serialPorts;
    win32::Win32HidBus hidBus;
    win32::Win32FileSystem files;
    win32::Win32TextCodec codec;
    win32::Win32WindowHost host(instance, win32::ProgramTitle(ModulePath()));
    platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};

    win32::Win32Shell shell(host);
    std::unique_ptr<win32::SelfTestDriver> selfTest;
    if (std::optional<win32::SelfTestOptions> options = SelfTestRequest()) {
        selfTest = std::make_unique<win32::SelfTestDriver>(host, std::move(*options));
        shell.SetCompanion(selfTest.get());
    }

    CQuiveltaUSBApp app(shell, platform, arguments != nullptr ? arguments : L"");
    app.InitInstance();
    return selfTest ? selfTest->ExitCode() : 0;
}
