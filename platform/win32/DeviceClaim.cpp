/*
 * Turns a device path into the name of a kernel semaphore and holds that semaphore's single count
 * while the claim lives.
 */
#include "platform/win32/DeviceClaim.h"

#include <cstdint>
#include <cwctype>
#include <utility>

namespace win32 {

std::wstring DeviceClaimName(const std::wstring& devicePath) {
    // FNV-1a over the upper-cased path: a name of fixed length without backslashes, whatever
    // the path's length.
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : devicePath) {
        hash ^= static_cast<std::uint64_t>(std::towupper(static_cast<wint_t>(c)));
        hash *= 1099511628211ull;
    }
    wchar_t digits[17];
    // Filled from the last digit back, lowest four bits first, so leading zeros are kept.
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 0xF];
    digits[16] = L'\0';
    return std::wstring(L"Global\\QuiveltaUSB-device-") + digits;
}

DeviceClaim::~DeviceClaim() {
    // A moved-from claim has no valid handle, so the count is given back only once.
    if (Held()) ::ReleaseSemaphore(m_semaphore.Get(), 1, nullptr);
}

bool DeviceClaim::Take(const std::wstring& devicePath, bool& inUse) {
    inUse = false;
    UniqueHandle semaphore(::CreateSemaphoreW(nullptr, 1, 1, DeviceClaimName(devicePath).c_str()));
    if (!semaphore.IsValid()) return false;
    const DWORD wait = ::WaitForSingleObject(semaphore.Get(), 0);
    if (wait != WAIT_OBJECT_0) {
        // Only a time-out means another holder; after any other failure `inUse` stays false.
        inUse = wait == WAIT_TIMEOUT;
        return false;
    }
    // An earlier claim is given up only after the new one is won, so a failed Take leaves it held.
    if (Held()) ::ReleaseSemaphore(m_semaphore.Get(), 1, nullptr);
    m_semaphore = std::move(semaphore);
    return true;
}

bool DeviceClaimed(const std::wstring& devicePath) {
    DeviceClaim probe;
    bool inUse = false;
    probe.Take(devicePath, inUse);  // given back at once
    return inUse;
}

}  // namespace win32
