// One open hidraw node (or a socket standing in for one). Reads and writes carry the report
// ID byte first, as on Windows: for a device that numbers no reports the ID 0 is added to each
// report read, and hidraw drops it from each report written.
#pragma once

#include <optional>
#include <string>

#include "UniqueFd.h"
#include "platform/Devices.h"
#include "platform/HidReportDescriptor.h"

namespace posix {

class PosixHidDevice final : public platform::IHidDevice {
  public:
    // `uevent` and `descriptor` are the HID device's sysfs texts (empty when unreadable).
    PosixHidDevice(UniqueFd fd, bool socket, std::optional<std::string> uevent,
                   std::optional<std::string> descriptor);

    bool PurgeInput() override;
    std::size_t Write(const std::uint8_t* data, std::size_t length,
                      std::uint32_t pendingWaitMs) override;
    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override;
    void CancelIo() override {}  // transfers end before Read and Write return

    bool GetAttributes(platform::HidAttributes& attributes) override;
    bool GetPreparsedData(platform::HidPreparsedData& data) override;
    bool GetCaps(const platform::HidPreparsedData& data, platform::HidCaps& caps) override;
    bool FreePreparsedData(platform::HidPreparsedData& data) override;

  private:
    // One report into `buffer`, without waiting; -1 when none is there, -2 when the device
    // is gone.
    long ReceiveOne(std::uint8_t* buffer, std::size_t length);

    UniqueFd m_fd;
    bool m_socket;
    bool m_gone = false;
    std::optional<std::string> m_uevent;
    bool m_parsed = false;
    platform::HidReportLengths m_lengths;
    std::uintptr_t m_preparsedToken = 0;
};

}  // namespace posix
