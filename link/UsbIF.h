// The USB search object: finds the cleaner's HID interface among the present ones and keeps its
// device path for as long as the USB link is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Devices.h"

class CUsbIF {
  public:
    static constexpr unsigned kMaxInterfaces = 127;
    static constexpr unsigned kPathChars = 260;

    explicit CUsbIF(platform::IHidBus& bus);
    virtual ~CUsbIF();
    CUsbIF(const CUsbIF&) = delete;
    CUsbIF& operator=(const CUsbIF&) = delete;

    // True when an interface with both ids was found that no other program holds; its path is
    // then in m_szDevicePath. Held ones are passed over and listed in m_takenPaths.
    bool FindDevice(std::uint16_t vendorId, std::uint16_t productId);

    platform::HidGuid m_guidHid;
    wchar_t m_szDevicePath[kPathChars] = {};
    std::vector<std::wstring> m_takenPaths;  // matching interfaces held by another program

  private:
    platform::IHidBus& m_bus;
};
