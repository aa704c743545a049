// A COM port behind a serial device server (ser2net, a terminal server): a Telnet connection
// with the COM port control option (RFC 2217). The line settings go to the server, which sets
// them on its port; unread input is dropped here and in the server (purge); each transfer keeps
// the port's time-outs, as a local port does, lengthened by the connection's round trip. A
// server that does not acknowledge DTR and RTS (ser2net on a pseudo-terminal) is no failure; one
// that answers another baud rate, data size, parity or stop size than asked for, or none, fails
// the settings. The byte logic is Rfc2217Codec's; this class moves the bytes.
//
// Whatever the server does, every wait ends at its deadline, and the input kept unread is
// capped (the cleaner's replies are at most 65 bytes): the excess is counted and dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Deadline.h"
#include "UniqueFd.h"
#include "platform/Devices.h"
#include "platform/Rfc2217Address.h"
#include "platform/Rfc2217Codec.h"

namespace posix {

class Rfc2217Port final : public platform::ISerialPort {
  public:
    // Why a connection was not made.
    enum class Failure {
        kNone,
        kNotResolved,    // the host name does not resolve
        kRefused,        // nothing listens on the port
        kUnreachable,    // the host cannot be reached, or does not answer the connection
        kSilent,         // connected, but the server does not answer the option in time
        kOptionRefused,  // the server refuses the COM port option
        kBusy,           // the server's port serves another client ("Port already in use")
        kClosed,         // the server closed the connection before the option was agreed
    };
    struct Connection {
        std::unique_ptr<Rfc2217Port> port;
        Failure failure = Failure::kNone;
        std::string detail;  // what the server or the system said, when it said something
    };
    // The most unread input kept.
    static constexpr std::size_t kMaxInput = 4096;

    // Resolves the name, connects and agrees on the COM port option, all within `limitMs`;
    // measures the round trip on the way. Blocks: the window runs it on another thread.
    static Connection Connect(const platform::Rfc2217Address& address, std::uint64_t limitMs);
    // A line for the activity log on why `address` could not be connected.
    static std::string FailureText(const platform::Rfc2217Address& address, Failure failure,
                                   const std::string& detail);

    bool PurgeInput() override;
    // Returns the length once the server has taken in every byte of it: a frame cut on its way
    // counts as not written.
    std::size_t Write(const std::uint8_t* data, std::size_t length,
                      std::uint32_t pendingWaitMs) override;
    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override;
    std::size_t ReadFrame(std::uint8_t* buffer, std::size_t length,
                          std::uint32_t pendingWaitMs) override;
    void CancelIo() override {}  // transfers end before Read and Write return
    std::uint32_t RoundTripMs() const override { return m_roundTripMs; }

    bool GetLineSettings(platform::SerialLineSettings& settings) override;
    bool SetLineSettings(const platform::SerialLineSettings& settings) override;
    bool GetTimeouts(platform::SerialTimeouts& timeouts) override;
    bool SetTimeouts(const platform::SerialTimeouts& timeouts) override;

    // Pumps until `done` holds or `deadline` passes; false when it does not hold by then.
    template <typename Done>
    bool PumpUntil(Done done, const Deadline& deadline) {
        while (!done()) {
            if (Pump(deadline) != Pumped::kData || deadline.Passed()) return done();
        }
        return true;
    }

  public:
    // Input bytes dropped because more was unread than kMaxInput.
    std::uint64_t DroppedInput() const { return m_dropped; }

    ~Rfc2217Port() override;

  private:
    enum class Pumped { kData, kTimedOut, kGone };

    Rfc2217Port(UniqueFd fd, std::string server);
    // Takes in what the server sent, waiting until `deadline` for something to come; once the
    // deadline has passed it takes nothing more.
    Pumped Pump(const Deadline& deadline);
    // Sends bytes as they are (Telnet escapes included); false when not all went by `deadline`.
    bool SendRaw(const std::vector<std::uint8_t>& bytes, const Deadline& deadline);
    std::size_t Receive(std::uint8_t* buffer, std::size_t length, bool frame);
    // What the far end adds to a wait: the round trip and some room for its changes.
    std::uint32_t Allowance() const { return platform::RemoteWaitAllowanceMs(m_roundTripMs); }

    UniqueFd m_fd;
    std::string m_server;  // host:port, for the close in order
    bool m_gone = false;
    platform::Rfc2217Codec m_codec;
    std::vector<std::uint8_t> m_input;  // data from the port, not yet read
    std::uint64_t m_dropped = 0;
    std::uint32_t m_roundTripMs = 0;
    platform::SerialTimeouts m_timeouts;
    platform::SerialLineSettings m_kept;
};

}  // namespace posix
