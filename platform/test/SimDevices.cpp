/*
 * Simulates serial ports and HID interfaces with a sim::Cleaner behind them, all in virtual time.
 * SimSerialPorts and SimHidBus open the handles; a handle passes a write to the cleaner at once
 * and queues the replies with their arrival times. A read moves the shared VirtualClock on to the
 * arrival or the deadline, so waiting takes no real time. Handles count themselves and their calls
 * in the object that opened them, which must outlive them. A cleaner's handle goes dead once the
 * cleaner is gone or its Attachment() differs from that at opening.
 */
#include "SimDevices.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "platform/CleanerUsbIds.h"

namespace testhost {

namespace {

// 10 bits a byte at 115200 baud, in microseconds (rounded up).
constexpr std::uint64_t kByteUs = (10 * 1000000 + 115199) / 115200;

// The clock counts milliseconds, too coarse for a byte that takes 87 us (10115199 / 115200), so
// serial times are kept in microseconds.
std::uint64_t NowUs(const VirtualClock& clock) {
    return clock.Now() * 1000;
}

// Moves the clock to the millisecond in which `us` falls, rounded up.
void AdvanceToUs(VirtualClock& clock, std::uint64_t us) {
    // An arrival at 87 us puts the clock at 1 ms; rounded down, it would stand before the byte it
    // waited for.
    clock.AdvanceTo((us + 999) / 1000);
}

}  // namespace

// --- Serial -------------------------------------------------------------------------------------

class SimSerialPort final : public platform::ISerialPort {
  public:
    SimSerialPort(SimSerialPorts& ports, bool wired)
        : m_ports(ports), m_wired(wired), m_attachment(ports.m_cleaner.Attachment()) {
        ++m_ports.openHandles;
    }
    ~SimSerialPort() override { --m_ports.openHandles; }
    SimSerialPort(const SimSerialPort&) = delete;
    SimSerialPort& operator=(const SimSerialPort&) = delete;

    bool PurgeInput() override {
        if (Dead()) return false;
        // Counted before the failure is played, so purges that fail count too.
        ++m_ports.purges;
        if (m_ports.purgeFails) return false;
        // Only bytes that are in by now are dropped; a reply still on its way stays queued and is
        // read later.
        const std::uint64_t now = NowUs(m_ports.m_clock);
        while (!m_input.empty() && m_input.front().second <= now) m_input.pop_front();
        return true;
    }

    std::size_t Write(const std::uint8_t* data, std::size_t length, std::uint32_t) override {
        if (Dead()) return 0;
        const std::uint64_t now = NowUs(m_ports.m_clock);
        if (!m_wired) return length;  // nobody listens, but the line takes the bytes
        // The cleaner sees the bytes at once; the time they need on the line only delays its
        // replies.
        const sim::WriteResult result = m_ports.m_cleaner.SerialWrite(data, length);
        // A write starts when the line is free. Two writes of 8 accepted bytes at time 0 are
        // through at 696 and 1392 us.
        const std::uint64_t arrived = std::max(now, m_lineFree) + result.accepted * kByteUs;
        m_lineFree = arrived;
        for (const sim::Transmission& t : result.replies) {
            std::uint64_t at = arrived + (std::uint64_t{t.delayMs} + m_ports.roundTripMs) * 1000;
            // A reply starts no earlier than the last queued byte. This keeps m_input in order of
            // arrival, which PurgeInput and Receive rely on when they look only at its front.
            if (!m_input.empty()) at = std::max(at, m_input.back().second);
            // Each byte is in one byte time after the one before: a reply due at 5000 us has its
            // first byte at 5087.
            for (std::uint8_t b : t.bytes) m_input.emplace_back(b, at += kByteUs);
        }
        return result.accepted;
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t length, std::uint32_t) override {
        return Receive(buffer, length, false);
    }

    std::size_t ReadFrame(std::uint8_t* buffer, std::size_t length, std::uint32_t) override {
        return Receive(buffer, length, true);
    }

    // Only counted: a read is over by the time it returns, so there is none waiting to be ended.
    void CancelIo() override { ++m_ports.cancels; }
    std::uint32_t RoundTripMs() const override { return m_ports.roundTripMs; }

