/*
 * Opens serial ports by name, either as local terminals or as connections to a serial device
 * server. PortTarget decides which; a local port is opened at once, while a remote one is
 * connected on its own thread and collected by whichever Open call finds it finished. Callers
 * therefore repeat Open while Connecting says true. The maps of failures and pending connections
 * have no lock of their own: only the state shared with a connecting thread is guarded, by the
 * mutex in its Pending.
 */
#include "PosixSerialPorts.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "PosixSerialPort.h"
#include "Rfc2217Port.h"
#include "SerialPortPath.h"
#include "UniqueFd.h"
#include "UucpLock.h"
#include "platform/Rfc2217Address.h"
#include "platform/Utf8.h"

namespace posix {

// One connection attempt. The mutex guards `done` and `connection` until the thread has been
// joined; `thread` itself is touched only by the side that started it.
struct PosixSerialPorts::Pending {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Rfc2217Port::Connection connection;
    std::thread thread;
};

namespace {

// Where a port name leads: a device path, or a serial device server's address (in QUIVELTA_COMn,
// or given as the name itself).
struct Target {
    std::string path;     // a device path or an rfc2217:// name
    bool remote = false;  // `path` is an rfc2217:// name
};

// The configured path wins; only a name without one is tried as an address itself, after its
// device prefix is dropped. Nothing is returned when neither applies.
std::optional<Target> PortTarget(const std::wstring& deviceName) {
    if (std::optional<std::string> path = SerialDevicePath(deviceName))
        return Target{*path, platform::IsRfc2217Name(*path)};
    constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
    std::wstring_view name = deviceName;
    if (name.starts_with(kDevicePrefix)) name.remove_prefix(kDevicePrefix.size());
    std::string address = platform::ToUtf8(name);
    if (platform::IsRfc2217Name(address)) return Target{std::move(address), true};
    return std::nullopt;
}

std::wstring PortName(const std::wstring& deviceName) {
    constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
    return deviceName.starts_with(kDevicePrefix) ? deviceName.substr(kDevicePrefix.size())
                                                 : deviceName;
}

}  // namespace

PosixSerialPorts::PosixSerialPorts(std::uint64_t connectMs, std::uint32_t openWaitMs)
    : m_connectMs(connectMs), m_openWaitMs(openWaitMs) {}

PosixSerialPorts::~PosixSerialPorts() {
    // Each thread uses its Pending through a plain pointer, and destroying a joinable std::thread
    // ends the program, so the entries must outlive the joins.
    for (auto& [server, pending] : m_pending) pending->thread.join();  // bounded by connectMs
}

std::unique_ptr<platform::ISerialPort> PosixSerialPorts::Open(const std::wstring& deviceName) {
    // Forgets the last outcome, so that Connecting and OpenFailure describe the latest Open of
    // this name.
    m_failures.erase(deviceName);
    m_connecting.erase(deviceName);
    const std::optional<Target> target = PortTarget(deviceName);
    if (!target) return nullptr;
    if (!target->remote) {
        std::string holder;
        std::unique_ptr<PosixSerialPort> port = PosixSerialPort::Open(target->path, holder);
        if (!port && !holder.empty())
            m_failures[deviceName] =
                PortName(deviceName) + L" is in use by " + platform::FileNameFromUtf8(holder);
        return port;
    }

    std::string problem;
    const std::optional<platform::Rfc2217Address> address =
        platform::ParseRfc2217Address(target->path, &problem);
    if (!address) {
        m_failures[deviceName] = platform::FileNameFromUtf8(target->path + ": " + problem);
        return nullptr;
    }
    // Keyed by address, not by port name: a repeated Open finds the attempt already running
    // instead of starting a second one.
    std::shared_ptr<Pending>& pending = m_pending[target->path];
    if (!pending) {
        pending = std::make_shared<Pending>();
        // The plain pointer stays good because the entry is erased only after the join. The
        // address and limit are copied, as this call may return first.
        pending->thread =
            std::thread([pending = pending.get(), address = *address, limit = m_connectMs] {
                Rfc2217Port::Connection connection = Rfc2217Port::Connect(address, limit);
                std::lock_guard lock(pending->mutex);
                pending->connection = std::move(connection);
                pending->done = true;
                pending->finished.notify_all();
            });
    }
    {
        std::unique_lock lock(pending->mutex);
        // Giving up here leaves the thread running. With a wait of 100 ms and a connection that
        // takes 250 ms, the first Open returns null and Connecting turns true; an Open made after
        // 250 ms gets the port without waiting.
        if (!pending->finished.wait_for(lock, std::chrono::milliseconds(m_openWaitMs),
                                        [&] { return pending->done; })) {
            m_connecting.insert(deviceName);
            return nullptr;
        }
    }
    // The thread has set `done` and is about to end, so this is short. After it the connection can
    // be moved out without the mutex, and it must be before the erase, which destroys the Pending.
    pending->thread.join();
    Rfc2217Port::Connection connection = std::move(pending->connection);
    m_pending.erase(target->path);
    if (!connection.port) {
        m_failures[deviceName] = platform::FileNameFromUtf8(
            Rfc2217Port::FailureText(*address, connection.failure, connection.detail));
    }
    return std::move(connection.port);
}

bool PosixSerialPorts::IsRemote(const std::wstring& deviceName) {
    const std::optional<Target> target = PortTarget(deviceName);
    return target && target->remote;
}

bool PosixSerialPorts::Connecting(const std::wstring& deviceName) {
    return m_connecting.contains(deviceName);
}

std::wstring PosixSerialPorts::OpenFailure(const std::wstring& deviceName) {
    const auto it = m_failures.find(deviceName);
    return it == m_failures.end() ? std::wstring() : it->second;
}

bool PosixSerialPorts::InUse(const std::wstring& deviceName) {
    const std::optional<Target> target = PortTarget(deviceName);
    if (!target || target->remote) return false;
    // Asked before the device is opened, since opening a terminal raises its modem lines.
    if (UucpLockHolder(target->path)) return true;
    UniqueFd fd(::open(target->path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // EBUSY means a holder has made the terminal exclusive; a missing or forbidden device does not
    // count as in use.
    if (!fd.Valid()) return errno == EBUSY;
    // A lock gained by this probe goes again when `fd` closes on return.
    return ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace posix
