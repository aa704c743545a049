// quivelta.exe: the command line over the Win32 serial and HID backends, a console program.
#include "../Main.h"

#include <string>
#include <vector>

#include "../Utf8.h"
#include "Win32Console.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32HidBus.h"
#include "platform/win32/Win32SerialPorts.h"
#include "platform/win32/Win32TextCodec.h"

// Converts the UTF-16 arguments after the program name to UTF-8 and runs cli::Main over the Win32
// backends, returning its result as the exit status. The last field of Backends, which the Linux
// entry point fills from its UdevMonitor, is null here.
int wmain(int argc, wchar_t* argv[]) {
    cli::Win32Console console;
    win32::Win32Clock clock;
    win32::Win32SerialPorts serialPorts;
    win32::Win32HidBus hidBus;
    win32::Win32FileSystem files;
    win32::Win32TextCodec codec;
    cli::Backends backends{clock, serialPorts, hidBus, files, codec, nullptr};
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(cli::ToUtf8(argv[i]));
    return cli::Main(arguments, backends, console);
}
