// The USB search object: finds the cleaner's HID interface among the present ones and keeps its
// device path for as long as the USB link is open.
#pragma once

#include <cstdint>
#include <functional>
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

    // True when an interface with both ids was found that no other program holds and that
    // m_strOnlyPath and m_skipPaths allow (m_strFirstPath before any other); its path is then
    // in m_szDevicePath. Held ones are passed over and listed in m_takenPaths.
    bool FindDevice(std::uint16_t vendorId, std::uint16_t productId);
    // Every interface with both ids, held or free, in enumeration order.
    std::vector<std::wstring> ListDevices(std::uint16_t vendorId, std::uint16_t productId);

    platform::HidGuid m_guidHid;
    wchar_t m_szDevicePath[kPathChars] = {};
    std::wstring m_strOnlyPath;              // when set, no other interface matches
    std::wstring m_strFirstPath;             // when set and allowed, it wins over the others
    std::vector<std::wstring> m_skipPaths;   // interfaces that do not match
    std::vector<std::wstring> m_takenPaths;  // matching interfaces held by another program

  private:
    // Calls `visit` with the path of each interface with both ids, in enumeration order, until
    // it returns true.
    void ForEachMatch(std::uint16_t vendorId, std::uint16_t productId,
                      const std::function<bool(const std::wstring&)>& visit);

    platform::IHidBus& m_bus;
};
