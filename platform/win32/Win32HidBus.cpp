/*
 * Finds HID interfaces and opens them for exchanging reports. A search calls OpenInterfaceSet,
 * then EnumInterface with rising indexes until no items are left, and gives a path it found to
 * Open. The set and its class GUID are kept between these calls; opening another set or destroying
 * the bus frees the old one. An overlapped Open takes the device's claim before the handle, and
 * both then belong to the returned device object.
 */
#include "platform/win32/Win32HidBus.h"

// windows.h first: the SetupAPI and HID headers build on its types. mingw's HID headers
// declare C functions without C linkage of their own.
#include <windows.h>
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/win32/DeviceClaim.h"
#include "platform/win32/OverlappedIo.h"
#include "platform/win32/UniqueHandle.h"

namespace win32 {

namespace {

GUID ToGuid(const platform::HidGuid& guid) {
    GUID out;
    static_assert(sizeof out == sizeof guid.bytes);
    // Copied in memory order, the same way GetHidGuid fills the bytes, so a GUID survives the
    // round trip.
    std::memcpy(&out, guid.bytes, sizeof out);
    return out;
}

// The token is the pointer that GetPreparsedData stored as an integer; 0 stands for no data.
PHIDP_PREPARSED_DATA ToPreparsed(const platform::HidPreparsedData& data) {
    return reinterpret_cast<PHIDP_PREPARSED_DATA>(data.token);
}

class HidDevice final : public platform::IHidDevice {
  public:
    HidDevice(UniqueHandle device, DeviceClaim claim)
        : m_claim(std::move(claim)), m_device(std::move(device)) {}

    // Drops the input reports still queued for this handle, so that the next read does not return
    // an old one.
    bool PurgeInput() override { return ::HidD_FlushQueue(m_device.Get()) != FALSE; }

