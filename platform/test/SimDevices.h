// COM ports and a HID bus that connect the core to a simulated cleaner in virtual time.
//
// Serial bytes travel at 115200 baud, 8N1 (10 bits a byte); a read of L bytes ends when L bytes
// are in or at the total deadline the core set in the port time-outs, and moves the virtual
// clock to that moment. HID reports travel whole, one per read; a read waits at most the wait it
// is given. The cleaner starts its reply a few milliseconds after the command, so the discard of
// unread input right after a write never drops it, and sends its replies one after another, in
// the order of the commands. Both sides record what the core did to them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VirtualClock.h"
#include "platform/Devices.h"
#include "sim/Cleaner.h"

namespace testhost {

class SimSerialPorts final : public platform::ISerialPorts {
  public:
    SimSerialPorts(VirtualClock& clock, sim::Cleaner& cleaner);

    std::unique_ptr<platform::ISerialPort> Open(const std::wstring& deviceName) override;
    bool InUse(const std::wstring& deviceName) override;
    bool Connecting(const std::wstring& deviceName) override;
    std::wstring OpenFailure(const std::wstring& deviceName) override;

    // Configuration.
    std::set<std::wstring> ports{L"COM1", L"COM2", L"COM3"};  // present ports
    std::wstring cleanerPort = L"COM1";                       // where the cleaner is wired
    std::set<std::wstring> busyPorts;                         // held by another program
    std::wstring holder;  // who holds the busy ports, when the platform can tell
    // Opens of a present, free port that find it still connecting, as a device server's does.
    int connectingOpens = 0;
    bool failGetLineSettings = false;
    bool failSetLineSettings = false;
    bool failGetTimeouts = false;
    bool failSetTimeouts = false;
    // The discard reports failure and drops nothing.
    bool purgeFails = false;
    // A port reached over the network: every reply comes this much later, the port tells it
    // as its round trip, and its reads wait for it beyond their time-outs as a device server's
    // port does.
    std::uint32_t roundTripMs = 0;
    // What the port reports before the core changes anything.
    platform::SerialLineSettings initialLineSettings;
    platform::SerialTimeouts initialTimeouts;

    // Records.
    std::vector<std::wstring> openRequests;  // every device name asked for
    std::optional<platform::SerialLineSettings> writtenLineSettings;
    std::optional<platform::SerialTimeouts> writtenTimeouts;
    int openHandles = 0;
    int purges = 0;
    int cancels = 0;

  private:
    friend class SimSerialPort;
    std::wstring m_connecting;  // the port the last Open found connecting
    VirtualClock& m_clock;
    sim::Cleaner& m_cleaner;
};

// One HID interface on the simulated bus.
struct SimHidInterface {
    std::wstring path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    bool isCleaner = false;            // reports go to and come from the simulated cleaner
    bool openFails = false;            // the device cannot be opened
    bool overlappedOpenFails = false;  // it opens for the search but not for overlapped I/O
    bool attributesFail = false;       // its attributes cannot be read
    bool detailFails = false;          // its detail record cannot be read
    bool enumFails = false;            // enumerating it fails with an error other than "no more"
    bool heldElsewhere = false;        // another program has it open for exchanges
    // The cleaner behind a cleaner interface when it is not the bus's own (several cleaners on
    // one bus); not owned.
    sim::Cleaner* cleaner = nullptr;
};

class SimHidBus final : public platform::IHidBus {
  public:
    SimHidBus(VirtualClock& clock, sim::Cleaner& cleaner);

    // The path of a cleaner interface, numbered to tell several apart.
    static std::wstring CleanerPath(int number = 1);
    static SimHidInterface CleanerInterface(int number = 1);
    static SimHidInterface OtherInterface(int number, std::uint16_t vendorId = 0x046D,
                                          std::uint16_t productId = 0xC31C);

    platform::HidGuid GetHidGuid() override;
    bool OpenInterfaceSet(const platform::HidGuid& guid) override;
    platform::HidEnumResult EnumInterface(unsigned index, std::wstring& devicePath) override;
    void CloseInterfaceSet() override;
    std::unique_ptr<platform::IHidDevice> Open(const std::wstring& devicePath,
                                               bool overlapped) override;
    bool InUse(const std::wstring& devicePath) override;
    std::wstring AccessHint() const override { return accessHint; }

    // Configuration. By default a keyboard, then the cleaner.
    std::vector<SimHidInterface> interfaces;
    bool openSetFails = false;
    bool failPreparsedData = false;
    bool failCaps = false;
    bool failFreePreparsedData = false;
    // The flush of unread reports reports failure and leaves them queued, as Wine's
    // HidD_FlushQueue does.
    bool flushFails = false;
    std::wstring accessHint;
    // A talkative cleaner sends an input report of its own this often.
    std::optional<std::uint32_t> unsolicitedPeriodMs;

    // Records.
    std::vector<unsigned> enumeratedIndexes;
    std::vector<std::pair<std::wstring, bool>> openRequests;  // path, overlapped
    int openHandles = 0;
    int openSets = 0;  // sets opened and not closed
    int preparsedHeld = 0;
    int flushes = 0;
    int cancels = 0;

  private:
    friend class SimHidDevice;
    const SimHidInterface* Find(const std::wstring& path) const;
    sim::Cleaner& CleanerOf(const SimHidInterface& hid) const;
    bool Visible(const SimHidInterface& hid) const;

    VirtualClock& m_clock;
    sim::Cleaner& m_cleaner;
    std::multiset<std::wstring> m_held;  // paths of devices open for exchanges on this bus
};

}  // namespace testhost
