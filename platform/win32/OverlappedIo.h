// One read or write on a device handle with its own event and a bounded wait.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace win32 {

enum class TransferDirection { kRead, kWrite };

// Moves up to `length` bytes and returns the count moved. A transfer that is still pending
// after `pendingWaitMs` is cancelled, and its cancellation is awaited before returning, so the
// system writes nothing into `buffer` or the OVERLAPPED record once this has returned. On a
// handle opened for blocking I/O the call itself returns when the transfer is over.
std::size_t Transfer(HANDLE handle, TransferDirection direction, void* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs);

}  // namespace win32
