#include "platform/win32/OverlappedIo.h"

#include <limits>

#include "platform/win32/UniqueHandle.h"

namespace win32 {

std::size_t Transfer(HANDLE handle, TransferDirection direction, void* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) {
    if (length > std::numeric_limits<DWORD>::max()) return 0;
    // Manual reset and initially signalled: the transfer resets it when it starts and signals
    // it when it completes.
    UniqueHandle event(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    if (!event.IsValid()) return 0;

    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    DWORD count = 0;
    const DWORD bytes = static_cast<DWORD>(length);
    const BOOL done = direction == TransferDirection::kRead
                          ? ::ReadFile(handle, buffer, bytes, &count, &overlapped)
                          : ::WriteFile(handle, buffer, bytes, &count, &overlapped);
    if (done) return count;
    if (::GetLastError() != ERROR_IO_PENDING) return 0;

    if (::WaitForSingleObject(event.Get(), pendingWaitMs) != WAIT_OBJECT_0) {
        ::CancelIo(handle);
    }
    // After CancelIo this waits for the cancellation to land; a transfer that completed just
    // before it, or moved part of its bytes, still reports them.
    DWORD finished = 0;
    ::GetOverlappedResult(handle, &overlapped, &finished, TRUE);
    return finished;
}

}  // namespace win32
