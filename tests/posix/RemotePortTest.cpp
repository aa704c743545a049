// The device server's port against small servers in process: good ones, and ones that flood,
// fall silent, cut the connection, refuse or are busy. Every wait must end at its deadline and
// the unread input must stay capped, whatever the server does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "Deadline.h"
#include "FakeDeviceServer.h"
#include "PosixSerialPort.h"
#include "PosixSerialPorts.h"
#include "RemoteClose.h"
#include "Rfc2217Port.h"
#include "UniqueFd.h"

namespace {

using Mode = FakeDeviceServer::Mode;
using Failure = posix::Rfc2217Port::Failure;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kMaxDword = 0xFFFFFFFFu;
// The cleaner's port time-outs at 115200 baud.
constexpr platform::SerialTimeouts kCleaner{0, 3, 152, 10, 10};

platform::Rfc2217Address Loopback(std::uint16_t port) {
    return {"127.0.0.1", port};
}

std::unique_ptr<posix::Rfc2217Port> Connected(const FakeDeviceServer& server) {
    posix::Rfc2217Port::Connection c = posix::Rfc2217Port::Connect(Loopback(server.Port()), 3000);
    EXPECT_EQ(c.failure, Failure::kNone);
    return std::move(c.port);
}

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// A port of either kind and a way to make its peer send bytes at a time from now.
struct PortUnderTest {
    std::unique_ptr<platform::ISerialPort> port;
    std::function<void(const std::string&)> send;
};

PortUnderTest LocalPort(posix::UniqueFd& master) {
    master = posix::UniqueFd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    EXPECT_EQ(grantpt(master.Get()), 0);
    EXPECT_EQ(unlockpt(master.Get()), 0);
    std::string holder;
    std::unique_ptr<platform::ISerialPort> port =
        posix::PosixSerialPort::Open(ptsname(master.Get()), holder);
    platform::SerialLineSettings line;
    EXPECT_TRUE(port->GetLineSettings(line));
    line.BaudRate = 115200;
    line.fOutX = line.fInX = false;
    EXPECT_TRUE(port->SetLineSettings(line));
    const int fd = master.Get();
    return {std::move(port), [fd](const std::string& bytes) {
                EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
            }};
}

// The deadline rules of a read, the same for the local and the remote port: each case sends its
// first bytes at once and the rest later; what the read returns tells which deadline ended it.
TEST(SerialDeadline, ReadsEndAsTheTimeoutsSayOnBothPorts) {
    struct Case {
        const char* name;
        platform::SerialTimeouts timeouts;
        std::size_t asked;
        std::string first;
        int laterMs;
        std::string later;
        std::size_t read;
    } const cases[] = {
        // All asked for is there: the read ends with it.
        {"whole", kCleaner, 3, "abc", 0, "", 3},
        // The total deadline (3·10 + 152 ms) ends a read whose bytes come after 1.5 s.
        {"total", kCleaner, 10, "ab", 1500, "cdefghij", 2},
        // No time-outs at all (0 everywhere): waits for every byte asked for.
        {"no limit", {0, 0, 0, 0, 0}, 4, "ab", 300, "cd", 4},
        // Interval 50 ms after the first byte; the total (10 s) would wait for the rest.
        {"interval", {50, 0, 10000, 0, 0}, 10, "abc", 1500, "defghij", 3},
        // The interval does not start before the first byte.
        {"interval waits for a first byte", {50, 0, 10000, 0, 0}, 3, "", 300, "xyz", 3},
        // Interval MAXDWORD and no total: at once with what is there.
        {"at once", {kMaxDword, 0, 0, 0, 0}, 10, "abc", 1500, "defghij", 3},
        {"at once, nothing there", {kMaxDword, 0, 0, 0, 0}, 10, "", 1500, "abc", 0},
    };
    for (bool remote : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(remote ? "remote " : "local ") + c.name;
            posix::UniqueFd master;
            FakeDeviceServer server(Mode::kAnswer);
            PortUnderTest under;
            if (remote) {
                under.port = Connected(server);
                ASSERT_NE(under.port, nullptr) << name;
                under.send = [&server](const std::string& bytes) { server.SendData(bytes); };
            } else {
                under = LocalPort(master);
                ASSERT_NE(under.port, nullptr) << name;
            }
            ASSERT_TRUE(under.port->SetTimeouts(c.timeouts)) << name;
            if (!c.first.empty()) {
                under.send(c.first);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));  // there before
            }
            std::thread later([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.laterMs));
                if (!c.later.empty()) under.send(c.later);
            });
            std::uint8_t buffer[64] = {};
            EXPECT_EQ(under.port->Read(buffer, c.asked, 0), c.read) << name;
            later.join();
        }
    }
}

