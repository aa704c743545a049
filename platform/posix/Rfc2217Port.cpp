#include "Rfc2217Port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace posix {

namespace {

// Telnet (RFC 854) and its COM port control option (RFC 2217).
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kSuppressGoAhead = 3;
constexpr std::uint8_t kComPort = 44;
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kPurgeData = 12;
// How long closing waits for the server to close its side.
constexpr std::uint64_t kCloseMs = 2000;
constexpr std::uint8_t kServerAnswer = 100;  // added to the command's number
constexpr std::uint8_t kPurgeReceiveBuffer = 1;

// How long the server may take to be reached, to agree on the option and to answer settings.
constexpr std::uint64_t kConnectMs = 3000;
constexpr std::uint64_t kAnswerMs = 2000;

UniqueFd ConnectTcp(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return UniqueFd();
    UniqueFd fd;
    const Deadline deadline = Deadline::In(kConnectMs);
    for (addrinfo* a = found; a != nullptr && !fd.Valid(); a = a->ai_next) {
        UniqueFd candidate(
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!candidate.Valid()) continue;
        if (::connect(candidate.Get(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) continue;
            if (WaitFor(candidate.Get(), POLLOUT, deadline) != WaitResult::kReady) continue;
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(candidate.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
                error != 0) {
                continue;
            }
        }
        fd = std::move(candidate);
    }
    ::freeaddrinfo(found);
    if (fd.Valid()) {
        const int on = 1;  // frames are small and each is waited for
        ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

std::vector<std::uint8_t> BigEndian32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

}  // namespace

bool ParseRfc2217Address(std::string_view name, std::string& host, std::string& port) {
    constexpr std::string_view kScheme = "rfc2217://";
    if (name.size() < kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), name.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        })) {
        return false;
    }
    name.remove_prefix(kScheme.size());
    if (!name.empty() && name.back() == '/') name.remove_suffix(1);
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) return false;
    std::string_view h = name.substr(0, colon);
    if (h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    const std::string_view p = name.substr(colon + 1);
    if (h.empty() || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    host = std::string(h);
    port = std::string(p);
    return true;
}

Rfc2217Port::~Rfc2217Port() {
    // A socket closed with data from the server still unread is reset, and a reset lets the
    // server drop what it has not yet passed on to the port: the last frame written, a flash
    // save among them. So the connection is closed in order: the sending side first, then what
    // the server still sends is read until it closes its side, for a while at most.
    if (!m_fd.Valid() || m_gone) return;
    ::shutdown(m_fd.Get(), SHUT_WR);
    const Deadline deadline = Deadline::In(kCloseMs);
    std::uint8_t buffer[512];
    for (;;) {
        pollfd ready{m_fd.Get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, deadline.PollTimeout());
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return;
        const ssize_t got = ::recv(m_fd.Get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
    }
}

Rfc2217Port::Rfc2217Port(UniqueFd fd) : m_fd(std::move(fd)) {
    m_kept.BaudRate = 9600;
    m_kept.ByteSize = 8;
    m_kept.fBinary = true;
    m_kept.fDtrControl = 1;
    m_kept.fRtsControl = 1;
    m_kept.XonLim = 2048;
    m_kept.XoffLim = 512;
}

std::unique_ptr<Rfc2217Port> Rfc2217Port::Connect(const std::string& host,
                                                  const std::string& port) {
    UniqueFd fd = ConnectTcp(host, port);
    if (!fd.Valid()) return nullptr;
    std::unique_ptr<Rfc2217Port> remote(new Rfc2217Port(std::move(fd)));
    const Deadline deadline = Deadline::In(kConnectMs);
    // Binary both ways (no CR NUL stuffing), no go-ahead, and the COM port option.
    if (!remote->SendRaw({kIac, kWill, kComPort, kIac, kWill, kBinary, kIac, kDo, kBinary, kIac,
                          kWill, kSuppressGoAhead, kIac, kDo, kSuppressGoAhead},
                         deadline)) {
        return nullptr;
    }
    while (!remote->m_comPortAgreed) {
        if (remote->m_comPortRefused || remote->Pump(deadline) != Pumped::kData) return nullptr;
    }
    return remote;
}

Rfc2217Port::Pumped Rfc2217Port::Pump(const Deadline& deadline) {
    if (m_gone) return Pumped::kGone;
    const WaitResult wait = WaitFor(m_fd.Get(), POLLIN, deadline);
    if (wait == WaitResult::kTimedOut) return Pumped::kTimedOut;
    if (wait == WaitResult::kReady) {
        std::uint8_t chunk[4096];
        const ssize_t got = ::recv(m_fd.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) Parse(chunk[i]);
            return Pumped::kData;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Pumped::kData;
    }
    m_gone = true;  // closed by the server, or the connection failed
    return Pumped::kGone;
}

void Rfc2217Port::Parse(std::uint8_t byte) {
    switch (m_state) {
        case State::kData:
            if (byte == kIac) {
                m_state = State::kIac;
            } else {
                m_input.push_back(byte);
            }
            return;
        case State::kIac:
            m_state = State::kData;
            if (byte == kIac) {
                m_input.push_back(byte);
            } else if (byte == kSb) {
                m_sub.clear();
                m_state = State::kSub;
            } else if (byte >= kWill && byte <= kDont) {
                m_verb = byte;
                m_state = State::kOption;
            }
            return;  // other commands (NOP, go-ahead, ...) carry nothing for a COM port
        case State::kOption:
            m_state = State::kData;
            OnNegotiation(m_verb, byte);
            return;
        case State::kSub:
            if (byte == kIac) {
                m_state = State::kSubIac;
            } else {
                m_sub.push_back(byte);
            }
            return;
        case State::kSubIac:
            if (byte == kIac) {
                m_sub.push_back(byte);
                m_state = State::kSub;
                return;
            }
            m_state = State::kData;
            if (byte == kSe && m_sub.size() >= 2 && m_sub[0] == kComPort &&
                m_sub[1] > kServerAnswer) {
                m_answers[static_cast<std::uint8_t>(m_sub[1] - kServerAnswer)] =
                    std::vector<std::uint8_t>(m_sub.begin() + 2, m_sub.end());
            }
            return;
    }
}

void Rfc2217Port::OnNegotiation(std::uint8_t verb, std::uint8_t option) {
    const bool ours = option == kComPort || option == kBinary || option == kSuppressGoAhead;
    if (verb == kDo && option == kComPort) m_comPortAgreed = true;
    if (verb == kDont && option == kComPort) m_comPortRefused = true;
    if (ours) return;  // answers to what was asked for
    // Anything else the server offers or asks for is declined.
    if (verb == kWill) SendRaw({kIac, kDont, option}, Deadline::In(kAnswerMs));
    if (verb == kDo) SendRaw({kIac, kWont, option}, Deadline::In(kAnswerMs));
}

bool Rfc2217Port::SendRaw(const std::vector<std::uint8_t>& bytes, const Deadline& deadline) {
    if (m_gone) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const WaitResult wait = WaitFor(m_fd.Get(), POLLOUT, deadline);
        if (wait == WaitResult::kTimedOut) return false;
        if (wait != WaitResult::kReady) {
            m_gone = true;
            return false;
        }
        const ssize_t sent =
            ::send(m_fd.Get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            m_gone = true;
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

bool Rfc2217Port::SendComPortCommand(std::uint8_t command, const std::vector<std::uint8_t>& value) {
    std::vector<std::uint8_t> bytes{kIac, kSb, kComPort, command};
    for (std::uint8_t byte : value) {
        bytes.push_back(byte);
        if (byte == kIac) bytes.push_back(kIac);
    }
    bytes.insert(bytes.end(), {kIac, kSe});
    return SendRaw(bytes, Deadline::In(kAnswerMs));
}

bool Rfc2217Port::PurgeInput() {
    if (m_gone) return false;
    while (Pump(Deadline::In(0)) == Pumped::kData) {
    }
    m_input.clear();
    // What the server holds from its port and has not sent yet goes too.
    return SendComPortCommand(kPurgeData, {kPurgeReceiveBuffer});
}

std::size_t Rfc2217Port::Write(const std::uint8_t* data, std::size_t length, std::uint32_t) {
    if (m_gone) return 0;
    const std::uint64_t total = std::uint64_t{m_timeouts.WriteTotalTimeoutMultiplier} * length +
                                m_timeouts.WriteTotalTimeoutConstant;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < length; ++i) {
        bytes.push_back(data[i]);
        if (data[i] == kIac) bytes.push_back(kIac);
    }
    return SendRaw(bytes, total == 0 ? Deadline::Never() : Deadline::In(total)) ? length : 0;
}

std::size_t Rfc2217Port::Read(std::uint8_t* buffer, std::size_t length, std::uint32_t) {
    return Receive(buffer, length, false);
}

std::size_t Rfc2217Port::ReadFrame(std::uint8_t* buffer, std::size_t length, std::uint32_t) {
    return Receive(buffer, length, true);
}

std::size_t Rfc2217Port::Receive(std::uint8_t* buffer, std::size_t length, bool frame) {
    const platform::SerialTimeouts& t = m_timeouts;
    const std::uint64_t total =
        std::uint64_t{t.ReadTotalTimeoutMultiplier} * length + t.ReadTotalTimeoutConstant;
    const Deadline deadline = total == 0 ? Deadline::Never() : Deadline::In(total);
    std::size_t done = 0;
    // A frame read takes no byte past its frame, so what follows stays for the next discard.
    const auto target = [&] {
        return frame ? platform::SerialFrameTarget(buffer, done, length) : length;
    };
    while (done < target()) {
        if (!m_input.empty()) {
            const std::size_t take = std::min(target() - done, m_input.size());
            std::copy_n(m_input.begin(), take, buffer + done);
            m_input.erase(m_input.begin(), m_input.begin() + static_cast<long>(take));
            done += take;
            continue;
        }
        if (Pump(deadline) != Pumped::kData) break;
    }
    return done;
}

bool Rfc2217Port::GetLineSettings(platform::SerialLineSettings& settings) {
    if (m_gone) return false;
    settings = m_kept;
    return true;
}

bool Rfc2217Port::SetLineSettings(const platform::SerialLineSettings& s) {
    if (m_gone || s.ByteSize < 5 || s.ByteSize > 8 || s.Parity > 4 || s.StopBits > 2) return false;
    // The option's codes: parity 1 none, 2 odd, 3 even, 4 mark, 5 space; stop size 1 one,
    // 2 two, 3 one and a half.
    constexpr std::uint8_t kStopSizes[] = {1, 3, 2};
    const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> asked = {
        {kSetBaudRate, BigEndian32(s.BaudRate)},
        {kSetDataSize, {s.ByteSize}},
        {kSetParity, {static_cast<std::uint8_t>(s.Parity + 1)}},
        {kSetStopSize, {kStopSizes[s.StopBits]}},
    };
    m_answers.clear();
    for (const auto& [command, value] : asked) {
        if (!SendComPortCommand(command, value)) return false;
    }
    // Flow control (1 none, 2 XON/XOFF, 3 hardware), DTR (8 on, 9 off), RTS (11 on, 12 off):
    // sent, but not waited for, as servers without modem lines leave them unanswered.
    const std::uint8_t flow = s.fOutxCtsFlow ? 3 : s.fOutX ? 2 : 1;
    for (std::uint8_t control : {flow, static_cast<std::uint8_t>(s.fDtrControl == 1 ? 8 : 9),
                                 static_cast<std::uint8_t>(s.fRtsControl == 1 ? 11 : 12)}) {
        if (!SendComPortCommand(kSetControl, {control})) return false;
    }
    const Deadline deadline = Deadline::In(kAnswerMs);
    for (const auto& [command, value] : asked) {
        while (!m_answers.contains(command)) {
            if (Pump(deadline) != Pumped::kData) return false;
        }
        if (m_answers[command] != value) return false;  // the server refused the value
    }
    m_kept = s;
    return true;
}

bool Rfc2217Port::GetTimeouts(platform::SerialTimeouts& timeouts) {
    if (m_gone) return false;
    timeouts = m_timeouts;
    return true;
}

bool Rfc2217Port::SetTimeouts(const platform::SerialTimeouts& timeouts) {
    if (m_gone) return false;
    m_timeouts = timeouts;
    return true;
}

}  // namespace posix
