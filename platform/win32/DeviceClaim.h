// The claim that gives a USB cleaner to one program at a time while it exchanges frames: a
// named semaphore of one count per device path, taken without waiting and given back when the
// device closes.
//
// Chosen over opening the device without sharing: that would also make the search's shared
// open of a held device fail, so a held cleaner could not be told from a missing one and named
// in the activity log, and any other tool's brief shared open (or our own search in another
// window) would make an exchange open fail. A semaphore, unlike a mutex, belongs to no thread,
// so a second claim from the same thread fails too; the kernel drops the object with the last
// handle, so a program that crashed holds nothing. The Global namespace reaches every session.
#pragma once

#include <string>

#include "platform/win32/UniqueHandle.h"

namespace win32 {

// The object's name for a device path: the path's letter case does not matter.
std::wstring DeviceClaimName(const std::wstring& devicePath);

class DeviceClaim {
  public:
    DeviceClaim() = default;
    ~DeviceClaim();
    DeviceClaim(DeviceClaim&&) noexcept = default;
    DeviceClaim& operator=(DeviceClaim&&) = delete;

    // Takes the claim on `devicePath`; false with `inUse` set when another holder has it.
    bool Take(const std::wstring& devicePath, bool& inUse);
    bool Held() const { return m_semaphore.IsValid(); }

  private:
    UniqueHandle m_semaphore;
};

// True when another holder has the claim on `devicePath`.
bool DeviceClaimed(const std::wstring& devicePath);

}  // namespace win32