TEST(RemotePort, EachConnectionFailureIsToldApartWithinTheLimit) {
    FakeDeviceServer silent(Mode::kSilent);
    FakeDeviceServer refusing(Mode::kRefuseOption);
    FakeDeviceServer busy(Mode::kBusy);
    // A port nothing listens on: one the system gave and took back.
    std::uint16_t closedPort = 0;
    {
        FakeDeviceServer gone(Mode::kAnswer);
        closedPort = gone.Port();
    }
    struct Case {
        platform::Rfc2217Address address;
        Failure failure;
        const char* text;
    } const cases[] = {
        {{"no-such-host.invalid", 3001}, Failure::kNotResolved, "does not resolve"},
        {Loopback(closedPort), Failure::kRefused, "connection refused"},
        {Loopback(silent.Port()), Failure::kSilent, "does not answer"},
        {Loopback(refusing.Port()), Failure::kOptionRefused, "refuses the COM port option"},
        {Loopback(busy.Port()), Failure::kBusy, "Port already in use"},
    };
    std::set<std::string> texts;
    for (const Case& c : cases) {
        const auto start = Clock::now();
        const posix::Rfc2217Port::Connection connection =
            posix::Rfc2217Port::Connect(c.address, 800);
        EXPECT_LT(MsSince(start), 2000) << c.address.host;
        EXPECT_EQ(connection.port, nullptr);
        EXPECT_EQ(connection.failure, c.failure) << c.address.host << ":" << c.address.port;
        const std::string text =
            posix::Rfc2217Port::FailureText(c.address, connection.failure, connection.detail);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        texts.insert(text.substr(text.find(": ")));
    }
    EXPECT_EQ(texts.size(), std::size(cases)) << "one message each";
}

TEST(RemotePort, AFloodOfNopsEndsEveryWaitAtItsDeadline) {
    FakeDeviceServer server(Mode::kFloodNop);
    std::unique_ptr<posix::Rfc2217Port> port = Connected(server);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SetTimeouts(kCleaner));
    std::uint8_t buffer[65];
    auto start = Clock::now();
    EXPECT_EQ(port->Read(buffer, 65, 0), 0u);
    EXPECT_LT(MsSince(start), 3 * 65 + 152 + 1500);
    start = Clock::now();
    port->PurgeInput();
    EXPECT_LT(MsSince(start), 1000);
    start = Clock::now();
    port.reset();
    EXPECT_LT(MsSince(start), 200) << "the close does not wait on the caller's thread";
    posix::WaitForRemoteClose("127.0.0.1:" + std::to_string(server.Port()),
                              posix::Deadline::In(10000));
    EXPECT_LT(MsSince(start), posix::kRemoteCloseMs + 1500) << "and ends in the background";
}

TEST(RemotePort, AFloodOfDataIsCappedAndCounted) {
    FakeDeviceServer server(Mode::kFloodData);
    std::unique_ptr<posix::Rfc2217Port> port = Connected(server);
    ASSERT_NE(port, nullptr);
    // Reads take what is there; a write waits for the server's answer behind all it floods.
    ASSERT_TRUE(port->SetTimeouts({kMaxDword, 0, 0, 10, 2000}));
    const long before = ResidentKb();
    const std::uint8_t frame[] = {0x02, 0x1f, 0xe0};
    std::uint8_t buffer[65];
    const auto start = Clock::now();
    while (MsSince(start) < 2000) {
        port->Write(frame, sizeof frame, 0);
        EXPECT_EQ(port->Read(buffer, 1, 0), 1u);  // takes a little of all that comes
    }
    EXPECT_GT(port->DroppedInput(), 0u);
    EXPECT_LT(ResidentKb() - before, 8 * 1024) << "grew by more than 8 MB";
}

