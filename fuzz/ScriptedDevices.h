// A cleaner that answers with whatever a fuzz input says: device handles for both links that
// hand out scripted reply frames of any length and content, and the HID bus and COM ports that
// open them, so the window connects through its own code.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VirtualClock.h"
#include "platform/Devices.h"

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// What the device on the far end of either link sends, shared by every handle opened to it.
struct ReplyScript {
    // Frames handed out by the next reads, in order, whatever was written.
    std::deque<Bytes> replies;
    // Called with every frame written; a frame it returns is read before the queued ones.
    std::function<std::optional<Bytes>(const std::uint8_t* frame, std::size_t length)> onWrite;
    // The next writes take one byte less than they were given.
    int shortWrites = 0;
    // A gone device: every transfer on it fails.
    bool gone = false;

    // Records.
    std::vector<Bytes> written;
    Bytes lastRead;  // what the latest read delivered
    int openHandles = 0;
};

// A serial reply frame: count byte, then the data (at most 255 bytes).
Bytes SerialFrame(const Bytes& data);
// A USB input report of `reportLength` bytes: report ID 0, the data, zeros after it.
Bytes UsbReport(const Bytes& data, std::size_t reportLength);

class ScriptedHidBus final : public platform::IHidBus {
  public:
    ScriptedHidBus(testhost::VirtualClock& clock, ReplyScript& script)
        : m_clock(clock), m_script(script) {}

    // The capabilities the cleaner's interface reports, report ID byte included.
    platform::HidCaps caps{65, 65};

    platform::HidGuid GetHidGuid() override { return {}; }
    bool OpenInterfaceSet(const platform::HidGuid&) override { return true; }
    platform::HidEnumResult EnumInterface(unsigned index, std::wstring& devicePath) override;
    void CloseInterfaceSet() override {}
    std::unique_ptr<platform::IHidDevice> Open(const std::wstring& devicePath,
                                               bool overlapped) override;

  private:
    testhost::VirtualClock& m_clock;
    ReplyScript& m_script;
};

class ScriptedSerialPorts final : public platform::ISerialPorts {
  public:
    ScriptedSerialPorts(testhost::VirtualClock& clock, ReplyScript& script)
        : m_clock(clock), m_script(script) {}

    // Any port name opens the scripted cleaner.
    std::unique_ptr<platform::ISerialPort> Open(const std::wstring& deviceName) override;

  private:
    testhost::VirtualClock& m_clock;
    ReplyScript& m_script;
};

}  // namespace fuzz
