// COM ports on Linux terminals (serial adapters, pseudo-terminals). A port is opened
// exclusively: flock() keeps out other programs that lock, TIOCEXCL every other opener but root.
// The Win32 time-outs are emulated: each transfer runs against a total deadline on the
// monotonic clock, waiting with poll(). A port may also be a serial device server's
// (rfc2217://host:port, Rfc2217Port.h).
#pragma once

#include "platform/Devices.h"

namespace posix {

class PosixSerialPorts final : public platform::ISerialPorts {
  public:
    // `deviceName` is "\\.\COMn"; null when the port is missing or held by another program.
    std::unique_ptr<platform::ISerialPort> Open(const std::wstring& deviceName) override;
    // Held: the port's lock is taken, or TIOCEXCL refuses another opener.
    bool InUse(const std::wstring& deviceName) override;
    // A port whose QUIVELTA_COMn (or whose name) is an rfc2217:// address (Rfc2217Port.h).
    bool IsRemote(const std::wstring& deviceName) override;
};

}  // namespace posix