    bool GetLineSettings(platform::SerialLineSettings& settings) override {
        if (m_ports.failGetLineSettings) return false;
        settings = m_line;
        return true;
    }
    bool SetLineSettings(const platform::SerialLineSettings& settings) override {
        if (m_ports.failSetLineSettings) return false;
        m_line = settings;
        // The handle keeps its own settings; this copy outlives it and shows the test what was
        // last set through any handle.
        m_ports.writtenLineSettings = settings;
        return true;
    }
    bool GetTimeouts(platform::SerialTimeouts& timeouts) override {
        if (m_ports.failGetTimeouts) return false;
        timeouts = m_timeouts;
        return true;
    }
    bool SetTimeouts(const platform::SerialTimeouts& timeouts) override {
        if (m_ports.failSetTimeouts) return false;
        m_timeouts = timeouts;
        m_ports.writtenTimeouts = timeouts;
        return true;
    }

  private:
    // A read of up to `length` bytes that ends when they are in or at the total deadline the
    // port's time-outs set for `length` bytes; a frame read ends as soon as its frame is in.
    std::size_t Receive(std::uint8_t* buffer, std::size_t length, bool frame) {
        // A dead handle returns at once, without moving the clock to the deadline.
        if (Dead() || length == 0) return 0;
        const std::uint64_t now = NowUs(m_ports.m_clock);
        const platform::SerialTimeouts& t = m_timeouts;
        // Without total time-outs a real port would wait for ever; here it returns what is in.
        // A port reached over the network waits for its round trip beyond its time-outs.
        const std::uint64_t totalMs =
            static_cast<std::uint64_t>(t.ReadTotalTimeoutMultiplier) * length +
            t.ReadTotalTimeoutConstant +
            (m_ports.roundTripMs == 0 ? 0 : platform::RemoteWaitAllowanceMs(m_ports.roundTripMs));
        // With multiplier 2, constant 100, 8 bytes and no round trip the deadline is 116 ms from
        // now.
        std::uint64_t end = now + totalMs * 1000;
        std::size_t wanted = length;
        if (frame) {
            // If no byte comes before the deadline, this stays 1 and the read ends empty at the
            // deadline.
            wanted = 1;
            if (!m_input.empty() && m_input.front().second <= end) {
                // The first byte is looked at but left in the queue; from it SerialFrameTarget
                // tells how many bytes to wait for.
                const std::uint8_t k = m_input.front().first;
                wanted = platform::SerialFrameTarget(&k, 1, length);
            }
        }
        // The read ends when its last wanted byte is in, but not before now, as queued bytes may
        // have arrived long ago. With too few bytes queued it runs to the deadline and returns
        // those that came.
        if (m_input.size() >= wanted)
            end = std::min(end, std::max(now, m_input[wanted - 1].second));
        AdvanceToUs(m_ports.m_clock, end);
        std::size_t count = 0;
        // Compared with `end` and not with the clock, which is rounded up: a byte that falls
        // between the two waits for the next read.
        while (count < wanted && !m_input.empty() && m_input.front().second <= end) {
            buffer[count++] = m_input.front().first;
            m_input.pop_front();
        }
        return count;
    }

    // A cleaner that disappeared leaves the handle that talked to it dead.
    bool Dead() const {
        const sim::Cleaner& c = m_ports.m_cleaner;
        // A cleaner unplugged and plugged in again is present but has another attachment, so the
        // old handle stays dead.
        return m_wired && (!c.IsPresent() || c.Attachment() != m_attachment);
    }

