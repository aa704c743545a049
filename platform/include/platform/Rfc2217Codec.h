// The byte logic of a Telnet connection with the COM port control option (RFC 854, RFC 2217),
// as the client side speaks it: what to send to open it, data with IAC doubled, COM-PORT-OPTION
// requests, and the parse of what the server sends (data, option negotiation, the server's
// answers). No sockets and no clock: a transport feeds it bytes and sends what it returns.
//
// Everything it keeps is bounded, whatever the server sends: a subnegotiation longer than any
// answer is dropped, one answer is kept per command, and an offer or request of an option we do
// not speak is refused once per option, so a server that floods them gets no flood back.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class Rfc2217Codec {
  public:
    // Telnet commands and options.
    static constexpr std::uint8_t kSe = 240;
    static constexpr std::uint8_t kNop = 241;
    static constexpr std::uint8_t kSb = 250;
    static constexpr std::uint8_t kWill = 251;
    static constexpr std::uint8_t kWont = 252;
    static constexpr std::uint8_t kDo = 253;
    static constexpr std::uint8_t kDont = 254;
    static constexpr std::uint8_t kIac = 255;
    static constexpr std::uint8_t kBinary = 0;
    static constexpr std::uint8_t kSuppressGoAhead = 3;
    static constexpr std::uint8_t kComPort = 44;
    // COM-PORT-OPTION commands of the client; the server answers with the number + 100.
    static constexpr std::uint8_t kSetBaudRate = 1;
    static constexpr std::uint8_t kSetDataSize = 2;
    static constexpr std::uint8_t kSetParity = 3;
    static constexpr std::uint8_t kSetStopSize = 4;
    static constexpr std::uint8_t kSetControl = 5;
    static constexpr std::uint8_t kPurgeData = 12;
    static constexpr std::uint8_t kServerOffset = 100;
    static constexpr std::uint8_t kPurgeReceiveBuffer = 1;
    // The longest value of an answer kept (a baud rate has four bytes).
    static constexpr std::size_t kMaxAnswer = 8;

    enum class ComPort { kAsked, kAgreed, kRefused };

    // What opens the connection: WILL COM-PORT-OPTION, binary both ways, no go-ahead.
    static std::vector<std::uint8_t> Greeting();
    // Data for the port, each IAC doubled, appended to `out`.
    static void EncodeData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);
    // IAC SB COM-PORT-OPTION command value IAC SE, with IAC doubled in the value.
    static std::vector<std::uint8_t> Request(std::uint8_t command,
                                             std::span<const std::uint8_t> value);
    // The four bytes of a baud rate as the option carries it (network order).
    static std::array<std::uint8_t, 4> BaudRateValue(std::uint32_t baud);

    // Parses what the server sent: the port's data bytes (IAC IAC as one 0xFF) are appended to
    // `data`; negotiation and answers update the state below. Returns the bytes to send back.
    std::vector<std::uint8_t> Feed(std::span<const std::uint8_t> bytes,
                                   std::vector<std::uint8_t>& data);

    ComPort ComPortState() const { return m_comPort; }
    // The server's last answer to `command` since it was forgotten; empty when none came.
    const std::optional<std::vector<std::uint8_t>>& Answer(std::uint8_t command) const;
    void ForgetAnswer(std::uint8_t command);

  private:
    void OnNegotiation(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& reply);
    void OnSubnegotiation();

    enum class State { kData, kIac, kOption, kSub, kSubIac } m_state = State::kData;
    std::uint8_t m_verb = 0;
    std::vector<std::uint8_t> m_sub;
    bool m_subTooLong = false;
    ComPort m_comPort = ComPort::kAsked;
    std::array<std::optional<std::vector<std::uint8_t>>, kPurgeData + 1> m_answers;
    std::bitset<256> m_refusedWill;  // options the server offered and we declined
    std::bitset<256> m_refusedDo;    // options the server asked of us and we declined
};

}  // namespace platform
