// The link choice's list: the cleaners on USB, each by its ESN, kept up to date when a device
// comes or goes and when the list is opened.
#include <algorithm>

#include "link/CleanerEsn.h"
#include "platform/CleanerUsbIds.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

void CQuiveltaUSBDlg::OnCbnDropdownPort() {
    RefreshLinkChoices();
}

void CQuiveltaUSBDlg::OnDeviceChange(bool /*arrival*/) {
    RefreshLinkChoices();
}

void CQuiveltaUSBDlg::RefreshLinkChoices() {
    platform::IHidBus& bus = m_platform.hidBus;
    CUsbIF usb(bus);
    usb.m_guidHid = bus.GetHidGuid();
    const std::wstring ownPath = m_pUsbIF ? std::wstring(m_pUsbIF->m_szDevicePath) : L"";

    const std::vector<std::wstring> paths =
        usb.ListDevices(platform::kCleanerVendorId, platform::kCleanerProductId);
    // ESNs are asked only when the list names cleaners by them.
    const bool named = paths.size() >= 2 || ChosenUsbCleaner(m_strPort).has_value();
    std::vector<UsbCleanerEntry> cleaners;
    for (const std::wstring& path : paths) {
        UsbCleanerEntry cleaner{path, L"", false};
        if (const auto known = m_usbEsns.find(path); known != m_usbEsns.end()) {
            cleaner.esn = known->second;
        }
        // The window's own cleaner is held by the window itself; any other held one is
        // another program's and is never asked anything.
        if (path != ownPath && bus.InUse(path)) {
            cleaner.inUse = true;
        } else if (named && cleaner.esn.empty() && path != ownPath && !m_bDownloading) {
            if (std::optional<std::wstring> esn = ReadCleanerEsn(bus, m_platform.codec, path)) {
                cleaner.esn = *esn;
                m_usbEsns[path] = *esn;
            }
        }
        cleaners.push_back(std::move(cleaner));
    }
    // A cleaner that went and comes back is asked again: it may be another one by now.
    std::erase_if(m_usbEsns, [&](const auto& known) {
        return std::find(paths.begin(), paths.end(), known.first) == paths.end();
    });

    std::vector<LinkChoiceEntry> entries = BuildLinkChoices(cleaners, m_strPort);
    if (entries == m_linkChoices) return;
    m_linkChoices = std::move(entries);
    std::vector<platform::ComboItem> items;
    for (const LinkChoiceEntry& entry : m_linkChoices)
        items.push_back({entry.text, entry.selectable});
    Host().SetComboItems(ids::kPort, items);
    Host().SelectComboItem(ids::kPort, m_strPort);
}

std::wstring CQuiveltaUSBDlg::UsbChoice() const {
    return ChosenUsbCleaner(m_strPort).value_or(m_strUsbChoice);
}
