// A COM port behind a serial device server (ser2net, a terminal server): a Telnet connection
// with the COM port control option (RFC 2217). The line settings go to the server, which sets
// them on its port; unread input is dropped here and in the server (purge); each transfer keeps
// the port's time-outs, as a local port does. A server that does not acknowledge DTR and RTS
// (ser2net on a pseudo-terminal) is no failure; one that answers another baud rate, data size,
// parity or stop size than asked for, or none, fails the settings.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Deadline.h"
#include "UniqueFd.h"
#include "platform/Devices.h"

namespace posix {

// Host and port of "rfc2217://host:port" ("[v6address]" in brackets); false for any other name.
bool ParseRfc2217Address(std::string_view name, std::string& host, std::string& port);

class Rfc2217Port final : public platform::ISerialPort {
  public:
    // Connects and agrees on the COM port option; null when the server cannot be reached,
    // refuses the option or does not answer in time.
    static std::unique_ptr<Rfc2217Port> Connect(const std::string& host, const std::string& port);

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

    ~Rfc2217Port() override;

  private:
    enum class Pumped { kData, kTimedOut, kGone };

    explicit Rfc2217Port(UniqueFd fd);
    // Takes in what the server sent, waiting until `deadline` for something to come.
    Pumped Pump(const Deadline& deadline);
    void Parse(std::uint8_t byte);
    void OnNegotiation(std::uint8_t verb, std::uint8_t option);
    // Sends bytes as they are (Telnet escapes included); false when not all went by `deadline`.
    bool SendRaw(const std::vector<std::uint8_t>& bytes, const Deadline& deadline);
    bool SendComPortCommand(std::uint8_t command, const std::vector<std::uint8_t>& value);
    std::size_t Receive(std::uint8_t* buffer, std::size_t length, bool frame);

    UniqueFd m_fd;
    bool m_gone = false;
    bool m_comPortAgreed = false;
    bool m_comPortRefused = false;
    std::vector<std::uint8_t> m_input;  // data from the port, not yet read
    // Telnet parsing.
    enum class State { kData, kIac, kOption, kSub, kSubIac } m_state = State::kData;
    std::uint8_t m_verb = 0;
    std::vector<std::uint8_t> m_sub;
    // The server's last answer to each COM port command, by the command's number.
    std::map<std::uint8_t, std::vector<std::uint8_t>> m_answers;
    platform::SerialTimeouts m_timeouts;
    platform::SerialLineSettings m_kept;
};

}  // namespace posix
