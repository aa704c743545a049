// A small device server in the test's process: a Telnet server with the COM port option on
// 127.0.0.1 that behaves well or, by its mode, as the faulty servers a remote port must survive.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeDeviceServer {
  public:
    enum class Mode {
        kAnswer,        // agrees to the option and answers every request
        kSilent,        // takes the connection and never sends a byte
        kRefuseOption,  // refuses the COM port option
        kBusy,          // "Port already in use", then closes, as ser2net does for a second client
        kFloodNop,      // agrees, then sends IAC NOP without end
        kFloodData,     // agrees, then sends data without end
        kCut,           // agrees, then closes once `cutAfter` data bytes have come
        kDeaf,          // agrees, but answers no request once data has come
    };

    // `answerDelayMs` delays every answer, as a far server would.
    explicit FakeDeviceServer(Mode mode, std::size_t cutAfter = 0, int answerDelayMs = 0);
    ~FakeDeviceServer();

    std::string Address() const;
    std::uint16_t Port() const { return m_port; }
    // Sends data to the client as the serial port's.
    void SendData(const std::string& data);
    // The data bytes the client sent (Telnet commands taken out).
    std::string Received();
    // Connections accepted so far.
    int Accepted() const { return m_accepted; }

  private:
    void Serve();
    void ServeClient(int client);
    void Send(int client, const std::vector<std::uint8_t>& bytes);

    const Mode m_mode;
    const std::size_t m_cutAfter;
    const int m_answerDelayMs;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_toSend;
    std::string m_received;
    std::thread m_thread;
};
