/*
 * Wraps serial ports and HID devices so that their reads and writes are logged to a shared Meter,
 * each with its direction, bytes moved, bytes asked for, and start and end times. The Open
 * functions put a wrapper round the device that the underlying port list or bus returns, and the
 * caller uses it through the same interface. Control calls pass through without an entry. The
 * meter is held by reference, so it must outlive every device opened here.
 */
#include "MeteredDevices.h"

#include <chrono>

namespace bench {

namespace {

// Notes the transfers of any device type; everything else goes straight through.
template <typename Interface>
class Metered : public Interface {
  public:
    // Takes over the device, which is closed to other owners from here on and destroyed with the
    // wrapper.
    Metered(std::unique_ptr<Interface> device, Meter& meter)
        : m_device(std::move(device)), m_meter(meter) {}

    bool PurgeInput() override { return m_device->PurgeInput(); }
    std::size_t Write(const std::uint8_t* data, std::size_t length,
                      std::uint32_t pendingWaitMs) override {
        const std::uint64_t start = NowUs();
        const std::size_t written = m_device->Write(data, length, pendingWaitMs);
        // The end time is taken here, after the device call has returned, so the interval covers
        // that call and not the logging.
        m_meter.Add({true, written, length, start, NowUs()});
        return written;
    }
    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override {
        const std::uint64_t start = NowUs();
        const std::size_t got = m_device->Read(buffer, length, pendingWaitMs);
        // A read that brings nothing is logged too, with 0 bytes, so time spent waiting stays
        // visible. A read of 8 bytes that gets 3 is logged as 3 of 8.
        m_meter.Add({false, got, length, start, NowUs()});
        return got;
    }
    void CancelIo() override { m_device->CancelIo(); }

  protected:
    std::unique_ptr<Interface> m_device;
    Meter& m_meter;
};

class MeteredSerialPort final : public Metered<platform::ISerialPort> {
  public:
    using Metered::Metered;
    // Timed here because the shared template covers only Read and Write. The call goes to the
    // wrapped device, so a frame makes one entry however many reads the device needs inside.
    std::size_t ReadFrame(std::uint8_t* buffer, std::size_t length,
                          std::uint32_t pendingWaitMs) override {
        const std::uint64_t start = NowUs();
        const std::size_t got = m_device->ReadFrame(buffer, length, pendingWaitMs);
        m_meter.Add({false, got, length, start, NowUs()});
        return got;
    }
    bool GetLineSettings(platform::SerialLineSettings& settings) override {
        return m_device->GetLineSettings(settings);
    }
    bool SetLineSettings(const platform::SerialLineSettings& settings) override {
        return m_device->SetLineSettings(settings);
    }
    bool GetTimeouts(platform::SerialTimeouts& timeouts) override {
        return m_device->GetTimeouts(timeouts);
    }
    bool SetTimeouts(const platform::SerialTimeouts& timeouts) override {
        return m_device->SetTimeouts(timeouts);
    }
};

class MeteredHidDevice final : public Metered<platform::IHidDevice> {
  public:
    using Metered::Metered;
    bool GetAttributes(platform::HidAttributes& attributes) override {
        return m_device->GetAttributes(attributes);
    }
    bool GetPreparsedData(platform::HidPreparsedData& data) override {
        return m_device->GetPreparsedData(data);
    }
    bool GetCaps(const platform::HidPreparsedData& data, platform::HidCaps& caps) override {
        return m_device->GetCaps(data, caps);
    }
    bool FreePreparsedData(platform::HidPreparsedData& data) override {
        return m_device->FreePreparsedData(data);
    }
};

}  // namespace

// Uses the steady clock, so differences between two calls are unaffected by changes to the system
// time; the value itself is not a time of day.
std::uint64_t NowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::unique_ptr<platform::ISerialPort> MeteredSerialPorts::Open(const std::wstring& deviceName) {
    std::unique_ptr<platform::ISerialPort> port = m_ports.Open(deviceName);
    // A failed open must stay null: a wrapper round nothing would look like an open port and
    // dereference null on first use.
    if (!port) return nullptr;
    return std::make_unique<MeteredSerialPort>(std::move(port), m_meter);
}

std::unique_ptr<platform::IHidDevice> MeteredHidBus::Open(const std::wstring& devicePath,
                                                          bool overlapped) {
    std::unique_ptr<platform::IHidDevice> device = m_bus.Open(devicePath, overlapped);
    if (!device) return nullptr;
    return std::make_unique<MeteredHidDevice>(std::move(device), m_meter);
}

}  // namespace bench