    SimSerialPorts& m_ports;
    bool m_wired;
    std::uint32_t m_attachment;
    // Set from m_ports, which must stay declared above, since members are initialised in the order
    // of declaration.
    platform::SerialLineSettings m_line = m_ports.initialLineSettings;
    platform::SerialTimeouts m_timeouts = m_ports.initialTimeouts;
    std::deque<std::pair<std::uint8_t, std::uint64_t>> m_input;  // byte, arrival in us
    // When the last byte written is through the line, in microseconds; a time in the past means
    // the line is idle.
    std::uint64_t m_lineFree = 0;
};

SimSerialPorts::SimSerialPorts(VirtualClock& clock, sim::Cleaner& cleaner)
    : m_clock(clock), m_cleaner(cleaner) {}

std::unique_ptr<platform::ISerialPort> SimSerialPorts::Open(const std::wstring& deviceName) {
    // Recorded before any check, so the test sees refused requests too.
    openRequests.push_back(deviceName);
    const std::wstring prefix = L"\\\\.\\";
    if (deviceName.rfind(prefix, 0) != 0) return nullptr;
    const std::wstring port = deviceName.substr(prefix.size());
    // Forgotten at each further open, so Connecting speaks only of the latest one.
    m_connecting.clear();
    if (!ports.contains(port) || busyPorts.contains(port)) return nullptr;
    // With 2 set, two opens fail while Connecting says true for the port, and the third goes
    // through.
    if (connectingOpens > 0) {
        --connectingOpens;
        m_connecting = deviceName;
        return nullptr;
    }
    // The other ports open as well, but take writes without a reply. An open does not mark the
    // port as busy; only busyPorts does.
    return std::make_unique<SimSerialPort>(*this, port == cleanerPort);
}

bool SimSerialPorts::InUse(const std::wstring& deviceName) {
    const std::wstring prefix = L"\\\\.\\";
    return deviceName.rfind(prefix, 0) == 0 && busyPorts.contains(deviceName.substr(prefix.size()));
}

bool SimSerialPorts::Connecting(const std::wstring& deviceName) {
    return !m_connecting.empty() && deviceName == m_connecting;
}

std::wstring SimSerialPorts::OpenFailure(const std::wstring& deviceName) {
    if (holder.empty() || !InUse(deviceName)) return {};
    // InUse has made sure of the "\\.\" prefix, whose four characters are cut off here: "COM3 is
    // in use by ...".
    return deviceName.substr(4) + L" is in use by " + holder;
}

// --- HID ----------------------------------------------------------------------------------------

class SimHidDevice final : public platform::IHidDevice {
  public:
    SimHidDevice(SimHidBus& bus, const SimHidInterface& hid, bool held)
        : m_bus(bus),
          m_held(held),
          m_hid(hid),
          m_attachment(bus.CleanerOf(hid).Attachment()),
          m_nextUnsolicited(bus.m_clock.Now() + bus.unsolicitedPeriodMs.value_or(0)) {
        ++m_bus.openHandles;
    }
    ~SimHidDevice() override {
        --m_bus.openHandles;
        // Only a handle opened overlapped has put its path in m_held; taking it out lets the next
        // such open succeed.
        if (m_held) m_bus.m_held.erase(m_bus.m_held.find(m_hid.path));
    }
    SimHidDevice(const SimHidDevice&) = delete;
    SimHidDevice& operator=(const SimHidDevice&) = delete;

    bool PurgeInput() override {
        if (Dead()) return false;
        ++m_bus.flushes;
        if (m_bus.flushFails) return false;
        const std::uint64_t now = m_bus.m_clock.Now();
        while (!m_input.empty() && m_input.front().second <= now) m_input.pop_front();
        // Unsolicited reports due by now are flushed too, without losing the beat: with a period
        // of 10, the next due at 20 and the clock at 35, the next moves to 40.
        if (const auto period = Talkative())
            while (m_nextUnsolicited <= now) m_nextUnsolicited += *period;
        return true;
    }

