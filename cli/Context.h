// What every command is given: the devices, clock, files and text of the system it runs on, the
// console, the global options, and the window it drives once it opens the link.
#pragma once

#include <memory>
#include <string>

#include "Console.h"
#include "ConsoleHost.h"
#include "CountingFileSystem.h"
#include "Failure.h"
#include "Session.h"
#include "platform/DeviceMonitor.h"
#include "platform/Platform.h"

namespace cli {

struct Backends {
    platform::IClock& clock;
    platform::ISerialPorts& serialPorts;
    platform::IHidBus& hidBus;
    platform::IFileSystem& files;
    const platform::ITextCodec& codec;
    // Tells when cleaners come and go; null where the system has none (they are then looked
    // for once a second).
    platform::IDeviceMonitor* deviceMonitor;
};

class Context {
  public:
    // `usbChoice`: which cleaner "USB" means (a device path or an ESN); empty for the first
    // free one.
    Context(Backends& backends, IConsole& console, std::wstring port, bool verbose,
            std::wstring usbChoice = L"");

    // The window on the chosen link, connected and read out.
    Session& Open();
    // The window of the opened session; null before Open.
    const CQuiveltaUSBDlg* Window() const;

    // Fails, before anything is sent, when a confirmation would be needed and cannot be asked:
    // no --yes and standard input is no terminal.
    void RequireConfirmable(bool yes, const std::string& what) const;
    // --yes, or the question asked on the terminal and answered y or yes; an interruption at
    // the question fails.
    bool Confirm(const std::wstring& question, bool yes);

    // Fails when standard output cannot be written (a closed reader has ended the program).
    void Out(const std::string& text);
    void Err(const std::string& text) { console.Err(text); }

    Backends& backends;
    IConsole& console;
    const std::wstring port;
    const std::wstring usbChoice;
    const bool verbose;
    CountingFileSystem files;
    ConsoleHost host;
    platform::Platform platform;

  private:
    std::unique_ptr<Session> m_session;
};

}  // namespace cli
