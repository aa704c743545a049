/*
 * Walks the HID interfaces the bus enumerates and picks one, or lists all, with the wanted ids.
 * FindDevice and ListDevices share the walk in ForEachMatch and differ in the visitor they pass.
 * The caller sets m_guidHid before either call, and the path filters before FindDevice.
 */
#include "link/UsbIF.h"

#include <algorithm>

CUsbIF::CUsbIF(platform::IHidBus& bus) : m_bus(bus) {}

CUsbIF::~CUsbIF() = default;

void CUsbIF::ForEachMatch(std::uint16_t vendorId, std::uint16_t productId,
                          const std::function<bool(const std::wstring&)>& visit) {
    // When the set does not open nothing is visited, so the callers report no device or an empty
    // list.
    if (!m_bus.OpenInterfaceSet(m_guidHid)) return;
    bool done = false;
    for (unsigned index = 0; index < kMaxInterfaces && !done; ++index) {
        std::wstring path;
        const platform::HidEnumResult result = m_bus.EnumInterface(index, path);
        if (result == platform::HidEnumResult::kNoMoreItems) break;
        // A path that does not fit with its terminator is passed over: cut short it would name
        // another device, or none.
        if (result != platform::HidEnumResult::kOk || path.size() >= kPathChars) continue;
        // The device object lives to the end of this pass, so it still exists while visit runs.
        const std::unique_ptr<platform::IHidDevice> device = m_bus.Open(path, false);
        if (!device) continue;
        platform::HidAttributes attributes;
        if (device->GetAttributes(attributes) && attributes.VendorID == vendorId &&
            attributes.ProductID == productId) {
            done = visit(path);
        }
    }
    // The loop is left by break or by its condition; a return inside it would skip this call.
    m_bus.CloseInterfaceSet();
}

bool CUsbIF::FindDevice(std::uint16_t vendorId, std::uint16_t productId) {
    m_takenPaths.clear();
    std::wstring chosen;
    ForEachMatch(vendorId, productId, [&](const std::wstring& path) {
        if (!m_strOnlyPath.empty() && path != m_strOnlyPath) return false;
        if (std::find(m_skipPaths.begin(), m_skipPaths.end(), path) != m_skipPaths.end()) {
            return false;
        }
        // A cleaner another program exchanges frames with is not shared: replies carry nothing
        // that says which request they answer.
        if (m_bus.InUse(path)) {
            m_takenPaths.push_back(path);
            return false;
        }
        // Without a preferred path the first allowed match ends the walk. With one, that match is
        // only a fallback, and the walk goes on until the preferred path turns up.
        if (chosen.empty() || path == m_strFirstPath) chosen = path;
        return m_strFirstPath.empty() || path == m_strFirstPath;
    });
    if (chosen.empty()) return false;
    std::fill(std::begin(m_szDevicePath), std::end(m_szDevicePath), L'\0');
    // ForEachMatch passes only paths shorter than the array, so a zero from the fill remains as
    // terminator.
    std::copy(chosen.begin(), chosen.end(), m_szDevicePath);
    return true;
}

std::vector<std::wstring> CUsbIF::ListDevices(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<std::wstring> paths;
    ForEachMatch(vendorId, productId, [&](const std::wstring& path) {
        paths.push_back(path);
        return false;
    });
    return paths;
}
