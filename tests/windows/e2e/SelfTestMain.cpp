// QuiveltaUSB.exe with the end-to-end driver (see SelfTest.h), the layout check (see
// LayoutCheck.h) and the live chart check (see ChartCheck.h), for the Wine runs of the test
// scripts; the shipped program has none of them.
#include <windows.h>
// shellapi.h builds on the types of windows.h.
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ChartCheck.h"
#include "LayoutCheck.h"
#include "SelfTest.h"
#include "SelfTestWindowHost.h"
#include "win32/Program.h"

namespace {

// The options of the test the command line asks for, parsed by `parse`.
template <typename Options>
std::optional<Options> Request(std::optional<Options> (*parse)(int, const wchar_t* const*)) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr) return std::nullopt;
    std::optional<Options> options = parse(argc, argv);
    ::LocalFree(argv);
    return options;
}

// Runs the program with `Driver` beside its window; the driver's exit code.
template <typename Driver, typename Options>
int RunWith(HINSTANCE instance, const wchar_t* arguments, const Options& options) {
    std::unique_ptr<Driver> driver;
    win32::RunProgram(instance, arguments, [&](win32::Win32WindowHost& host) {
        driver = std::make_unique<Driver>(host, options);
        return driver.get();
    });
    return driver ? driver->ExitCode() : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int) {
    if (auto layout = Request(&win32::ParseLayoutCheckArguments)) {
        return RunWith<win32::LayoutCheckDriver>(instance, arguments != nullptr ? arguments : L"",
                                                 *layout);
    }
    if (auto chart = Request(&win32::ParseChartCheckArguments)) {
        return RunWith<win32::ChartCheckDriver>(instance, arguments != nullptr ? arguments : L"",
                                                *chart);
    }
    std::optional<win32::SelfTestOptions> options = Request(&win32::ParseSelfTestArguments);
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
