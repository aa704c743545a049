// COM ports on Linux terminals (serial adapters, pseudo-terminals). A port is opened
// exclusively: flock() and the UUCP lock file keep out other programs that lock (UucpLock.h).
// The Win32 time-outs are emulated (SerialDeadline.h). A port may also be a serial device
// server's (rfc2217://host:port, Rfc2217Port.h), connected on a thread of its own so that the
// window's thread never waits for a server: Open hands out the port once it is connected.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Devices.h"

namespace posix {

class PosixSerialPorts final : public platform::ISerialPorts {
  public:
    // `connectMs` bounds a remote connection (name, connection, option); `openWaitMs` is how long
    // Open waits for one before it says it is still connecting.
    explicit PosixSerialPorts(std::uint64_t connectMs = 3000, std::uint32_t openWaitMs = 100);
    ~PosixSerialPorts() override;

    // `deviceName` is "\\.\COMn"; null when the port is missing, held by another program, or
    // still connecting (Connecting).
    std::unique_ptr<platform::ISerialPort> Open(const std::wstring& deviceName) override;
    // Held: the port's flock or a live UUCP lock is taken, or the device refuses another opener.
    bool InUse(const std::wstring& deviceName) override;
    // A port whose QUIVELTA_COMn (or whose name) is an rfc2217:// address.
    bool IsRemote(const std::wstring& deviceName) override;
    bool Connecting(const std::wstring& deviceName) override;
    std::wstring OpenFailure(const std::wstring& deviceName) override;

  private:
    struct Pending;

    const std::uint64_t m_connectMs;
    const std::uint32_t m_openWaitMs;
    // Connections under way, by address.
    std::map<std::string, std::shared_ptr<Pending>> m_pending;
    std::set<std::wstring> m_connecting;
    std::map<std::wstring, std::wstring> m_failures;
};

}  // namespace posix
