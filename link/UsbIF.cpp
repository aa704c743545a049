#include "link/UsbIF.h"

#include <algorithm>
#include <string>

CUsbIF::CUsbIF(platform::IHidBus& bus) : m_bus(bus) {}

CUsbIF::~CUsbIF() = default;

bool CUsbIF::FindDevice(std::uint16_t vendorId, std::uint16_t productId) {
    m_takenPaths.clear();
    if (!m_bus.OpenInterfaceSet(m_guidHid)) return false;
    bool found = false;
    for (unsigned index = 0; index < kMaxInterfaces && !found; ++index) {
        std::wstring path;
        const platform::HidEnumResult result = m_bus.EnumInterface(index, path);
        if (result == platform::HidEnumResult::kNoMoreItems) break;
        // A path that does not fit with its terminator is passed over: cut short it would name
        // another device, or none.
        if (result != platform::HidEnumResult::kOk || path.size() >= kPathChars) continue;
        const std::unique_ptr<platform::IHidDevice> device = m_bus.Open(path, false);
        if (!device) continue;
        platform::HidAttributes attributes;
        if (!device->GetAttributes(attributes) || attributes.VendorID != vendorId ||
            attributes.ProductID != productId) {
            continue;
        }
        // A cleaner another program exchanges frames with is not shared: replies carry nothing
        // that says which request they answer.
        if (m_bus.InUse(path)) {
            m_takenPaths.push_back(path);
        } else {
            std::fill(std::begin(m_szDevicePath), std::end(m_szDevicePath), L'\0');
            std::copy(path.begin(), path.end(), m_szDevicePath);
            found = true;
        }
    }
    m_bus.CloseInterfaceSet();
    return found;
}
