/*
 * Serves a cleaner as a hidraw look-alike made of plain files and a Unix socket. Open writes the
 * sysfs entries and then listens at the node path; the caller's poll loop hands events to
 * OnEvents, which accepts programs, reads their output reports or drops them. Receive passes each
 * report to the cleaner and queues the replies in m_outbox with a due time on a 1 ms frame, and
 * Flush sends what is due to the connected programs. A valid m_listener marks the device as
 * plugged in, so Open sets it last.
 */
#include "HidEndpoint.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ReportDescriptor.h"
#include "platform/CleanerUsbIds.h"

namespace simprogram {

namespace {

// A full-speed interrupt endpoint moves one report per millisecond.
constexpr std::uint64_t kReportIntervalUs = 1000;

// Reports cross the bus only at the start of a 1 ms frame: the first one at or after `us`.
std::uint64_t FrameAtOrAfter(std::uint64_t us) {
    // Adding 999 before the integer division rounds up: 5300 becomes 6000, and 6000 stays 6000.
    return (us + kReportIntervalUs - 1) / kReportIntervalUs * kReportIntervalUs;
}

// A boot keyboard's descriptor: 8-byte input report, 1-byte LED output report.
constexpr std::uint8_t kKeyboardDescriptor[] = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

// Makes each parent in turn: "/a/b" gives "/a", then "/a/b". The search starts at 1 so that a
// leading slash does not yield an empty path. An existing directory is accepted, which lets a
// device be opened again after Close.
bool MakeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// A short write counts as failure. Size 0 leaves an empty file, as for the keyboard's node.
bool WriteFile(const std::string& path, const void* data, std::size_t size) {
    posix::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    return fd.Valid() && ::write(fd.Get(), data, size) == static_cast<ssize_t>(size);
}

// A hidraw entry: class/hidraw/<node>/device/{uevent,report_descriptor}.
bool WriteSysfsEntry(const std::string& sysfs, const std::string& node, const std::string& uevent,
                     const std::vector<std::uint8_t>& descriptor) {
    const std::string device = sysfs + "/class/hidraw/" + node + "/device";
    return MakeDirectories(device) && WriteFile(device + "/uevent", uevent.data(), uevent.size()) &&
           WriteFile(device + "/report_descriptor", descriptor.data(), descriptor.size());
}

// Files go before their directories, as rmdir needs those empty. The class/hidraw directory stays,
// since other cleaners may have entries there.
void RemoveSysfsEntry(const std::string& sysfs, const std::string& node) {
    const std::string entry = sysfs + "/class/hidraw/" + node;
    ::unlink((entry + "/device/uevent").c_str());
    ::unlink((entry + "/device/report_descriptor").c_str());
    ::rmdir((entry + "/device").c_str());
    ::rmdir(entry.c_str());
}

}  // namespace

HidEndpoint::HidEndpoint(sim::Cleaner& cleaner, int number)
    : m_cleaner(cleaner), m_number(number), m_outbox(kReportIntervalUs, 0) {}

HidEndpoint::~HidEndpoint() {
    Close();
}

// The cleaner's report lengths must be set before this call, as the descriptor is written from
// them here.
bool HidEndpoint::Open(const std::string& stateDir, std::string& error) {
    m_stateDir = stateDir;
    const std::string keyboard =
        "DRIVER=hid-generic\nHID_ID=0003:0000046D:0000C31C\n"
        "HID_NAME=Logitech USB Keyboard\nHID_PHYS=usb-0000:00:14.0-2/input0\n";
    char cleanerId[32];
    // The ids are padded to eight hex digits: 0x0B6A is written 00000B6A.
    std::snprintf(cleanerId, sizeof cleanerId, "0003:%08X:%08X", platform::kCleanerVendorId,
                  platform::kCleanerProductId);
    const std::string cleaner = "DRIVER=hid-generic\nHID_ID=" + std::string(cleanerId) +
                                "\nHID_NAME=Quivelta Ultrasonic Cleaner\nHID_PHYS=quivelta-sim\n";
    // Cleaners share one state directory, so just the first one makes the keyboard, and Close
    // makes the same test before removing it.
    const bool withKeyboard = m_number == 1;
    if (!MakeDirectories(DevRoot()) ||
        (withKeyboard &&
         (!WriteSysfsEntry(SysfsRoot(), "hidraw0", keyboard,
                           std::vector<std::uint8_t>(std::begin(kKeyboardDescriptor),
                                                     std::end(kKeyboardDescriptor))) ||
          !WriteFile(DevRoot() + "/hidraw0", "", 0))) ||
        !WriteSysfsEntry(
            SysfsRoot(), Node(), cleaner,
            CleanerReportDescriptor(m_cleaner.usbInReportLength, m_cleaner.usbOutReportLength))) {
        error = "cannot create the virtual device under " + stateDir + ": " + std::strerror(errno);
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string node = NodePath();
    // The path needs room for its NUL: sun_path has 108 bytes on Linux, so 107 characters fit and
    // 108 are refused.
    if (node.size() >= sizeof address.sun_path) {
        error = "state directory path too long for a socket: " + stateDir;
        return false;
    }
    std::memcpy(address.sun_path, node.c_str(), node.size() + 1);
    ::unlink(node.c_str());  // left by a simulator that was killed
    // Non-blocking, because Accept calls accept4 until it fails and would otherwise hang the main
    // loop.
    posix::UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.Valid() ||
        ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.Get(), 8) != 0) {
        error = "cannot serve " + node + ": " + std::strerror(errno);
        return false;
    }
    m_listener = std::move(listener);
    return true;
}

