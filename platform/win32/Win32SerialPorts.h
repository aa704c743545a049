// COM ports through CreateFileW, the DCB and COMMTIMEOUTS calls and PurgeComm.
#pragma once

#include "platform/Devices.h"

namespace win32 {

class Win32SerialPorts final : public platform::ISerialPorts {
  public:
    std::unique_ptr<platform::ISerialPort> Open(const std::wstring& deviceName) override;
    bool InUse(const std::wstring& deviceName) override;
};

}  // namespace win32
