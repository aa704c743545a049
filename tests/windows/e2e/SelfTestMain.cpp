// QuiveltaUSB.exe with the end-to-end driver (see SelfTest.h), for the Wine run of the test
// script; the shipped program is built without it.
#include <windows.h>
// shellapi.h builds on the types of windows.h.
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "SelfTest.h"
#include "SelfTestWindowHost.h"
#include "win32/Program.h"

namespace {

std::optional<win32::SelfTestOptions> SelfTestRequest() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr) return std::nullopt;
    std::optional<win32::SelfTestOptions> options = win32::ParseSelfTestArguments(argc, argv);
    ::LocalFree(argv);
    return options;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int) {
    std::optional<win32::SelfTestOptions> options = SelfTestRequest();
    if (!options) return 3;  // the driver needs its port and log file
    std::unique_ptr<win32::SelfTestDriver> driver;
    win32::RunProgram(
        instance, arguments != nullptr ? arguments : L"",
        [&](win32::Win32WindowHost& host) {
            driver = std::make_unique<win32::SelfTestDriver>(host, *options);
            return driver.get();
        },
        [&](HINSTANCE programInstance,
            std::wstring title) -> std::unique_ptr<win32::Win32WindowHost> {
            return std::make_unique<win32::SelfTestWindowHost>(programInstance, std::move(title),
                                                               options->logFile);
        });
    return driver ? driver->ExitCode() : 1;
}
