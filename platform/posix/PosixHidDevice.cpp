#include "PosixHidDevice.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Deadline.h"
#include "Sysfs.h"

namespace posix {

namespace {

constexpr long kNoReport = -1;
constexpr long kGone = -2;
// Larger than any report a HID device can send (the length field is 16 bits).
constexpr std::size_t kScratchSize = 65536 + 1;

}  // namespace

PosixHidDevice::PosixHidDevice(UniqueFd fd, std::optional<std::string> uevent,
                               std::optional<std::string> descriptor, UniqueFd lock)
    : m_lock(std::move(lock)),
      m_fd(std::make_shared<UniqueFd>(std::move(fd))),
      m_uevent(std::move(uevent)) {
    if (descriptor) {
        m_parsed = platform::ParseReportDescriptor(
            reinterpret_cast<const std::uint8_t*>(descriptor->data()), descriptor->size(),
            m_lengths);
    }
}

long PosixHidDevice::ReceiveOne(std::uint8_t* buffer, std::size_t length) {
    const WaitResult wait = WaitFor(m_fd->Get(), POLLIN, Deadline::In(0));
    if (wait == WaitResult::kTimedOut) return kNoReport;
    if (wait != WaitResult::kReady) return kGone;
    for (;;) {
        const ssize_t got = ::read(m_fd->Get(), buffer, length);
        if (got > 0) return static_cast<long>(got);
        if (got == 0) return kGone;  // the other side closed
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kNoReport;
        return kGone;
    }
}

bool PosixHidDevice::PurgeInput() {
    if (m_gone) return false;
    // Made once and never cleared: the purge runs before every request, and the reports it
    // reads are dropped unread.
    if (!m_scratch) m_scratch = std::make_unique_for_overwrite<std::uint8_t[]>(kScratchSize);
    for (;;) {
        const long got = ReceiveOne(m_scratch.get(), kScratchSize);
        if (got == kNoReport) return true;
        if (got == kGone) {
            m_gone = true;
            return false;
        }
    }
}

std::size_t PosixHidDevice::Write(const std::uint8_t* data, std::size_t length,
                                  std::uint32_t pendingWaitMs) {
    if (m_gone || length == 0) return 0;
    if (!m_writer) m_writer = std::make_unique<ReportWriter>(m_fd);
    // One report per write. A write still running when the wait ends fails: the caller closes
    // the link, as after any failed write.
    const long written = m_writer->Write(data, length, pendingWaitMs);
    if (written == ReportWriter::kFailed) m_gone = true;
    return written < 0 ? 0 : static_cast<std::size_t>(written);
}

std::size_t PosixHidDevice::Read(std::uint8_t* buffer, std::size_t length,
                                 std::uint32_t pendingWaitMs) {
    if (m_gone || length == 0) return 0;
    const Deadline deadline = Deadline::In(pendingWaitMs);
    // Reports of an unnumbered device arrive without the ID byte; it goes in front.
    const std::size_t idByte = m_lengths.numbered ? 0 : 1;
    if (length <= idByte) return 0;
    for (;;) {
        const WaitResult wait = WaitFor(m_fd->Get(), POLLIN, deadline);
        if (wait == WaitResult::kTimedOut) return 0;
        if (wait != WaitResult::kReady) {
            m_gone = true;
            return 0;
        }
        const long got = ReceiveOne(buffer + idByte, length - idByte);
        if (got == kNoReport) continue;
        if (got == kGone) {
            m_gone = true;
            return 0;
        }
        if (idByte != 0) buffer[0] = 0;
        std::size_t count = static_cast<std::size_t>(got) + idByte;
        // Windows hands over every input report at the full input report length.
        const std::size_t full = std::min<std::size_t>(length, m_lengths.input);
        if (count < full) {
            std::memset(buffer + count, 0, full - count);
            count = full;
        }
        return count;
    }
}

bool PosixHidDevice::GetAttributes(platform::HidAttributes& attributes) {
    platform::HidAttributes result;
    if (!m_uevent || !ParseHidId(*m_uevent, result)) return false;
    attributes = result;
    return true;
}

bool PosixHidDevice::GetPreparsedData(platform::HidPreparsedData& data) {
    if (!m_parsed) return false;
    m_preparsedToken = reinterpret_cast<std::uintptr_t>(this);
    data.token = m_preparsedToken;
    return true;
}

bool PosixHidDevice::GetCaps(const platform::HidPreparsedData& data, platform::HidCaps& caps) {
    if (data.token == 0 || data.token != m_preparsedToken) return false;
    caps.InputReportByteLength = m_lengths.input;
    caps.OutputReportByteLength = m_lengths.output;
    return true;
}

bool PosixHidDevice::FreePreparsedData(platform::HidPreparsedData& data) {
    if (data.token == 0 || data.token != m_preparsedToken) return false;
    m_preparsedToken = 0;
    data.token = 0;
    return true;
}

}  // namespace posix
