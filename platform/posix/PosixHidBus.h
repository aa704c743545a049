// USB HID on Linux through hidraw. Interfaces are the hidraw nodes sysfs lists; their ids come
// from the HID device's uevent, their report lengths from its report descriptor. Where a node
// is a Unix socket (a virtual cleaner), the device is reached by connecting to it: a
// SOCK_SEQPACKET socket keeps one report per read and write, as hidraw does. An open for
// exchanges takes the device's lock (DeviceLock.h) and fails while another program holds it.
#pragma once

#include <string>
#include <vector>

#include "Sysfs.h"
#include "platform/Devices.h"

namespace posix {

class PosixHidBus final : public platform::IHidBus {
  public:
    // A node with the cleaner's ids that cannot be opened for lack of permission gets an access
    // hint naming this rule.
    static constexpr const wchar_t* kUdevRule = L"60-quivelta-usb.rules";

    explicit PosixHidBus(DeviceRoots roots = RootsFromEnvironment());

    platform::HidGuid GetHidGuid() override;
    bool OpenInterfaceSet(const platform::HidGuid& guid) override;
    platform::HidEnumResult EnumInterface(unsigned index, std::wstring& devicePath) override;
    void CloseInterfaceSet() override;
    std::unique_ptr<platform::IHidDevice> Open(const std::wstring& devicePath,
                                               bool overlapped) override;
    bool InUse(const std::wstring& devicePath) override;
    std::wstring AccessHint() const override { return m_accessHint; }

  private:
    DeviceRoots m_roots;
    std::vector<std::string> m_nodes;
    std::wstring m_accessHint;
};

}  // namespace posix
