// A controller window on the headless host in virtual time, wired to the scripted cleaner
// instead of the simulator, for the fuzz targets that go through the window.
#pragma once

#include <memory>

#include "MemoryFileSystem.h"
#include "ScriptedDevices.h"
#include "TestWindowHost.h"
#include "VirtualClock.h"
#include "platform/Platform.h"
#include "platform/TextCodec.h"
#include "window/QuiveltaUSBDlg.h"

namespace fuzz {

class WindowRig {
  public:
    explicit WindowRig(bool serviceLayout);
    ~WindowRig();
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    // Opens the link through the window's own connection code, with the given capabilities on
    // USB; false when the window refused it.
    bool Connect(bool usb, platform::HidCaps caps);
    // What holds whatever happened: one handle at most, and an open link has its buffers.
    void CheckLinkState() const;

    testhost::VirtualClock clock;
    testhost::TestWindowHost host{clock};
    ReplyScript script;
    ScriptedHidBus hidBus{clock, script};
    ScriptedSerialPorts serialPorts{clock, script};
    testhost::MemoryFileSystem files;
    platform::Windows1252Codec codec;
    platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};
    std::unique_ptr<CQuiveltaUSBDlg> dlg;
};

}  // namespace fuzz