    std::size_t Write(const std::uint8_t* data, std::size_t length,
                      std::uint32_t pendingWaitMs) override {
        // WriteFile does not modify the data it is given.
        return Transfer(m_device.Get(), TransferDirection::kWrite, const_cast<std::uint8_t*>(data),
                        length, pendingWaitMs);
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override {
        return Transfer(m_device.Get(), TransferDirection::kRead, buffer, length, pendingWaitMs);
    }

    // Reaches only transfers that the calling thread itself started on this handle.
    void CancelIo() override { ::CancelIo(m_device.Get()); }

    bool GetAttributes(platform::HidAttributes& attributes) override {
        HIDD_ATTRIBUTES a{};
        // The library expects the structure's size to be filled in before the call.
        a.Size = sizeof a;
        if (!::HidD_GetAttributes(m_device.Get(), &a)) return false;
        attributes.VendorID = a.VendorID;
        attributes.ProductID = a.ProductID;
        attributes.VersionNumber = a.VersionNumber;
        return true;
    }

    bool GetPreparsedData(platform::HidPreparsedData& data) override {
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        if (!::HidD_GetPreparsedData(m_device.Get(), &preparsed)) return false;
        // The library allocated this block, so the caller owes a FreePreparsedData for it.
        data.token = reinterpret_cast<std::uintptr_t>(preparsed);
        return true;
    }

    bool GetCaps(const platform::HidPreparsedData& data, platform::HidCaps& caps) override {
        if (data.token == 0) return false;
        HIDP_CAPS c{};
        // This call returns a status code whose success value is not zero, so it cannot be tested
        // like the BOOL calls.
        if (::HidP_GetCaps(ToPreparsed(data), &c) != HIDP_STATUS_SUCCESS) return false;
        // Both lengths include the report ID byte at the front of each report.
        caps.InputReportByteLength = c.InputReportByteLength;
        caps.OutputReportByteLength = c.OutputReportByteLength;
        return true;
    }

    bool FreePreparsedData(platform::HidPreparsedData& data) override {
        if (data.token == 0) return false;
        const bool freed = ::HidD_FreePreparsedData(ToPreparsed(data)) != FALSE;
        // Cleared even when freeing failed, so a second call returns false instead of freeing the
        // same pointer again.
        data.token = 0;
        return freed;
    }

  private:
    DeviceClaim m_claim;  // first in, last out: given back once the device is closed
    UniqueHandle m_device;
};

}  // namespace

Win32HidBus::~Win32HidBus() {
    CloseInterfaceSet();
}

platform::HidGuid Win32HidBus::GetHidGuid() {
    GUID guid{};
    ::HidD_GetHidGuid(&guid);
    platform::HidGuid out;
    std::memcpy(out.bytes, &guid, sizeof out.bytes);
    return out;
}

bool Win32HidBus::OpenInterfaceSet(const platform::HidGuid& guid) {
    // Frees the earlier set, which would leak when m_set is overwritten; if the new open fails, no
    // set stays open.
    CloseInterfaceSet();
    GUID classGuid = ToGuid(guid);
    HDEVINFO set =
        ::SetupDiGetClassDevsW(&classGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // SetupAPI reports failure with INVALID_HANDLE_VALUE, whereas m_set uses null for "no set", so
    // the failed value is never stored.
    if (set == INVALID_HANDLE_VALUE) return false;
    m_set = set;
    m_guid = guid;
    return true;
}

platform::HidEnumResult Win32HidBus::EnumInterface(unsigned index, std::wstring& devicePath) {
    if (m_set == nullptr) return platform::HidEnumResult::kError;
    HDEVINFO set = m_set;
    GUID classGuid = ToGuid(m_guid);
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    if (!::SetupDiEnumDeviceInterfaces(set, nullptr, &classGuid, index, &interfaceData)) {
        return ::GetLastError() == ERROR_NO_MORE_ITEMS ? platform::HidEnumResult::kNoMoreItems
                                                       : platform::HidEnumResult::kError;
    }

    // First the size of the detail record, then the record itself.
    DWORD size = 0;
    ::SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &size, nullptr);
    constexpr DWORD kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    // The sizing call is expected to fail for lack of a buffer, so its result is not tested; a
    // size with no room for a path shows a real failure.
    if (size <= kPathOffset) return platform::HidEnumResult::kDetailFailed;
    // Held in DWORDs so the record is aligned as its cbSize field needs.
    std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    // The storage is rounded up to whole DWORDs: a size of 102 bytes takes 26 of them, or 104
    // bytes.
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    // This is the size of the fixed structure, not of the buffer; the system rejects any other
    // value.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!::SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, size, nullptr, nullptr)) {
        return platform::HidEnumResult::kDetailFailed;
    }
    // The path ends at its terminator or at the end of the record, whichever comes first.
    const auto* path = reinterpret_cast<const WCHAR*>(
        reinterpret_cast<const std::uint8_t*>(storage.data()) + kPathOffset);
    // With the path at offset 4, a record of 102 bytes has room for 49 characters.
    const std::size_t capacity = (size - kPathOffset) / sizeof(WCHAR);
    std::size_t length = 0;
    while (length < capacity && path[length] != L'\0') ++length;
    devicePath.assign(path, length);
    return platform::HidEnumResult::kOk;
}

void Win32HidBus::CloseInterfaceSet() {
    if (m_set != nullptr) ::SetupDiDestroyDeviceInfoList(m_set);
    m_set = nullptr;
}

std::unique_ptr<platform::IHidDevice> Win32HidBus::Open(const std::wstring& devicePath,
                                                        bool overlapped) {
    // The open for exchanges claims the device first: a held one is not touched at all.
    DeviceClaim claim;
    // A plain open skips the claim, so a search can still open a device that is held for
    // exchanges.
    if (bool inUse = false; overlapped && !claim.Take(devicePath, inUse)) return nullptr;
    UniqueHandle device(::CreateFileW(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr));
    // If the open failed, the claim is given back as `claim` goes out of scope.
    if (!device.IsValid()) return nullptr;
    return std::make_unique<HidDevice>(std::move(device), std::move(claim));
}

bool Win32HidBus::InUse(const std::wstring& devicePath) {
    return DeviceClaimed(devicePath);
}

}  // namespace win32
