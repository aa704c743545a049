// One open COM port: a terminal device in raw mode.
#pragma once

#include <string>

#include "UniqueFd.h"
#include "UucpLock.h"
#include "platform/Devices.h"

namespace posix {

class PosixSerialPort final : public platform::ISerialPort {
  public:
    // Opens `path` for reading and writing, exclusively; null when that fails, with the program
    // that holds the port in `holder` when another one does.
    static std::unique_ptr<PosixSerialPort> Open(const std::string& path, std::string& holder);
    ~PosixSerialPort() override;

    bool PurgeInput() override;
    std::size_t Write(const std::uint8_t* data, std::size_t length,
                      std::uint32_t pendingWaitMs) override;
    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override;
    std::size_t ReadFrame(std::uint8_t* buffer, std::size_t length,
                          std::uint32_t pendingWaitMs) override;
    void CancelIo() override {}  // transfers end before Read and Write return

    bool GetLineSettings(platform::SerialLineSettings& settings) override;
    bool SetLineSettings(const platform::SerialLineSettings& settings) override;
    bool GetTimeouts(platform::SerialTimeouts& timeouts) override;
    bool SetTimeouts(const platform::SerialTimeouts& timeouts) override;

  private:
    explicit PosixSerialPort(UniqueFd fd);
    // A read of up to `length` bytes under the port's time-outs; a frame read ends at its frame.
    std::size_t Receive(std::uint8_t* buffer, std::size_t length, bool frame);
    // The device hung up or failed: every later transfer fails at once.
    std::size_t Fail(std::size_t done);

    UniqueFd m_fd;
    UucpLock m_lock;
    bool m_exclusive = false;  // TIOCEXCL set, cleared again at the close
    bool m_gone = false;
    platform::SerialTimeouts m_timeouts;
    // The settings without a terminal counterpart are kept as they were set, and DTR and RTS
    // too where the device has no modem lines (a pseudo-terminal).
    platform::SerialLineSettings m_kept;
};

}  // namespace posix
