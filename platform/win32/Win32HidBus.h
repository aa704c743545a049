// USB HID interfaces through the SetupAPI enumeration and the HID library. The open for
// exchanges claims the device for this program (DeviceClaim.h).
#pragma once

#include "platform/Devices.h"

namespace win32 {

class Win32HidBus final : public platform::IHidBus {
  public:
    Win32HidBus() = default;
    ~Win32HidBus() override;
    Win32HidBus(const Win32HidBus&) = delete;
    Win32HidBus& operator=(const Win32HidBus&) = delete;

    platform::HidGuid GetHidGuid() override;
    bool OpenInterfaceSet(const platform::HidGuid& guid) override;
    platform::HidEnumResult EnumInterface(unsigned index, std::wstring& devicePath) override;
    void CloseInterfaceSet() override;
    std::unique_ptr<platform::IHidDevice> Open(const std::wstring& devicePath,
                                               bool overlapped) override;
    bool InUse(const std::wstring& devicePath) override;

  private:
    void* m_set = nullptr;  // HDEVINFO of the open interface set
    platform::HidGuid m_guid;
};

}  // namespace win32
