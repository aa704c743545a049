/*
 * Presents a cleaner to the kernel as a USB HID device by exchanging uhid_event records over one
 * descriptor. Open sends the create event; OnEvents drains the kernel's events, passes output
 * reports to the cleaner and queues the replies; Flush sends those that are due as input reports.
 * Times are rounded up to whole milliseconds to imitate the frames of a full-speed bus. The outbox
 * has unit 0, so each report leaves in one piece.
 */
#include "UhidEndpoint.h"

#include <fcntl.h>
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

// Rounds up to a frame boundary: 1000 stays 1000, 1001 becomes 2000.
std::uint64_t FrameAtOrAfter(std::uint64_t us) {
    return (us + kReportIntervalUs - 1) / kReportIntervalUs * kReportIntervalUs;
}

constexpr std::uint16_t kBusUsb = 0x03;

// Copies at most N - 1 bytes and writes no terminator, so the field must be zeroed beforehand, as
// event{} in UhidCreateEvent does. N follows from the field's own size.
template <std::size_t N>
void CopyText(__u8 (&field)[N], const std::string& text) {
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

uhid_event UhidCreateEvent(const sim::Cleaner& cleaner) {
    uhid_event event{};
    event.type = UHID_CREATE2;
    uhid_create2_req& create = event.u.create2;
    CopyText(create.name, "Quivelta Ultrasonic Cleaner");
    CopyText(create.phys, "quivelta-sim");
    CopyText(create.uniq, cleaner.settings.esn);
    const std::vector<std::uint8_t> descriptor =
        CleanerReportDescriptor(cleaner.usbInReportLength, cleaner.usbOutReportLength);
    // rd_data is a fixed array; rd_size tells the kernel how many of its bytes are the descriptor.
    create.rd_size = static_cast<__u16>(std::min(descriptor.size(), sizeof create.rd_data));
    std::memcpy(create.rd_data, descriptor.data(), create.rd_size);
    create.bus = kBusUsb;
    create.vendor = platform::kCleanerVendorId;
    create.product = platform::kCleanerProductId;
    return event;
}

UhidEndpoint::UhidEndpoint(sim::Cleaner& cleaner, std::string path)
    : m_cleaner(cleaner), m_path(std::move(path)), m_outbox(kReportIntervalUs, 0) {}

UhidEndpoint::~UhidEndpoint() {
    Close();
}

bool UhidEndpoint::Open(std::string& error) {
    posix::UniqueFd fd(::open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        // errno is saved before the message is built, as the string operations may change it.
        const int code = errno;
        if (code == ENOENT) {
            error = "there is no " + m_path + ": load the kernel's uhid module (modprobe uhid)";
        } else if (code == EACCES || code == EPERM) {
            error = "this user may not open " + m_path +
                    ": run as root, or give this user read and write access to " + m_path;
        } else {
            error = "cannot open " + m_path + ": " + std::strerror(code);
        }
        return false;
    }
    // Send writes to m_fd, so the descriptor is stored before the create event goes out. On a
    // refusal it is reset again, and Close then has no device to destroy.
    m_fd = std::move(fd);
    if (!Send(UhidCreateEvent(m_cleaner))) {
        error = "the kernel refused to create the device through " + m_path + ": " +
                std::strerror(errno);
        m_fd.Reset();
        return false;
    }
    return true;
}

void UhidEndpoint::Close() {
    if (!m_fd.Valid()) return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    Send(event);
    m_fd.Reset();
    // No UHID_CLOSE will be read after this, so the flag is cleared by hand. Emptying the outbox
    // keeps old replies from a device created later.
    m_opened = false;
    m_outbox.Clear();
}

std::string UhidEndpoint::Description() const {
    char ids[32];
    std::snprintf(ids, sizeof ids, "vendor %04x product %04x", platform::kCleanerVendorId,
                  platform::kCleanerProductId);
    return "uhid, " + std::string(ids) + ", unique id " + m_cleaner.settings.esn;
}

// The kernel takes one event per write, so a short count is a failure and the rest is not sent
// separately. Only an interrupted write is repeated.
bool UhidEndpoint::Send(const uhid_event& event) {
    ssize_t written = 0;
    do {
        written = ::write(m_fd.Get(), &event, sizeof event);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(sizeof event);
}

void UhidEndpoint::AddPollFds(std::vector<pollfd>& fds) const {
    if (m_fd.Valid()) fds.push_back({m_fd.Get(), POLLIN, 0});
}

void UhidEndpoint::OnEvents(const pollfd& fd, std::uint64_t nowUs) {
    // Error conditions in revents lead to a read as well. The descriptor is compared because the
    // entry may belong to another user of the same poll set.
    if (fd.revents != 0 && fd.fd == m_fd.Get()) Receive(nowUs);
}

void UhidEndpoint::Receive(std::uint64_t nowUs) {
    for (;;) {
        uhid_event event{};
        const ssize_t got = ::read(m_fd.Get(), &event, sizeof event);
        if (got < 0 && errno == EINTR) continue;
        // Ends the loop when nothing waits (EAGAIN), on an error, or when the data is too short to
        // hold an event type.
        if (got < static_cast<ssize_t>(sizeof event.type)) return;
        switch (event.type) {
            case UHID_OPEN:
                m_opened = true;
                break;
            case UHID_CLOSE:
                m_opened = false;
                break;
            case UHID_OUTPUT:
                // Feature reports sent this way are ignored; only output reports reach the
                // cleaner.
                if (event.u.output.rtype == UHID_OUTPUT_REPORT) {
                    OnOutput(event.u.output.data,
                             std::min<std::size_t>(event.u.output.size, UHID_DATA_MAX), nowUs);
                }
                break;
            case UHID_GET_REPORT: {
                // The cleaner has no feature reports.
                uhid_event reply{};
                reply.type = UHID_GET_REPORT_REPLY;
                // The kernel matches an answer to its request by this id, and the program that
                // asked waits until the answer comes or the kernel gives up. An error reply
                // therefore serves it better than silence.
                reply.u.get_report_reply.id = event.u.get_report.id;
                reply.u.get_report_reply.err = EIO;
                Send(reply);
                break;
            }
            case UHID_SET_REPORT: {
                uhid_event reply{};
                reply.type = UHID_SET_REPORT_REPLY;
                reply.u.set_report_reply.id = event.u.set_report.id;
                reply.u.set_report_reply.err = EIO;
                Send(reply);
                break;
            }
            default:
                break;
        }
        // Handling an event can leave the cleaner no longer present; the loop then stops instead
        // of passing it further reports.
        if (!m_cleaner.IsPresent()) return;
    }
}

void UhidEndpoint::OnOutput(const std::uint8_t* report, std::size_t size, std::uint64_t nowUs) {
    // One output report a frame reaches the cleaner; its reply goes back in a later frame.
    const std::uint64_t takenUs = std::max(FrameAtOrAfter(nowUs), m_outFrameFreeUs);
    // A report handled at 2300 is taken at 3000 and holds that frame until 4000, so another
    // handled at 2400 is taken at 4000. The first one's reply leaves at 4000 without a delay, or
    // at 13000 with 10 ms.
    m_outFrameFreeUs = takenUs + kReportIntervalUs;
    const sim::WriteResult result = m_cleaner.UsbWrite(report, size);
    for (const sim::Transmission& reply : result.replies) {
        // The first byte is the report ID, which is dropped below because the device is
        // unnumbered; a reply with nothing after it is skipped.
        if (reply.bytes.size() < 2) continue;
        const std::uint64_t readyUs = takenUs + std::uint64_t{reply.delayMs} * 1000;
        m_outbox.Add(std::vector<std::uint8_t>(reply.bytes.begin() + 1, reply.bytes.end()),
                     FrameAtOrAfter(std::max(readyUs, m_outFrameFreeUs)));
    }
}

void UhidEndpoint::Flush(std::uint64_t nowUs) {
    for (const std::vector<std::uint8_t>& report : m_outbox.TakeDue(nowUs)) {
        if (!m_fd.Valid()) return;
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size =
            static_cast<__u16>(std::min<std::size_t>(report.size(), UHID_DATA_MAX));
        std::memcpy(event.u.input2.data, report.data(), event.u.input2.size);
        Send(event);
    }
}

std::uint64_t UhidEndpoint::NextDueUs() const {
    return m_outbox.NextDueUs();
}

void UhidEndpoint::SendUnsolicited(std::uint64_t nowUs) {
    const std::vector<std::uint8_t> report = m_cleaner.UnsolicitedReport();
    // A report made while no program has the hidraw node open is dropped, so the next one to open
    // it does not receive a backlog.
    if (report.size() < 2 || !m_opened) return;
    m_outbox.Add(std::vector<std::uint8_t>(report.begin() + 1, report.end()),
                 FrameAtOrAfter(nowUs));
}

}  // namespace simprogram
