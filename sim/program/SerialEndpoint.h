// The cleaner on the serial link: the master side of a pseudo-terminal. The simulator keeps
// the terminal side open itself (in raw mode), so the line does not hang up while no program
// has the port open, and a stable symbolic link names it. Or an existing serial port (a UART,
// a USB serial adapter) at 115200 baud 8N1 without flow control, the line pacing itself.
#pragma once

#include <cstdint>
#include <string>

#include "Outbox.h"
#include "UniqueFd.h"
#include "sim/Cleaner.h"

namespace simprogram {

class SerialEndpoint {
  public:
    SerialEndpoint(sim::Cleaner& cleaner, bool pacing);
    ~SerialEndpoint();

    // Opens a new pseudo-terminal and points `link` at it; false with a message on failure.
    bool Open(const std::string& link, std::string& error);
    // Serves the existing serial port `path`; false with a message on failure.
    bool OpenDevice(const std::string& path, std::string& error);
    // Hangs the line up: the program that has the port sees the device go.
    void Close();
    bool IsOpen() const { return m_master.Valid(); }
    const std::string& TerminalPath() const { return m_terminal; }
    bool IsDevice() const { return m_device; }

    int PollFd() const { return m_master.Get(); }
    bool WantsWrite() const { return m_unsent.size() > 0; }
    // Reads what the program wrote and hands whole frames to the cleaner.
    void OnReadable(std::uint64_t nowUs);
    // Sends the reply bytes that are due.
    void Flush(std::uint64_t nowUs);
    std::uint64_t NextDueUs() const;

  private:
    sim::Cleaner& m_cleaner;
    posix::UniqueFd m_master;
    posix::UniqueFd m_terminalFd;
    std::string m_terminal;
    std::string m_link;
    bool m_device = false;
    Outbox m_outbox;
    std::uint64_t m_byteUs;            // time of one byte on the line; 0 without pacing
    std::uint64_t m_inLineFreeUs = 0;  // when the program's last byte has reached the cleaner
    std::string m_unsent;              // due bytes the terminal could not take yet
};

}  // namespace simprogram