    std::size_t Write(const std::uint8_t* data, std::size_t length, std::uint32_t) override {
        if (Dead()) return 0;
        // A HID write must be exactly one output report long.
        if (length != OutLength()) return 0;
        // Another device takes any report of the right length and gives no reply.
        if (!m_hid.isCleaner) return length;
        const sim::WriteResult result = Cleaner().UsbWrite(data, length);
        const std::uint64_t now = m_bus.m_clock.Now();
        for (const sim::Transmission& t : result.replies) {
            std::uint64_t at = now + t.delayMs;
            // Keeps the queue in order of arrival, even when a later reply has the shorter delay.
            if (!m_input.empty()) at = std::max(at, m_input.back().second);
            m_input.emplace_back(t.bytes, at);
        }
        return result.accepted;
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override {
        if (Dead()) return 0;
        VirtualClock& clock = m_bus.m_clock;
        const std::uint64_t deadline = clock.Now() + pendingWaitMs;
        // The largest value stands for no reply queued.
        std::uint64_t next = m_input.empty() ? UINT64_MAX : m_input.front().second;
        const auto period = Talkative();
        // When both are due at the same time the reply goes first, and the unsolicited report is
        // left for the next read.
        const bool unsolicited = period && m_nextUnsolicited < next;
        if (unsolicited) next = m_nextUnsolicited;
        // What comes after the deadline stays queued; the read uses up its whole wait and returns
        // nothing.
        if (next > deadline) {
            clock.AdvanceTo(deadline);
            return 0;
        }
        clock.AdvanceTo(next);
        std::vector<std::uint8_t> report;
        if (unsolicited) {
            report = Cleaner().UnsolicitedReport();
            // Moves on by one period only, so reports that fell due between reads are handed out
            // one at a time and not skipped.
            m_nextUnsolicited += *period;
        } else {
            report = std::move(m_input.front().first);
            m_input.pop_front();
        }
        // A report longer than the buffer is cut, and its rest is lost, since it has already left
        // the queue.
        const std::size_t count = std::min(length, report.size());
        std::memcpy(buffer, report.data(), count);
        return count;
    }

    void CancelIo() override { ++m_bus.cancels; }

    bool GetAttributes(platform::HidAttributes& attributes) override {
        // Answered from the handle's own copy of the interface, so it works even after the cleaner
        // is gone.
        if (m_hid.attributesFail) return false;
        attributes.VendorID = m_hid.vendorId;
        attributes.ProductID = m_hid.productId;
        attributes.VersionNumber = 0x0100;
        return true;
    }
    bool GetPreparsedData(platform::HidPreparsedData& data) override {
        if (m_bus.failPreparsedData) return false;
        data.token = 0x5EED;
        // Goes up here and down in FreePreparsedData, so it is back at its start once all data was
        // given back.
        ++m_bus.preparsedHeld;
        return true;
    }
    bool GetCaps(const platform::HidPreparsedData& data, platform::HidCaps& caps) override {
        if (m_bus.failCaps || data.token != 0x5EED) return false;
        caps.InputReportByteLength = InLength();
        caps.OutputReportByteLength = OutLength();
        return true;
    }
    bool FreePreparsedData(platform::HidPreparsedData& data) override {
        if (data.token != 0x5EED) return false;
        // Counted as given back even when the call is then made to report failure.
        --m_bus.preparsedHeld;
        return !m_bus.failFreePreparsedData;
    }

  private:
    std::uint16_t InLength() const { return m_hid.isCleaner ? Cleaner().usbInReportLength : 9; }
    std::uint16_t OutLength() const { return m_hid.isCleaner ? Cleaner().usbOutReportLength : 9; }
    std::optional<std::uint32_t> Talkative() const {
        const auto period = m_bus.unsolicitedPeriodMs;
        // A period of 0 means no unsolicited reports; taken as a period, it would keep the loop in
        // PurgeInput from ending.
        if (!m_hid.isCleaner || !period || *period == 0) return std::nullopt;
        return period;
    }
    sim::Cleaner& Cleaner() const { return m_bus.CleanerOf(m_hid); }
    bool Dead() const {
        const sim::Cleaner& c = Cleaner();
        return m_hid.isCleaner && (!c.IsPresent() || c.Attachment() != m_attachment);
    }

    SimHidBus& m_bus;
    bool m_held;
    // A copy, so an open handle does not depend on its entry in the bus's `interfaces` staying in
    // place.
    SimHidInterface m_hid;
    std::uint32_t m_attachment;
    std::uint64_t m_nextUnsolicited;
    std::deque<std::pair<std::vector<std::uint8_t>, std::uint64_t>> m_input;  // report, arrival
};

// Another device comes first, so the cleaner is found at index 1 and code that looks only at index
// 0 misses it.
SimHidBus::SimHidBus(VirtualClock& clock, sim::Cleaner& cleaner)
    : interfaces{OtherInterface(1), CleanerInterface()}, m_clock(clock), m_cleaner(cleaner) {}

// The number keeps the paths of several cleaners apart; Find and m_held tell interfaces apart by
// path alone.
std::wstring SimHidBus::CleanerPath(int number) {
    wchar_t ids[24];
    std::swprintf(ids, std::size(ids), L"vid_%04x&pid_%04x", platform::kCleanerVendorId,
                  platform::kCleanerProductId);
    return L"\\\\?\\hid#" + std::wstring(ids) + L"#7&1a2b3c4d&0&000" + std::to_wstring(number) +
           L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
}

SimHidInterface SimHidBus::CleanerInterface(int number) {
    SimHidInterface hid;
    hid.path = CleanerPath(number);
    hid.vendorId = platform::kCleanerVendorId;
    hid.productId = platform::kCleanerProductId;
    hid.isCleaner = true;
    return hid;
}

SimHidInterface SimHidBus::OtherInterface(int number, std::uint16_t vendorId,
                                          std::uint16_t productId) {
    SimHidInterface hid;
    hid.path = L"\\\\?\\hid#vid_other#" + std::to_wstring(number) + L"#{4d1e55b2}";
    hid.vendorId = vendorId;
    hid.productId = productId;
    return hid;
}

platform::HidGuid SimHidBus::GetHidGuid() {
    // The HID class GUID 4D1E55B2-F16F-11CF-88CB-001111000030 in its in-memory byte order.
    return {{0xB2, 0x55, 0x1E, 0x4D, 0x6F, 0xF1, 0xCF, 0x11, 0x88, 0xCB, 0x00, 0x11, 0x11, 0x00,
             0x00, 0x30}};
}

bool SimHidBus::OpenInterfaceSet(const platform::HidGuid& guid) {
    if (openSetFails || std::memcmp(guid.bytes, GetHidGuid().bytes, sizeof guid.bytes) != 0)
        return false;
    // Counts only sets that were really opened, so a failed open must not be followed by
    // CloseInterfaceSet.
    ++openSets;
    return true;
}

sim::Cleaner& SimHidBus::CleanerOf(const SimHidInterface& hid) const {
    // An interface without a cleaner of its own shares the one given to the bus.
    return hid.cleaner != nullptr ? *hid.cleaner : m_cleaner;
}

bool SimHidBus::Visible(const SimHidInterface& hid) const {
    return !hid.isCleaner || CleanerOf(hid).IsPresent();
}

platform::HidEnumResult SimHidBus::EnumInterface(unsigned index, std::wstring& devicePath) {
    enumeratedIndexes.push_back(index);
    // A cleaner that disappeared is no member of the set.
    unsigned seen = 0;
    for (const SimHidInterface& hid : interfaces) {
        if (!Visible(hid)) continue;
        // Only visible interfaces use up an index: when a cleaner goes, those after it move down
        // by one, even in the middle of an enumeration.
        if (seen++ != index) continue;
        // An interface that fails still has its index, so a caller can go on to the one after it.
        if (hid.enumFails) return platform::HidEnumResult::kError;
        if (hid.detailFails) return platform::HidEnumResult::kDetailFailed;
        devicePath = hid.path;
        return platform::HidEnumResult::kOk;
    }
    return platform::HidEnumResult::kNoMoreItems;
}

void SimHidBus::CloseInterfaceSet() {
    --openSets;
}

// The pointer leads into `interfaces` and holds only until that changes; Open has the handle copy
// the entry at once. A cleaner that is gone is not found, so opening its path fails.
const SimHidInterface* SimHidBus::Find(const std::wstring& path) const {
    for (const SimHidInterface& hid : interfaces)
        if (hid.path == path && Visible(hid)) return &hid;
    return nullptr;
}

std::unique_ptr<platform::IHidDevice> SimHidBus::Open(const std::wstring& devicePath,
                                                      bool overlapped) {
    openRequests.emplace_back(devicePath, overlapped);
    const SimHidInterface* hid = Find(devicePath);
    if (hid == nullptr || hid->openFails || (overlapped && hid->overlappedOpenFails))
        return nullptr;
    // Only an overlapped open claims the interface. One that is not overlapped succeeds even while
    // the interface is in use, and does not block others.
    if (overlapped && InUse(devicePath)) return nullptr;
    if (overlapped) m_held.insert(devicePath);
    return std::make_unique<SimHidDevice>(*this, *hid, overlapped);
}

bool SimHidBus::InUse(const std::wstring& devicePath) {
    const SimHidInterface* hid = Find(devicePath);
    // m_held is asked even when the path is not found: a dead handle keeps its claim until it is
    // destroyed, so a cleaner that returns under the same path is still in use.
    return (hid != nullptr && hid->heldElsewhere) || m_held.contains(devicePath);
}

}  // namespace testhost
