/*
 * Carries a cleaner's serial traffic over a pseudo-terminal made by Open or a port taken by
 * OpenDevice. OnReadable passes incoming bytes to the cleaner and queues its replies in the
 * outbox; Flush moves the due bytes to m_unsent and writes as many as the descriptor accepts. The
 * descriptors do not block, so the caller has to come back to Flush when NextDueUs is reached or
 * while WantsWrite holds.
 */
#include "SerialEndpoint.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace simprogram {

namespace {

// 115200 baud, 10 bits a byte (start, 8 data, stop).
constexpr std::uint64_t kByteUs = 87;

}  // namespace

// The outbox unit is one byte. Without pacing the unit time is 0, and TakeDue then gives a reply
// whole as soon as its start comes.
SerialEndpoint::SerialEndpoint(sim::Cleaner& cleaner, bool pacing)
    : m_cleaner(cleaner), m_outbox(pacing ? kByteUs : 0, 1), m_byteUs(pacing ? kByteUs : 0) {}

SerialEndpoint::~SerialEndpoint() {
    Close();
}

bool SerialEndpoint::Open(const std::string& link, std::string& error) {
    posix::UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!master.Valid() || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ::ptsname(master.Get());
    if (name == nullptr) {
        error = "no name for the pseudo-terminal";
        return false;
    }
    // ptsname returns a static buffer that a later call may overwrite, so the name is copied at
    // once.
    std::string terminal = name;
    posix::UniqueFd slave(::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    termios tio{};
    if (!slave.Valid() || ::tcgetattr(slave.Get(), &tio) != 0) {
        error = "cannot open " + terminal + ": " + std::strerror(errno);
        return false;
    }
    // Raw from the start: no echo of the program's frames back to it, no line editing.
    ::cfmakeraw(&tio);
    ::tcsetattr(slave.Get(), TCSANOW, &tio);
    if (!link.empty()) {
        // The link is made under a temporary name and renamed over the old one. symlink alone
        // fails when the name exists, and removing the old link first would leave a moment without
        // any.
        const std::string temporary = link + ".new";
        ::unlink(temporary.c_str());
        if (::symlink(terminal.c_str(), temporary.c_str()) != 0 ||
            ::rename(temporary.c_str(), link.c_str()) != 0) {
            error = "cannot link " + link + " to " + terminal + ": " + std::strerror(errno);
            return false;
        }
    }
    // Members change only after every step has succeeded, so a failed Open leaves the endpoint as
    // it was.
    m_master = std::move(master);
    m_terminalFd = std::move(slave);
    m_terminal = terminal;
    m_link = link;
    return true;
}

bool SerialEndpoint::OpenDevice(const std::string& path, std::string& error) {
    posix::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    termios tio{};
    if (!fd.Valid() || ::tcgetattr(fd.Get(), &tio) != 0) {
        error = "cannot open the serial port " + path + ": " + std::strerror(errno);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect still works; CREAD
    // enables the receiver.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (::cfsetispeed(&tio, B115200) != 0 || ::cfsetospeed(&tio, B115200) != 0 ||
        ::tcsetattr(fd.Get(), TCSANOW, &tio) != 0) {
        error = "cannot set " + path + " to 115200 baud 8N1: " + std::strerror(errno);
        return false;
    }
    ::tcflush(fd.Get(), TCIOFLUSH);
    m_master = std::move(fd);
    m_terminal = path;
    m_device = true;
    return true;
}

// Queued and half-written replies go too, so a later Open does not begin with bytes meant for the
// earlier session.
void SerialEndpoint::Close() {
    m_master.Reset();
    m_terminalFd.Reset();
    m_outbox.Clear();
    m_unsent.clear();
}

void SerialEndpoint::OnReadable(std::uint64_t nowUs) {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_master.Get(), buffer, sizeof buffer);
        if (got <= 0) return;  // nothing more (EAGAIN), or no program on the line (EIO)
        // The program's bytes cross the line at the baud rate too: the cleaner has a frame
        // once its last byte is in, and no reply can start before that.
        const std::uint64_t arrivedUs =
            std::max(nowUs, m_inLineFreeUs) + static_cast<std::uint64_t>(got) * m_byteUs;
        m_inLineFreeUs = arrivedUs;
        const sim::WriteResult result =
            m_cleaner.SerialWrite(buffer, static_cast<std::size_t>(got));
        for (const sim::Transmission& reply : result.replies) {
            // The delay counts from the arrival of the last byte read: 10 paced bytes read at 5000
            // on an idle line arrive at 5870, and a reply delayed by 10 ms starts at 15870 at the
            // earliest.
            m_outbox.Add(reply.bytes, arrivedUs + std::uint64_t{reply.delayMs} * 1000);
        }
    }
}

void SerialEndpoint::Flush(std::uint64_t nowUs) {
    if (!m_master.Valid()) return;
    for (const std::vector<std::uint8_t>& piece : m_outbox.TakeDue(nowUs)) {
        // Due bytes join the end of m_unsent instead of being written directly, so what an earlier
        // short write left goes out first.
        m_unsent.append(piece.begin(), piece.end());
    }
    while (!m_unsent.empty()) {
        const ssize_t written = ::write(m_master.Get(), m_unsent.data(), m_unsent.size());
        if (written <= 0) return;  // the terminal's buffer is full; poll says when to go on
        m_unsent.erase(0, static_cast<std::size_t>(written));
    }
}

std::uint64_t SerialEndpoint::NextDueUs() const {
    return m_outbox.NextDueUs();
}

}  // namespace simprogram