void HidEndpoint::Close() {
    // Makes a second call do nothing, as when the destructor follows an explicit Close.
    if (!m_listener.Valid()) return;
    m_listener.Reset();
    m_clients.clear();
    // Replies still queued are lost with the plug and do not turn up after a return.
    m_outbox.Clear();
    ::unlink(NodePath().c_str());
    RemoveSysfsEntry(SysfsRoot(), Node());
    if (m_number == 1) {
        ::unlink((DevRoot() + "/hidraw0").c_str());
        RemoveSysfsEntry(SysfsRoot(), "hidraw0");
    }
}

void HidEndpoint::AddPollFds(std::vector<pollfd>& fds) const {
    if (!m_listener.Valid()) return;
    fds.push_back({m_listener.Get(), POLLIN, 0});
    for (const posix::UniqueFd& client : m_clients) fds.push_back({client.Get(), POLLIN, 0});
}

void HidEndpoint::OnEvents(const pollfd& fd, std::uint64_t nowUs) {
    // POLLIN is tested before a hang-up, so reports a program sent just before it left are still
    // read; Receive then meets the end of the stream and drops the client.
    if (fd.revents == 0) return;
    if (fd.fd == m_listener.Get()) {
        Accept();
    } else if (fd.revents & POLLIN) {
        Receive(fd.fd, nowUs);
    } else {
        Drop(fd.fd);
    }
}

void HidEndpoint::Accept() {
    for (;;) {
        const int client =
            ::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;
        m_clients.emplace_back(client);
    }
}

void HidEndpoint::Receive(int fd, std::uint64_t nowUs) {
    // SOCK_SEQPACKET keeps message boundaries, so each recv yields one report.
    std::vector<std::uint8_t> report(65536);
    for (;;) {
        const ssize_t got = ::recv(fd, report.data(), report.size(), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            Drop(fd);
            return;
        }
        if (got < 0) return;
        // One output report a frame reaches the cleaner; its reply goes back in a later frame.
        const std::uint64_t takenUs = std::max(FrameAtOrAfter(nowUs), m_outFrameFreeUs);
        // At 5300 with no frame taken yet, a first report gets frame 6000 and a second one in the
        // same call 7000. With a reply delay of 10 ms their replies are due at 16000 and 17000;
        // with no delay the first reply is due at 7000, the frame after its report.
        m_outFrameFreeUs = takenUs + kReportIntervalUs;
        const sim::WriteResult result =
            m_cleaner.UsbWrite(report.data(), static_cast<std::size_t>(got));
        for (const sim::Transmission& reply : result.replies) {
            // Reports of an unnumbered device reach programs without the ID byte.
            if (reply.bytes.size() < 2) continue;
            const std::uint64_t readyUs = takenUs + std::uint64_t{reply.delayMs} * 1000;
            m_outbox.Add(std::vector<std::uint8_t>(reply.bytes.begin() + 1, reply.bytes.end()),
                         FrameAtOrAfter(std::max(readyUs, m_outFrameFreeUs)));
        }
        // A cleaner that has just disappeared gets no further reports; main closes the links in
        // the same round.
        if (!m_cleaner.IsPresent()) return;
    }
}

void HidEndpoint::Drop(int fd) {
    m_clients.erase(
        std::remove_if(m_clients.begin(), m_clients.end(),
                       [fd](const posix::UniqueFd& client) { return client.Get() == fd; }),
        m_clients.end());
}

void HidEndpoint::Flush(std::uint64_t nowUs) {
    for (const std::vector<std::uint8_t>& report : m_outbox.TakeDue(nowUs)) {
        // Drop erases from m_clients, so dead clients are noted here and dropped after the loop
        // over it. A full socket buffer (EAGAIN) costs a program this report but not its
        // connection.
        std::vector<int> gone;
        for (const posix::UniqueFd& client : m_clients) {
            if (::send(client.Get(), report.data(), report.size(), MSG_DONTWAIT | MSG_NOSIGNAL) <
                    0 &&
                errno != EAGAIN) {
                gone.push_back(client.Get());
            }
        }
        for (int fd : gone) Drop(fd);
    }
}

std::uint64_t HidEndpoint::NextDueUs() const {
    return m_outbox.NextDueUs();
}

void HidEndpoint::SendUnsolicited(std::uint64_t nowUs) {
    const std::vector<std::uint8_t> report = m_cleaner.UnsolicitedReport();
    // Without a connected program nothing is queued, so a later one does not meet a backlog.
    if (report.size() < 2 || m_clients.empty()) return;
    m_outbox.Add(std::vector<std::uint8_t>(report.begin() + 1, report.end()),
                 FrameAtOrAfter(nowUs));
}

}  // namespace simprogram