TEST(RemotePort, AFrameCutOnItsWayIsNotWritten) {
    FakeDeviceServer server(Mode::kCut, 4);
    std::unique_ptr<posix::Rfc2217Port> port = Connected(server);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SetTimeouts(kCleaner));
    const std::uint8_t setEsn[] = {0x0a, 0x08, 0xf7, 0xff, 'Q', '0', '0', '4', '2', 'A', 'B'};
    EXPECT_EQ(port->Write(setEsn, sizeof setEsn, 0), 0u);
}

TEST(RemotePort, AWriteCountsOnceTheServerHasItAndNotWhenTheServerIsSilent) {
    FakeDeviceServer good(Mode::kAnswer);
    std::unique_ptr<posix::Rfc2217Port> port = Connected(good);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SetTimeouts(kCleaner));
    const std::uint8_t frame[] = {0x03, 0xff, 0x00, 0x01};
    EXPECT_EQ(port->Write(frame, sizeof frame, 0), sizeof frame);
    EXPECT_EQ(good.Received(), std::string("\x03\xff\x00\x01", 4)) << "IAC undoubled there";

    FakeDeviceServer deaf(Mode::kDeaf);
    port = Connected(deaf);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SetTimeouts(kCleaner));
    const auto start = Clock::now();
    EXPECT_EQ(port->Write(frame, sizeof frame, 0), 0u);
    EXPECT_LT(MsSince(start), 10 * 4 + 10 + 1000);
}

TEST(RemotePort, TheRoundTripIsMeasuredAndEveryReadWaitsForIt) {
    FakeDeviceServer server(Mode::kAnswer, 0, 250);
    std::unique_ptr<posix::Rfc2217Port> port = Connected(server);
    ASSERT_NE(port, nullptr);
    EXPECT_GE(port->RoundTripMs(), 250u);
    ASSERT_TRUE(port->SetTimeouts(kCleaner));
    // A reply that comes 300 ms after the request, well past the local 3 + 152 ms.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server.SendData("\x01\x17");
    });
    std::uint8_t buffer[2];
    EXPECT_EQ(port->ReadFrame(buffer, 2, 0), 2u);
    late.join();
}

TEST(RemotePort, OpeningAPortOfASilentServerNeverHoldsTheCaller) {
    FakeDeviceServer silent(Mode::kSilent);
    setenv("QUIVELTA_COM7", silent.Address().c_str(), 1);
    posix::PosixSerialPorts ports(1000, 100);
    const std::wstring com7 = L"\\\\.\\COM7";
    const auto start = Clock::now();
    bool failed = false;
    while (!failed && MsSince(start) < 5000) {
        const auto attempt = Clock::now();
        EXPECT_EQ(ports.Open(com7), nullptr);
        EXPECT_LT(MsSince(attempt), 400) << "an Open holds its caller no longer than an exchange";
        failed = !ports.Connecting(com7);
    }
    EXPECT_TRUE(failed);
    EXPECT_NE(ports.OpenFailure(com7).find(L"does not answer"), std::wstring::npos);

    FakeDeviceServer good(Mode::kAnswer);
    setenv("QUIVELTA_COM7", good.Address().c_str(), 1);
    std::unique_ptr<platform::ISerialPort> port;
    for (int i = 0; i < 50 && !port; ++i) port = ports.Open(com7);
    EXPECT_NE(port, nullptr);
    EXPECT_TRUE(ports.OpenFailure(com7).empty());
    setenv("QUIVELTA_COM7", "rfc2217://127.0.0.1:82537", 1);
    EXPECT_EQ(ports.Open(com7), nullptr);
    EXPECT_FALSE(ports.Connecting(com7)) << "a bad address is refused before anything connects";
    EXPECT_NE(ports.OpenFailure(com7).find(L"1 to 65535"), std::wstring::npos);
    unsetenv("QUIVELTA_COM7");
}

}  // namespace
