// One open hidraw node (or a socket standing in for one: the same read(2) and write(2) serve
// both). Reads and writes carry the report ID byte first, as on Windows: for a device that
// numbers no reports the ID 0 is added to each report read, and hidraw drops it from each
// report written. The descriptor is in blocking mode, as hidraw's writes are whatever its
// mode: a read is made only once poll() has seen a report, and writes are bounded by the
// report writer's wait.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ReportWriter.h"
#include "UniqueFd.h"
#include "platform/Devices.h"
#include "platform/HidReportDescriptor.h"

namespace posix {

class PosixHidDevice final : public platform::IHidDevice {
  public:
    // `uevent` and `descriptor` are the HID device's sysfs texts (empty when unreadable);
    // `lock`, when valid, holds the device for this program until the device is closed.
    PosixHidDevice(UniqueFd fd, std::optional<std::string> uevent,
                   std::optional<std::string> descriptor, UniqueFd lock = UniqueFd());

    bool PurgeInput() override;
    std::size_t Write(const std::uint8_t* data, std::size_t length,
                      std::uint32_t pendingWaitMs) override;
    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override;
    // Reads end before Read returns; a write given up goes on in the writer, which keeps the
    // descriptor open until it ends.
    void CancelIo() override {}

    bool GetAttributes(platform::HidAttributes& attributes) override;
    bool GetPreparsedData(platform::HidPreparsedData& data) override;
    bool GetCaps(const platform::HidPreparsedData& data, platform::HidCaps& caps) override;
    bool FreePreparsedData(platform::HidPreparsedData& data) override;

  private:
    // One report into `buffer`, without waiting; -1 when none is there, -2 when the device
    // is gone.
    long ReceiveOne(std::uint8_t* buffer, std::size_t length);

    UniqueFd m_lock;  // first in, last out: released once the device is closed
    std::shared_ptr<UniqueFd> m_fd;
    std::unique_ptr<ReportWriter> m_writer;     // made with the first write
    std::unique_ptr<std::uint8_t[]> m_scratch;  // where a purge reads reports to drop
    bool m_gone = false;
    std::optional<std::string> m_uevent;
    bool m_parsed = false;
    platform::HidReportLengths m_lengths;
    std::uintptr_t m_preparsedToken = 0;
};

}  // namespace posix
