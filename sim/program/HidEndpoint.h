// The cleaner on the USB link: a virtual hidraw device. A small sysfs tree under the state
// directory describes it (ids in the uevent, the report descriptor), and its /dev node is a
// SOCK_SEQPACKET socket that carries one report per message, as a hidraw node does: a
// program writes the report ID byte first, and reads reports of this unnumbered device
// without it. Every connected program gets every input report, as from the kernel's node. A
// keyboard is listed first, as on a real desktop, so the search has something to pass over.
#pragma once

#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Outbox.h"
#include "UniqueFd.h"
#include "sim/Cleaner.h"

namespace simprogram {

class HidEndpoint {
  public:
    // Cleaner `number` (1 and up) is node hidraw<number>; the first also brings the keyboard.
    explicit HidEndpoint(sim::Cleaner& cleaner, int number = 1);
    ~HidEndpoint();

    // Creates the device tree and the node under `stateDir`; false with a message on failure.
    bool Open(const std::string& stateDir, std::string& error);
    // Unplugs the device: the node and its sysfs entry go, connected programs are cut off.
    void Close();
    bool IsOpen() const { return m_listener.Valid(); }

    std::string SysfsRoot() const { return m_stateDir + "/sys"; }
    std::string DevRoot() const { return m_stateDir + "/dev"; }
    std::string NodePath() const { return DevRoot() + "/" + Node(); }
    std::string Node() const { return "hidraw" + std::to_string(m_number); }

    void AddPollFds(std::vector<pollfd>& fds) const;
    void OnEvents(const pollfd& fd, std::uint64_t nowUs);
    void Flush(std::uint64_t nowUs);
    std::uint64_t NextDueUs() const;
    // An input report of the cleaner's own (a talkative cleaner).
    void SendUnsolicited(std::uint64_t nowUs);

  private:
    void Accept();
    void Receive(int fd, std::uint64_t nowUs);
    void Drop(int fd);

    sim::Cleaner& m_cleaner;
    int m_number;
    std::string m_stateDir;
    posix::UniqueFd m_listener;
    std::vector<posix::UniqueFd> m_clients;
    Outbox m_outbox;
    std::uint64_t m_outFrameFreeUs = 0;  // the first frame no output report has taken yet
};

}  // namespace simprogram
