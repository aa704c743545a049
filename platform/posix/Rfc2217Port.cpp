#include "Rfc2217Port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "RemoteClose.h"
#include "SerialDeadline.h"

namespace posix {

namespace {

using Codec = platform::Rfc2217Codec;

// How long the server may take to answer the settings, beyond the round trip.
constexpr std::uint32_t kAnswerMs = 400;
// The most reads a purge makes of what has come: a server that floods never lets a drain end.
constexpr int kMaxPurgeReads = 16;
// What ser2net sends a second client of a port before it closes the connection.
constexpr std::string_view kPortInUse = "Port already in use";

std::string Server(const platform::Rfc2217Address& address) {
    return address.host + ":" + std::to_string(address.port);
}

// Resolves `host` within the deadline (getaddrinfo alone may wait for the name service far
// longer). 0 with the addresses in `found`, else a getaddrinfo error; `timedOut` when the
// deadline ended it.
int Resolve(const platform::Rfc2217Address& address, const Deadline& deadline, addrinfo*& found,
            bool& timedOut) {
    struct Request {
        std::string host;
        std::string service;
        addrinfo hints{};
        gaicb block{};
    };
    auto* request = new Request{address.host, std::to_string(address.port)};
    request->hints.ai_family = AF_UNSPEC;
    request->hints.ai_socktype = SOCK_STREAM;
    request->block.ar_name = request->host.c_str();
    request->block.ar_service = request->service.c_str();
    request->block.ar_request = &request->hints;
    gaicb* list[] = {&request->block};
    if (const int started = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); started != 0) {
        delete request;
        return started;
    }
    for (;;) {
        const int left = deadline.PollTimeout();
        const timespec wait{left / 1000, (left % 1000) * 1000000L};
        ::gai_suspend(list, 1, &wait);
        const int status = ::gai_error(&request->block);
        if (status != EAI_INPROGRESS) {
            found = request->block.ar_result;
            delete request;
            return status;
        }
        if (deadline.Passed()) {
            timedOut = true;
            const int cancelled = ::gai_cancel(&request->block);
            if (cancelled == EAI_ALLDONE) {
                if (request->block.ar_result) ::freeaddrinfo(request->block.ar_result);
                delete request;
            } else if (cancelled == EAI_CANCELED) {
                delete request;
            }  // else the look-up still runs and writes into the request: it is left to it
            return EAI_AGAIN;
        }
    }
}

// A TCP connection to one of the addresses; the failure of the last one tried in `error`.
UniqueFd ConnectTcp(addrinfo* found, const Deadline& deadline, int& error) {
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        UniqueFd candidate(
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!candidate.Valid()) {
            error = errno;
            continue;
        }
        if (::connect(candidate.Get(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                error = errno;
                continue;
            }
            if (WaitFor(candidate.Get(), POLLOUT, deadline) == WaitResult::kTimedOut) {
                error = ETIMEDOUT;
                continue;
            }
            int failed = 0;
            socklen_t size = sizeof failed;
            if (::getsockopt(candidate.Get(), SOL_SOCKET, SO_ERROR, &failed, &size) != 0 ||
                failed != 0) {
                error = failed != 0 ? failed : errno;
                continue;
            }
        }
        const int on = 1;  // frames are small and each is waited for
        ::setsockopt(candidate.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return candidate;
    }
    return UniqueFd();
}

// The printable start of what a server said, for a message.
std::string SaidText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (byte == '\r' || byte == '\n') {
            if (!text.empty()) break;
            continue;
        }
        if (byte < 0x20 || byte >= 0x7F || text.size() >= 80) break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

}  // namespace

Rfc2217Port::Rfc2217Port(UniqueFd fd, std::string server)
    : m_fd(std::move(fd)), m_server(std::move(server)) {
    m_kept.BaudRate = 9600;
    m_kept.ByteSize = 8;
    m_kept.fBinary = true;
    m_kept.fDtrControl = 1;
    m_kept.fRtsControl = 1;
    m_kept.XonLim = 2048;
    m_kept.XoffLim = 512;
}

Rfc2217Port::~Rfc2217Port() {
    if (m_fd.Valid() && !m_gone) CloseRemoteInOrder(std::move(m_fd), m_server);
}

Rfc2217Port::Connection Rfc2217Port::Connect(const platform::Rfc2217Address& address,
                                             std::uint64_t limitMs) {
    const Deadline deadline = Deadline::In(limitMs);
    const std::string server = Server(address);
    // A server that takes one client at a time refuses a new one while our last one closes.
    WaitForRemoteClose(server, deadline);

    Connection result;
    addrinfo* found = nullptr;
    bool timedOut = false;
    if (const int resolved = Resolve(address, deadline, found, timedOut); resolved != 0) {
        result.failure = Failure::kNotResolved;
        result.detail =
            timedOut ? "no answer from the name service in time" : ::gai_strerror(resolved);
        return result;
    }
    int error = 0;
    UniqueFd fd = ConnectTcp(found, deadline, error);
    ::freeaddrinfo(found);
    if (!fd.Valid()) {
        result.failure = error == ECONNREFUSED ? Failure::kRefused : Failure::kUnreachable;
        result.detail = error == ETIMEDOUT ? "no answer in time" : std::strerror(error);
        return result;
    }

    std::unique_ptr<Rfc2217Port> remote(new Rfc2217Port(std::move(fd), server));
    Codec& codec = remote->m_codec;
    remote->SendRaw(Codec::Greeting(), deadline);
    remote->PumpUntil([&] { return codec.ComPortState() != Codec::ComPort::kAsked; }, deadline);
    if (codec.ComPortState() == Codec::ComPort::kRefused) {
        result.failure = Failure::kOptionRefused;
        return result;
    }
    if (codec.ComPortState() == Codec::ComPort::kAgreed) {
        // ser2net agrees to the option before it tells a second client that its port is busy:
        // a request answered says that the port is served, and times the round trip.
        const std::uint8_t current[4] = {};
        const std::uint64_t asked = MonotonicMs();
        remote->SendRaw(Codec::Request(Codec::kSetBaudRate, current), deadline);
        if (remote->PumpUntil([&] { return codec.Answer(Codec::kSetBaudRate).has_value(); },
                              deadline)) {
            remote->m_roundTripMs = static_cast<std::uint32_t>(MonotonicMs() - asked);
            result.port = std::move(remote);
            return result;
        }
    }
    if (!remote->m_gone) {
        result.failure = Failure::kSilent;
        return result;
    }
    result.detail = SaidText(remote->m_input);
    result.failure =
        result.detail.find(kPortInUse) != std::string::npos ? Failure::kBusy : Failure::kClosed;
    return result;
}

std::string Rfc2217Port::FailureText(const platform::Rfc2217Address& address, Failure failure,
                                     const std::string& detail) {
    const std::string name =
        "rfc2217://" +
        (address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host) +
        ":" + std::to_string(address.port) + ": ";
    const std::string because = detail.empty() ? "" : " (" + detail + ")";
    switch (failure) {
        case Failure::kNone:
            break;
        case Failure::kNotResolved:
            return name + "the name " + address.host + " does not resolve" + because;
        case Failure::kRefused:
            return name + "connection refused: no server listens on port " +
                   std::to_string(address.port);
        case Failure::kUnreachable:
            return name + "the server cannot be reached" + because;
        case Failure::kSilent:
            return name + "the server does not answer: it agreed to no COM port option in time";
        case Failure::kOptionRefused:
            return name +
                   "the server refuses the COM port option (RFC 2217): its port is no "
                   "telnet(rfc2217) port";
        case Failure::kBusy:
            return name + "the server's port is in use by another client (\"Port already in use\")";
        case Failure::kClosed:
            return name + "the server closed the connection" +
                   (detail.empty() ? std::string() : ": \"" + detail + "\"");
    }
    return name + "no connection";
}

Rfc2217Port::Pumped Rfc2217Port::Pump(const Deadline& deadline) {
    if (m_gone) return Pumped::kGone;
    const WaitResult wait = WaitFor(m_fd.Get(), POLLIN, deadline);
    if (wait == WaitResult::kTimedOut) return Pumped::kTimedOut;
    if (wait == WaitResult::kReady) {
        std::uint8_t chunk[4096];
        const ssize_t got = ::recv(m_fd.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            const std::vector<std::uint8_t> reply =
                m_codec.Feed({chunk, static_cast<std::size_t>(got)}, m_input);
            if (m_input.size() > kMaxInput) {
                m_dropped += m_input.size() - kMaxInput;
                m_input.resize(kMaxInput);
            }
            if (!reply.empty()) SendRaw(reply, Deadline::In(Allowance()));
            return Pumped::kData;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Pumped::kData;
    }
    m_gone = true;  // closed by the server, or the connection failed
    return Pumped::kGone;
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

bool Rfc2217Port::PurgeInput() {
    if (m_gone) return false;
    for (int i = 0; i < kMaxPurgeReads && Pump(Deadline::In(0)) == Pumped::kData; ++i) {
    }
    m_input.clear();
    // What the server holds from its port and has not sent yet goes too.
    const std::uint8_t receiveBuffer = Codec::kPurgeReceiveBuffer;
    return SendRaw(Codec::Request(Codec::kPurgeData, {&receiveBuffer, 1}),
                   Deadline::In(Allowance()));
}

std::size_t Rfc2217Port::Write(const std::uint8_t* data, std::size_t length, std::uint32_t) {
    if (m_gone) return 0;
    const Deadline deadline = SerialWriteDeadline(m_timeouts, length, Allowance());
    std::vector<std::uint8_t> bytes;
    Codec::EncodeData({data, length}, bytes);
    // The server answers a request for its baud rate once it has taken in what came before it:
    // its answer says that the whole frame reached the server.
    const std::uint8_t current[4] = {};
    const std::vector<std::uint8_t> ask = Codec::Request(Codec::kSetBaudRate, current);
    bytes.insert(bytes.end(), ask.begin(), ask.end());
    m_codec.ForgetAnswer(Codec::kSetBaudRate);
    if (!SendRaw(bytes, deadline)) return 0;
    if (!PumpUntil([&] { return m_codec.Answer(Codec::kSetBaudRate).has_value(); }, deadline))
        return 0;
    return length;
}

std::size_t Rfc2217Port::Read(std::uint8_t* buffer, std::size_t length, std::uint32_t) {
    return Receive(buffer, length, false);
}

std::size_t Rfc2217Port::ReadFrame(std::uint8_t* buffer, std::size_t length, std::uint32_t) {
    return Receive(buffer, length, true);
}

std::size_t Rfc2217Port::Receive(std::uint8_t* buffer, std::size_t length, bool frame) {
    const SerialReadDeadline deadline(m_timeouts, length, Allowance());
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
        const Deadline next = deadline.Next(done);
        if (Pump(next) != Pumped::kData) break;
        // Telnet commands alone (a flood of NOPs) bring no data: the deadline still holds.
        if (m_input.empty() && next.Passed()) break;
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
    const std::array<std::uint8_t, 4> baud = Codec::BaudRateValue(s.BaudRate);
    const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> asked = {
        {Codec::kSetBaudRate, {baud.begin(), baud.end()}},
        {Codec::kSetDataSize, {s.ByteSize}},
        {Codec::kSetParity, {static_cast<std::uint8_t>(s.Parity + 1)}},
        {Codec::kSetStopSize, {kStopSizes[s.StopBits]}},
    };
    // Flow control (1 none, 2 XON/XOFF, 3 hardware), DTR (8 on, 9 off), RTS (11 on, 12 off):
    // sent, but not waited for, as servers without modem lines leave them unanswered.
    const std::uint8_t flow = s.fOutxCtsFlow ? 3 : s.fOutX ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    for (const auto& [command, value] : asked) {
        m_codec.ForgetAnswer(command);
        const std::vector<std::uint8_t> request = Codec::Request(command, value);
        bytes.insert(bytes.end(), request.begin(), request.end());
    }
    for (std::uint8_t control : {flow, static_cast<std::uint8_t>(s.fDtrControl == 1 ? 8 : 9),
                                 static_cast<std::uint8_t>(s.fRtsControl == 1 ? 11 : 12)}) {
        const std::vector<std::uint8_t> request = Codec::Request(Codec::kSetControl, {&control, 1});
        bytes.insert(bytes.end(), request.begin(), request.end());
    }
    const Deadline deadline = Deadline::In(Allowance() + kAnswerMs);
    if (!SendRaw(bytes, deadline)) return false;
    for (const auto& [command, value] : asked) {
        if (!PumpUntil([&] { return m_codec.Answer(command).has_value(); }, deadline)) return false;
        if (*m_codec.Answer(command) != value) return false;  // the server refused the value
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
