// Device access for the two links: a COM port and a USB HID interface.
//
// Transfers block for a bounded time. When a transfer's wait runs out the backend cancels it
// and waits for the cancellation before returning, so nothing is written into the caller's
// buffer or count once Read or Write has returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// An open device handle of either link.
class IDevice {
  public:
    virtual ~IDevice() = default;
    // Drops every byte or report received and not yet read.
    virtual bool PurgeInput() = 0;
    // Writes `length` bytes; returns the count written. `pendingWaitMs` bounds the wait for a
    // transfer that is still running after it started (the serial port instead ends its
    // transfers by its own time-outs).
    virtual std::size_t Write(const std::uint8_t* data, std::size_t length,
                              std::uint32_t pendingWaitMs) = 0;
    // Reads up to `length` bytes (one report on HID); returns the count read.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t length,
                             std::uint32_t pendingWaitMs) = 0;
    // Ends every transfer still outstanding on the device.
    virtual void CancelIo() = 0;
    // The time a byte takes to reach the cleaner and an answer to come back beyond the link's
    // own transfer time, in milliseconds: 0 for a local port, measured for a remote one. A
    // remote port lengthens its own waits by it (RemoteWaitAllowanceMs); callers add it only
    // to the quiet time after a late reply.
    virtual std::uint32_t RoundTripMs() const { return 0; }
};

// What a remote port adds to each wait its time-outs set: the round trip, once more for a
// device server that holds the rest of a reply until its first part is acknowledged (ser2net
// sends with Nagle's algorithm on), and 100 ms.
constexpr std::uint32_t RemoteWaitAllowanceMs(std::uint32_t roundTripMs) {
    return 2 * roundTripMs + 100;
}

// Line settings of a COM port, named after the Win32 DCB fields they stand for.
struct SerialLineSettings {
    std::uint32_t BaudRate = 0;
    std::uint8_t ByteSize = 0;
    std::uint8_t Parity = 0;    // 0 = none
    std::uint8_t StopBits = 0;  // 0 = one stop bit
    bool fBinary = false;
    bool fParity = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    std::uint8_t fDtrControl = 0;  // 1 = on while open
    bool fDsrSensitivity = false;
    bool fTXContinueOnXoff = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    std::uint8_t fRtsControl = 0;  // 1 = on while open
    bool fAbortOnError = false;
    std::uint16_t XonLim = 0;
    std::uint16_t XoffLim = 0;
};

// Port time-outs in milliseconds, named after the Win32 COMMTIMEOUTS fields. A read of L bytes
// ends when L bytes are in or after ReadTotalTimeoutMultiplier * L + ReadTotalTimeoutConstant.
struct SerialTimeouts {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

// The number of bytes a serial reply frame read is after, once `done` bytes of it are in: the
// count byte first, then the k bytes it counts. A frame that cannot fit `length` bytes is read
// to `length`, as a plain read would be.
inline std::size_t SerialFrameTarget(const std::uint8_t* frame, std::size_t done,
                                     std::size_t length) {
    if (done == 0) return length == 0 ? 0 : 1;
    const std::size_t whole = std::size_t{frame[0]} + 1;
    return whole <= length ? whole : length;
}

class ISerialPort : public IDevice {
  public:
    // Reads one reply frame into `buffer`, at most `length` bytes: the count byte k, then k
    // bytes. It returns as soon as the frame is in, so bytes after it stay unread for the next
    // discard, and within the port's total deadline for a read of `length` bytes. A count byte
    // whose frame exceeds `length` makes it read on to `length`. Returns the count read.
    virtual std::size_t ReadFrame(std::uint8_t* buffer, std::size_t length,
                                  std::uint32_t pendingWaitMs) = 0;
    virtual bool GetLineSettings(SerialLineSettings& settings) = 0;
    virtual bool SetLineSettings(const SerialLineSettings& settings) = 0;
    virtual bool GetTimeouts(SerialTimeouts& timeouts) = 0;
    virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;
};

class ISerialPorts {
  public:
    virtual ~ISerialPorts() = default;
    // Opens a port exclusively for blocking I/O by its device name ("\\.\COM1");
    // null when it is missing or in use.
    virtual std::unique_ptr<ISerialPort> Open(const std::wstring& deviceName) = 0;
    // True when the port is there but another program holds it.
    virtual bool InUse(const std::wstring& /*deviceName*/) { return false; }
    // True when the port is reached over the network (a serial device server).
    virtual bool IsRemote(const std::wstring& /*deviceName*/) { return false; }
    // True while the port's connection is being made in the background (a serial device
    // server): Open gives null meanwhile, and a later Open the port or its failure.
    virtual bool Connecting(const std::wstring& /*deviceName*/) { return false; }
    // Why the last Open of the port gave null, as a line for the activity log (the program that
    // holds it, why a server could not be reached); empty when there is nothing to add.
    virtual std::wstring OpenFailure(const std::wstring& /*deviceName*/) { return {}; }
};

struct HidGuid {
    std::uint8_t bytes[16] = {};
};

struct HidAttributes {
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    std::uint16_t VersionNumber = 0;
};

// Report byte lengths, the report ID byte included, as the HID capabilities give them.
struct HidCaps {
    std::uint16_t InputReportByteLength = 0;
    std::uint16_t OutputReportByteLength = 0;
};

// Opaque token for a device's parsed report description.
struct HidPreparsedData {
    std::uintptr_t token = 0;
};

class IHidDevice : public IDevice {
  public:
    virtual bool GetAttributes(HidAttributes& attributes) = 0;
    virtual bool GetPreparsedData(HidPreparsedData& data) = 0;
    virtual bool GetCaps(const HidPreparsedData& data, HidCaps& caps) = 0;
    virtual bool FreePreparsedData(HidPreparsedData& data) = 0;
};

enum class HidEnumResult { kOk, kNoMoreItems, kError, kDetailFailed };

class IHidBus {
  public:
    virtual ~IHidBus() = default;
    virtual HidGuid GetHidGuid() = 0;
    // The set of present interfaces of the class; false when none can be obtained.
    virtual bool OpenInterfaceSet(const HidGuid& guid) = 0;
    // The device path of the set's member at `index`.
    virtual HidEnumResult EnumInterface(unsigned index, std::wstring& devicePath) = 0;
    virtual void CloseInterfaceSet() = 0;
    // Opens an interface for reading and writing; null when it cannot be opened. The open for
    // exchanges (`overlapped`) also takes the device for this program alone until the device
    // is closed, and fails while another program has it so: two programs must never read
    // each other's replies. The search's open only reads attributes and takes nothing.
    virtual std::unique_ptr<IHidDevice> Open(const std::wstring& devicePath, bool overlapped) = 0;
    // True when another program has the interface open for exchanges.
    virtual bool InUse(const std::wstring& /*devicePath*/) { return false; }
    // A line for the activity log when a matching device was seen but could not be opened
    // (for example for lack of permission); empty otherwise.
    virtual std::wstring AccessHint() const { return {}; }
};

}  // namespace platform
