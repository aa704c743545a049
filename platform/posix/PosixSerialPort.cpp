#include "PosixSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "Deadline.h"
#include "SerialDeadline.h"

namespace posix {

namespace {

struct BaudEntry {
    std::uint32_t baud;
    speed_t speed;
};

constexpr std::array<BaudEntry, 22> kBauds{{
    {50, B50},         {75, B75},           {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},         {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},       {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400}, {460800, B460800}, {500000, B500000},
    {921600, B921600}, {1000000, B1000000},
}};

bool SpeedOf(std::uint32_t baud, speed_t& speed) {
    for (const BaudEntry& entry : kBauds) {
        if (entry.baud == baud) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

std::uint32_t BaudOf(speed_t speed) {
    for (const BaudEntry& entry : kBauds) {
        if (entry.speed == speed) return entry.baud;
    }
    return 0;
}

// Sets or clears a modem line; false where the device has none.
bool SetModemLine(int fd, int line, bool on) {
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

// Device majors of the pseudo-terminals' terminal sides (Linux UNIX98_PTY_SLAVE_MAJOR and on).
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

}  // namespace

std::unique_ptr<PosixSerialPort> PosixSerialPort::Open(const std::string& path,
                                                       std::string& holder) {
    // The lock file before the device: opening a terminal raises its modem lines.
    UucpLock::Outcome outcome = UucpLock::Outcome::kNoLockDir;
    UucpLock lock = UucpLock::Take(path, outcome, holder);
    if (outcome == UucpLock::Outcome::kHeld) return nullptr;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        if (errno == EBUSY) holder = "another program";
        return nullptr;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        holder = "another program";
        return nullptr;
    }
    // Keeps out every later opener but root. Not on a pseudo-terminal: there the flag outlives
    // its holder while the other side stays open, so a holder killed before it could clear it
    // would lock out every later user but root. A real terminal drops it with its last close.
    struct stat status {};
    const bool pseudo = ::fstat(fd.Get(), &status) == 0 && S_ISCHR(status.st_mode) &&
                        major(status.st_rdev) >= kPtySlaveMajorFirst &&
                        major(status.st_rdev) <= kPtySlaveMajorLast;
    if (::isatty(fd.Get()) && !pseudo) ::ioctl(fd.Get(), TIOCEXCL);
    std::unique_ptr<PosixSerialPort> port(new PosixSerialPort(std::move(fd)));
    port->m_lock = std::move(lock);
    port->m_exclusive = ::isatty(port->m_fd.Get()) && !pseudo;
    return port;
}

PosixSerialPort::PosixSerialPort(UniqueFd fd) : m_fd(std::move(fd)) {
    // Linux raises DTR and RTS when a terminal opens; the kept values say so.
    m_kept.fDtrControl = 1;
    m_kept.fRtsControl = 1;
    m_kept.fBinary = true;
    m_kept.XonLim = 2048;
    m_kept.XoffLim = 512;
}

PosixSerialPort::~PosixSerialPort() {
    if (m_fd.Valid() && m_exclusive) ::ioctl(m_fd.Get(), TIOCNXCL);
}

std::size_t PosixSerialPort::Fail(std::size_t done) {
    m_gone = true;
    return done;
}

bool PosixSerialPort::PurgeInput() {
    return !m_gone && ::tcflush(m_fd.Get(), TCIFLUSH) == 0;
}

std::size_t PosixSerialPort::Write(const std::uint8_t* data, std::size_t length, std::uint32_t) {
    if (m_gone) return 0;
    const Deadline deadline = SerialWriteDeadline(m_timeouts, length);
    std::size_t done = 0;
    while (done < length) {
        const WaitResult wait = WaitFor(m_fd.Get(), POLLOUT, deadline);
        if (wait == WaitResult::kTimedOut) break;
        if (wait != WaitResult::kReady) return Fail(done);
        const ssize_t written = ::write(m_fd.Get(), data + done, length - done);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Fail(done);
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

std::size_t PosixSerialPort::Read(std::uint8_t* buffer, std::size_t length, std::uint32_t) {
    return Receive(buffer, length, false);
}

std::size_t PosixSerialPort::ReadFrame(std::uint8_t* buffer, std::size_t length, std::uint32_t) {
    return Receive(buffer, length, true);
}

std::size_t PosixSerialPort::Receive(std::uint8_t* buffer, std::size_t length, bool frame) {
    if (m_gone) return 0;
    const SerialReadDeadline deadline(m_timeouts, length);
    std::size_t done = 0;
    // A frame read takes no byte past its frame, so what follows stays for the next discard.
    const auto target = [&] {
        return frame ? platform::SerialFrameTarget(buffer, done, length) : length;
    };
    while (done < target()) {
        const WaitResult result = WaitFor(m_fd.Get(), POLLIN, deadline.Next(done));
        if (result == WaitResult::kTimedOut) break;
        if (result != WaitResult::kReady) return Fail(done);
        const ssize_t got = ::read(m_fd.Get(), buffer + done, target() - done);
        if (got == 0) return Fail(done);  // end of file: the other side hung up
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Fail(done);  // EIO and the like: the device went away
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool PosixSerialPort::GetLineSettings(platform::SerialLineSettings& settings) {
    termios tio{};
    if (m_gone || ::tcgetattr(m_fd.Get(), &tio) != 0) return false;
    platform::SerialLineSettings s = m_kept;
    s.BaudRate = BaudOf(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
        case CS5:
            s.ByteSize = 5;
            break;
        case CS6:
            s.ByteSize = 6;
            break;
        case CS7:
            s.ByteSize = 7;
            break;
        default:
            s.ByteSize = 8;
            break;
    }
    s.Parity = (tio.c_cflag & PARENB) == 0 ? 0 : (tio.c_cflag & PARODD) ? 1 : 2;
    s.StopBits = (tio.c_cflag & CSTOPB) ? 2 : 0;
    s.fParity = (tio.c_iflag & INPCK) != 0;
    s.fOutxCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    s.fOutX = (tio.c_iflag & IXON) != 0;
    s.fInX = (tio.c_iflag & IXOFF) != 0;
    int lines = 0;
    if (::ioctl(m_fd.Get(), TIOCMGET, &lines) == 0) {
        s.fDtrControl = (lines & TIOCM_DTR) ? 1 : 0;
        s.fRtsControl = (lines & TIOCM_RTS) ? 1 : 0;
    }
    settings = s;
    return true;
}

bool PosixSerialPort::SetLineSettings(const platform::SerialLineSettings& s) {
    termios tio{};
    if (m_gone || ::tcgetattr(m_fd.Get(), &tio) != 0) return false;
    speed_t speed{};
    if (!SpeedOf(s.BaudRate, speed)) return false;
    // One and a half stop bits and mark or space parity have no terminal setting.
    if (s.ByteSize < 5 || s.ByteSize > 8 || s.Parity > 2 || s.StopBits == 1 || s.StopBits > 2) {
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS)) |
                  kSizes[s.ByteSize - 5] | CLOCAL | CREAD;
    if (s.Parity != 0) tio.c_cflag |= PARENB | (s.Parity == 1 ? PARODD : 0);
    if (s.StopBits == 2) tio.c_cflag |= CSTOPB;
    if (s.fOutxCtsFlow || s.fRtsControl == 2) tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(INPCK | IXON | IXOFF);
    if (s.fParity) tio.c_iflag |= INPCK;
    if (s.fOutX) tio.c_iflag |= IXON;
    if (s.fInX) tio.c_iflag |= IXOFF;
    // Reads wait in poll(); the terminal itself never blocks.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(m_fd.Get(), TCSANOW, &tio) != 0) return false;
    // A pseudo-terminal has no modem lines; that is no failure.
    SetModemLine(m_fd.Get(), TIOCM_DTR, s.fDtrControl == 1);
    SetModemLine(m_fd.Get(), TIOCM_RTS, s.fRtsControl == 1);
    m_kept = s;
    return true;
}

bool PosixSerialPort::GetTimeouts(platform::SerialTimeouts& timeouts) {
    if (m_gone) return false;
    timeouts = m_timeouts;
    return true;
}

bool PosixSerialPort::SetTimeouts(const platform::SerialTimeouts& timeouts) {
    if (m_gone) return false;
    m_timeouts = timeouts;
    return true;
}

}  // namespace posix
