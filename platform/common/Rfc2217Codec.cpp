/*
 * Builds what the client side of a Telnet COM port link sends and takes apart the stream that
 * comes back. Feed is a state machine that keeps its place in members, so a command may be split
 * between two calls at any byte. Plain bytes go to the caller's data, refusals go into the
 * returned reply, which the caller has to send, and a complete subnegotiation becomes the stored
 * answer to its command. An answer stays until a newer one replaces it or ForgetAnswer clears it,
 * so forget the old one before repeating a request.
 */
#include "platform/Rfc2217Codec.h"

namespace platform {

namespace {

// COM-PORT-OPTION subnegotiation: option, command, value of at most kMaxAnswer bytes.
constexpr std::size_t kMaxSub = 2 + Rfc2217Codec::kMaxAnswer;

// Answer returns a reference, so its empty result must be an object that outlives the call.
const std::optional<std::vector<std::uint8_t>> kNoAnswer;

}  // namespace

std::vector<std::uint8_t> Rfc2217Codec::Greeting() {
    return {kIac, kWill, kComPort,         kIac, kWill, kBinary,         kIac, kDo, kBinary,
            kIac, kWill, kSuppressGoAhead, kIac, kDo,   kSuppressGoAhead};
}

// A single IAC would start a command, so one among the data goes out twice: 01 FF 02 becomes 01 FF
// FF 02.
void Rfc2217Codec::EncodeData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    for (std::uint8_t byte : data) {
        out.push_back(byte);
        if (byte == kIac) out.push_back(kIac);
    }
}

std::vector<std::uint8_t> Rfc2217Codec::Request(std::uint8_t command,
                                                std::span<const std::uint8_t> value) {
    std::vector<std::uint8_t> bytes{kIac, kSb, kComPort, command};
    // Only the value is escaped; the IACs that frame the request must stay single.
    EncodeData(value, bytes);
    bytes.insert(bytes.end(), {kIac, kSe});
    return bytes;
}

// Most significant byte first: 9600 is 0x2580 and gives 00 00 25 80.
std::array<std::uint8_t, 4> Rfc2217Codec::BaudRateValue(std::uint32_t baud) {
    return {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
            static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
}

std::vector<std::uint8_t> Rfc2217Codec::Feed(std::span<const std::uint8_t> bytes,
                                             std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> reply;
    for (std::uint8_t byte : bytes) {
        switch (m_state) {
            case State::kData:
                if (byte == kIac)
                    m_state = State::kIac;
                else
                    data.push_back(byte);
                break;
            case State::kIac:
                m_state = State::kData;
                if (byte == kIac) {
                    data.push_back(byte);
                } else if (byte == kSb) {
                    m_sub.clear();
                    // Left set by an earlier overlong subnegotiation, the flag would get this one
                    // dropped too.
                    m_subTooLong = false;
                    m_state = State::kSub;
                } else if (byte >= kWill && byte <= kDont) {
                    // Kept in a member because the option byte may only come with the next call.
                    m_verb = byte;
                    m_state = State::kOption;
                }
                break;  // other commands (NOP, go-ahead, ...) carry nothing for a COM port
            case State::kOption:
                m_state = State::kData;
                OnNegotiation(m_verb, byte, reply);
                break;
            case State::kSub:
                if (byte == kIac) {
                    m_state = State::kSubIac;
                } else if (m_sub.size() < kMaxSub) {
                    m_sub.push_back(byte);
                } else {
                    // The surplus is skipped without leaving the state, so the end is still
                    // recognised and the whole is dropped, not cut short.
                    m_subTooLong = true;
                }
                break;
            case State::kSubIac:
                if (byte == kIac) {
                    if (m_sub.size() < kMaxSub)
                        m_sub.push_back(byte);
                    else
                        m_subTooLong = true;
                    m_state = State::kSub;
                    break;
                }
                // IAC SE ends it; any other command after IAC ends it too (RFC 854 leaves the
                // sender no other way out), and what it carried is dropped.
                m_state = State::kData;
                if (byte == kSe && !m_subTooLong) OnSubnegotiation();
                break;
        }
    }
    return reply;
}

void Rfc2217Codec::OnNegotiation(std::uint8_t verb, std::uint8_t option,
                                 std::vector<std::uint8_t>& reply) {
    if (option == kComPort) {
        if (verb == kDo) m_comPort = ComPort::kAgreed;
        if (verb == kDont) m_comPort = ComPort::kRefused;
        return;
    }
    if (option == kBinary || option == kSuppressGoAhead) return;  // answers to what we asked
    // Anything else the server offers or asks for is declined, once per option.
    if (verb == kWill && !m_refusedWill.test(option)) {
        m_refusedWill.set(option);
        reply.insert(reply.end(), {kIac, kDont, option});
    }
    if (verb == kDo && !m_refusedDo.test(option)) {
        m_refusedDo.set(option);
        reply.insert(reply.end(), {kIac, kWont, option});
    }
}

void Rfc2217Codec::OnSubnegotiation() {
    // The server answers with the command number plus an offset, 100 in RFC 2217: the answer to
    // command 1 arrives as 101.
    if (m_sub.size() < 2 || m_sub[0] != kComPort || m_sub[1] <= kServerOffset) return;
    const std::size_t command = m_sub[1] - kServerOffset;
    if (command >= m_answers.size()) return;  // notifications of line and modem state
    // An answer without value bytes is stored as an empty vector, which still differs from no
    // answer.
    m_answers[command] = std::vector<std::uint8_t>(m_sub.begin() + 2, m_sub.end());
}

const std::optional<std::vector<std::uint8_t>>& Rfc2217Codec::Answer(std::uint8_t command) const {
    return command < m_answers.size() ? m_answers[command] : kNoAnswer;
}

void Rfc2217Codec::ForgetAnswer(std::uint8_t command) {
    if (command < m_answers.size()) m_answers[command].reset();
}

}  // namespace platform
