/*
 * Plays a serial device server on the loopback interface, speaking enough Telnet with the COM port
 * option to test a client, and misbehaving in the way its mode selects. One thread accepts clients
 * and serves them one at a time, parsing their bytes with a state machine that separates data from
 * commands. The test's side and that thread meet in two buffers under m_mutex: SendData fills the
 * queue that the serving loop empties, and Received copies the data collected so far.
 */
#include "FakeDeviceServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// Telnet command bytes, and the number of the COM port option. The parser relies on the four
// negotiation verbs being 251 to 254, just below kIac.
constexpr std::uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDo = 253, kDont = 254,
                       kNop = 241, kComPort = 44;

}  // namespace

FakeDeviceServer::FakeDeviceServer(Mode mode, std::size_t cutAfter, int answerDelayMs)
    : m_mode(mode), m_cutAfter(cutAfter), m_answerDelayMs(answerDelayMs) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the kernel picks a free one and getsockname reads it back.
    // The socket is listening before the thread starts, so a client can connect as soon as the
    // constructor returns.
    socklen_t size = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(m_listener, 4) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("fake device server: no listening socket");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

FakeDeviceServer::~FakeDeviceServer() {
    // The order matters: the thread sees the flag after one of its short waits, and the listener
    // may be closed only once nothing polls it any more.
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

std::string FakeDeviceServer::Address() const {
    return "rfc2217://127.0.0.1:" + std::to_string(m_port);
}

void FakeDeviceServer::SendData(const std::string& data) {
    std::lock_guard lock(m_mutex);
    for (char c : data) {
        m_toSend.push_back(static_cast<std::uint8_t>(c));
        // A data byte of 255 would be read as the start of a command, so it goes out twice: 65,
        // 255 becomes 65, 255, 255.
        if (static_cast<std::uint8_t>(c) == kIac) m_toSend.push_back(kIac);
    }
}

std::string FakeDeviceServer::Received() {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void FakeDeviceServer::Serve() {
    while (!m_stop) {
        pollfd ready{m_listener, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) continue;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++m_accepted;
        ServeClient(client);
        close(client);
    }
}

void FakeDeviceServer::Send(int client, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && !m_stop) {
        pollfd ready{client, POLLOUT, 0};
        if (poll(&ready, 1, 20) <= 0) continue;
        // A send may take only part of the bytes, so the loop continues from done. MSG_NOSIGNAL
        // turns a closed peer into an error return, where SIGPIPE would end the test process.
        const ssize_t sent = send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return;
        done += static_cast<std::size_t>(sent);
    }
}

void FakeDeviceServer::ServeClient(int client) {
    if (m_mode == Mode::kBusy) {
        const std::string text = "Port already in use\r\n";
        Send(client, {text.begin(), text.end()});
        return;
    }
    // The parser's state lives outside the receive loop, so a command split between two reads is
    // carried on with the next one.
    enum class State { kData, kIac, kOption, kSub, kSubIac } state = State::kData;
    std::uint8_t verb = 0;
    std::vector<std::uint8_t> sub;
    std::size_t dataBytes = 0;
    bool agreed = false;
    const std::vector<std::uint8_t> flood = m_mode == Mode::kFloodNop
                                                ? std::vector<std::uint8_t>(4096, 0)
                                                : std::vector<std::uint8_t>(4096, 'x');
    std::vector<std::uint8_t> nops;
    for (int i = 0; i < 2048; ++i) nops.insert(nops.end(), {kIac, kNop});
    while (!m_stop) {
        if (agreed && m_mode == Mode::kFloodNop) Send(client, nops);
        if (agreed && m_mode == Mode::kFloodData) Send(client, flood);
        {
            std::vector<std::uint8_t> pending;
            {
                std::lock_guard lock(m_mutex);
                // Swapped out under the lock and sent after it is released, so a slow client does
                // not block SendData or Received.
                pending.swap(m_toSend);
            }
            if (!pending.empty()) Send(client, pending);
        }
        pollfd ready{client, POLLIN, 0};
        // Flooding modes only look for input in passing. The others wait up to 5 ms, which also
        // bounds how long queued data sits before it is sent.
        const int timeout = m_mode == Mode::kFloodNop || m_mode == Mode::kFloodData ? 0 : 5;
        if (poll(&ready, 1, timeout) <= 0) continue;
        std::uint8_t chunk[4096];
        const ssize_t got = recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) return;
        if (m_mode == Mode::kSilent) continue;
        std::vector<std::uint8_t> answer;
        for (ssize_t i = 0; i < got; ++i) {
            const std::uint8_t byte = chunk[i];
            switch (state) {
                case State::kData:
                    if (byte == kIac) {
                        state = State::kIac;
                        break;
                    }
                    {
                        std::lock_guard lock(m_mutex);
                        m_received.push_back(static_cast<char>(byte));
                    }
                    ++dataBytes;
                    if (m_mode == Mode::kCut && dataBytes >= m_cutAfter) return;
                    break;
                case State::kIac:
                    // Assumed first, so a two-byte command such as NOP is swallowed and data
                    // resumes after it.
                    state = State::kData;
                    if (byte == kIac) {
                        std::lock_guard lock(m_mutex);
                        m_received.push_back(static_cast<char>(byte));
                    } else if (byte == kSb) {
                        sub.clear();
                        state = State::kSub;
                    } else if (byte >= kWill) {
                        verb = byte;
                        state = State::kOption;
                    }
                    break;
                case State::kOption:
                    state = State::kData;
                    // Only an offer of the COM port option gets a reply; other negotiation is read
                    // and ignored.
                    if (verb == kWill && byte == kComPort) {
                        answer.insert(
                            answer.end(),
                            {kIac, m_mode == Mode::kRefuseOption ? kDont : kDo, kComPort});
                        agreed = m_mode != Mode::kRefuseOption;
                    }
                    break;
                case State::kSub:
                    if (byte == kIac)
                        state = State::kSubIac;
                    else
                        sub.push_back(byte);
                    break;
                case State::kSubIac:
                    if (byte == kIac) {
                        sub.push_back(byte);
                        state = State::kSub;
                        break;
                    }
                    state = State::kData;
                    // The first byte names the option, the second the command, and the rest is the
                    // value. Anything shorter or for another option is dropped without an answer.
                    if (byte != kSe || sub.size() < 2 || sub[0] != kComPort) break;
                    if (m_mode == Mode::kDeaf && dataBytes > 0) break;  // deaf once data came
                    std::vector<std::uint8_t> value(sub.begin() + 2, sub.end());
                    // A baud rate of zero asks for the current one. The four bytes are big-endian:
                    // 0x0001C200 is 65536 + 49664 = 115200. Other values are echoed as if
                    // accepted.
                    if (sub[1] == 1 && value == std::vector<std::uint8_t>{0, 0, 0, 0})
                        value = {0, 1, 0xc2, 0};  // the current baud rate, 115200
                    // The server's reply code is the client's command plus 100, so command 1 is
                    // answered with 101.
                    answer.insert(answer.end(),
                                  {kIac, kSb, kComPort, static_cast<std::uint8_t>(sub[1] + 100)});
                    for (std::uint8_t v : value) {
                        answer.push_back(v);
                        if (v == kIac) answer.push_back(kIac);
                    }
                    answer.insert(answer.end(), {kIac, kSe});
                    break;
            }
        }
        // All answers to one chunk share a single delay. The sleep is on the serving thread, so
        // queued data and shutdown wait for it too.
        if (!answer.empty() && m_answerDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_answerDelayMs));
        if (!answer.empty()) Send(client, answer);
    }
}
