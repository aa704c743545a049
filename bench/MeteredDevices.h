// Device wrappers that pass every call through to the real backend and note each transfer:
// its direction, the bytes it moved and when it started and ended. The link benchmark reads
// the notes to tell what went over the wire during a measurement, and where the time went.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Devices.h"

namespace bench {

struct Transfer {
    bool write = false;
    std::size_t bytes = 0;      // moved
    std::size_t requested = 0;  // asked for
    std::uint64_t startUs = 0;
    std::uint64_t endUs = 0;
};

// Microseconds on the monotonic clock.
std::uint64_t NowUs();

class Meter {
  public:
    void Clear() { m_transfers.clear(); }
    void Add(const Transfer& transfer) { m_transfers.push_back(transfer); }
    const std::vector<Transfer>& Transfers() const { return m_transfers; }

  private:
    std::vector<Transfer> m_transfers;
};

class MeteredSerialPorts final : public platform::ISerialPorts {
  public:
    MeteredSerialPorts(platform::ISerialPorts& ports, Meter& meter)
        : m_ports(ports), m_meter(meter) {}
    std::unique_ptr<platform::ISerialPort> Open(const std::wstring& deviceName) override;

  private:
    platform::ISerialPorts& m_ports;
    Meter& m_meter;
};

class MeteredHidBus final : public platform::IHidBus {
  public:
    MeteredHidBus(platform::IHidBus& bus, Meter& meter) : m_bus(bus), m_meter(meter) {}

    platform::HidGuid GetHidGuid() override { return m_bus.GetHidGuid(); }
    bool OpenInterfaceSet(const platform::HidGuid& guid) override {
        return m_bus.OpenInterfaceSet(guid);
    }
    platform::HidEnumResult EnumInterface(unsigned index, std::wstring& devicePath) override {
        return m_bus.EnumInterface(index, devicePath);
    }
    void CloseInterfaceSet() override { m_bus.CloseInterfaceSet(); }
    std::unique_ptr<platform::IHidDevice> Open(const std::wstring& devicePath,
                                               bool overlapped) override;
    std::wstring AccessHint() const override { return m_bus.AccessHint(); }

  private:
    platform::IHidBus& m_bus;
    Meter& m_meter;
};

}  // namespace bench
