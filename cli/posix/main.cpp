// quivelta for Linux: the command line over the POSIX serial and hidraw backends.
#include "../Main.h"

#include <memory>
#include <string>
#include <vector>

#include "PosixClock.h"
#include "PosixConsole.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "UdevMonitor.h"

// Builds the console and the backends as locals of main, lends them to cli::Main through Backends
// and returns its result as the exit status. The console comes first, so its signal handlers are
// in place before any backend is built.
int main(int argc, char* argv[]) {
    cli::PosixConsole console;
    posix::PosixClock clock;
    posix::PosixSerialPorts serialPorts;
    posix::PosixHidBus hidBus;
    posix::PosixFileSystem files;
    platform::Windows1252Codec codec;
    const std::unique_ptr<posix::UdevMonitor> monitor = posix::UdevMonitor::Create();
    cli::Backends backends{clock, serialPorts, hidBus, files, codec, monitor.get()};
    return cli::Main(std::vector<std::string>(argv + 1, argv + argc), backends, console);
}
