// The cleaner on the USB link as a real HID device: presented to the kernel through /dev/uhid,
// which then makes a real hidraw node and sysfs entry for it, so any program on the machine
// sees a cleaner on USB. Output reports arrive as UHID_OUTPUT events (the report ID byte
// first); replies leave as UHID_INPUT2 events (without it, as the device is unnumbered).
#pragma once

#include <linux/uhid.h>
#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Outbox.h"
#include "UniqueFd.h"
#include "sim/Cleaner.h"

namespace simprogram {

inline constexpr const char* kUhidPath = "/dev/uhid";

// The event that creates the cleaner's device: bus USB, vendor 0x0B6A, product 0xA348, the ESN
// as the unique id and the report descriptor of the cleaner's report lengths.
uhid_event UhidCreateEvent(const sim::Cleaner& cleaner);

class UhidEndpoint {
  public:
    explicit UhidEndpoint(sim::Cleaner& cleaner, std::string path = kUhidPath);
    ~UhidEndpoint();

    // Creates the device; false with a message that says what is missing on failure.
    bool Open(std::string& error);
    // Unplugs the device: the kernel removes its hidraw node.
    void Close();
    bool IsOpen() const { return m_fd.Valid(); }
    int PollFd() const { return m_fd.Get(); }
    std::string Description() const;

    void AddPollFds(std::vector<pollfd>& fds) const;
    void OnEvents(const pollfd& fd, std::uint64_t nowUs);
    void Flush(std::uint64_t nowUs);
    std::uint64_t NextDueUs() const;
    // An input report of the cleaner's own (a talkative cleaner).
    void SendUnsolicited(std::uint64_t nowUs);

  private:
    void Receive(std::uint64_t nowUs);
    void OnOutput(const std::uint8_t* report, std::size_t size, std::uint64_t nowUs);
    bool Send(const uhid_event& event);

    sim::Cleaner& m_cleaner;
    std::string m_path;
    posix::UniqueFd m_fd;
    bool m_opened = false;  // a program has the hidraw node open: input reports reach it
    Outbox m_outbox;
    std::uint64_t m_outFrameFreeUs = 0;  // the first frame no output report has taken yet
};

}  // namespace simprogram
