/*
 * Opens COM ports by name and wraps each in an object that transfers bytes and carries line
 * settings and time-outs between the platform's structures and the Windows ones. The handle is
 * blocking, so the time-outs set on the port decide when a read or write gives up. ReadFrame reads
 * a frame in pieces under one deadline: it changes the port's time-outs for each piece and puts
 * back the ones it found.
 */
#include "platform/win32/Win32SerialPorts.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/OverlappedIo.h"
#include "platform/win32/UniqueHandle.h"

namespace win32 {

namespace {

class SerialPort final : public platform::ISerialPort {
  public:
    explicit SerialPort(UniqueHandle port) : m_port(std::move(port)) {}

    // Discards bytes received but not yet read; output still waiting to be sent is left alone.
    bool PurgeInput() override { return ::PurgeComm(m_port.Get(), PURGE_RXCLEAR) != FALSE; }

    // On this blocking handle the port's write time-outs end the call, not `pendingWaitMs`.
    std::size_t Write(const std::uint8_t* data, std::size_t length,
                      std::uint32_t pendingWaitMs) override {
        // WriteFile does not modify the data it is given.
        return Transfer(m_port.Get(), TransferDirection::kWrite, const_cast<std::uint8_t*>(data),
                        length, pendingWaitMs);
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override {
        return Transfer(m_port.Get(), TransferDirection::kRead, buffer, length, pendingWaitMs);
    }

    // Returns the count of bytes read, which is short of a whole frame when time runs out or a
    // call fails. The port's time-outs are changed meanwhile, so no other read should run on the
    // port at the same time.
    std::size_t ReadFrame(std::uint8_t* buffer, std::size_t length,
                          std::uint32_t pendingWaitMs) override {
        COMMTIMEOUTS port{};
        // Leaving here needs no restore, since nothing has been changed yet.
        if (!::GetCommTimeouts(m_port.Get(), &port)) return 0;
        // ReadFile applies the total time-out to each call: the count byte and the rest of the
        // frame are read in turn, each within what is left of the deadline for `length` bytes.
        const ULONGLONG total =
            ULONGLONG{port.ReadTotalTimeoutMultiplier} * length + port.ReadTotalTimeoutConstant;
        // The deadline covers the whole frame: a multiplier of 10, a constant of 500 and a
        // `length` of 64 give 1140 ms. If the first piece takes 200 ms, the next one may take 940.
        const ULONGLONG start = ::GetTickCount64();
        std::size_t done = 0;
        for (;;) {
            // Asked again after each piece, because the bytes read so far decide how far the frame
            // goes; nothing more wanted means it is complete.
            const std::size_t wanted = platform::SerialFrameTarget(buffer, done, length) - done;
            if (wanted == 0) break;
            COMMTIMEOUTS piece = port;
            // The piece's limit is then the constant alone, whatever its length; the interval
            // time-out stays as the port had it.
            piece.ReadTotalTimeoutMultiplier = 0;
            // A multiplier and constant of 0 mean no total time-out to Windows, so the pieces then
            // get none either.
            if (total != 0) {
                const ULONGLONG spent = ::GetTickCount64() - start;
                // Must come before the subtraction below: the unsigned difference would wrap, and
                // a remainder of 0 would mean no limit at all.
                if (spent >= total) break;
                // Capped so that a very long deadline cannot wrap to a short one in the 32-bit
                // field.
                piece.ReadTotalTimeoutConstant =
                    static_cast<DWORD>(std::min<ULONGLONG>(total - spent, MAXDWORD - 1));
            }
            if (!::SetCommTimeouts(m_port.Get(), &piece)) break;
            const std::size_t got = Transfer(m_port.Get(), TransferDirection::kRead, buffer + done,
                                             wanted, pendingWaitMs);
            done += got;
            if (got < wanted) break;  // the piece ended by its time-outs
        }
        ::SetCommTimeouts(m_port.Get(), &port);
        // Each way out of the loop passes the restore above, so the caller's time-outs are back in
        // place even after a failure.
        return done;
    }

    void CancelIo() override { ::CancelIo(m_port.Get()); }

    bool GetLineSettings(platform::SerialLineSettings& settings) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!::GetCommState(m_port.Get(), &dcb)) return false;
        settings.BaudRate = dcb.BaudRate;
        settings.ByteSize = dcb.ByteSize;
        settings.Parity = dcb.Parity;
        settings.StopBits = dcb.StopBits;
        settings.fBinary = dcb.fBinary;
        settings.fParity = dcb.fParity;
        settings.fOutxCtsFlow = dcb.fOutxCtsFlow;
        settings.fOutxDsrFlow = dcb.fOutxDsrFlow;
        // This and fRtsControl are two-bit modes, not flags, so they travel as numbers:
        // DTR_CONTROL_HANDSHAKE, for one, is 2.
        settings.fDtrControl = static_cast<std::uint8_t>(dcb.fDtrControl);
        settings.fDsrSensitivity = dcb.fDsrSensitivity;
        settings.fTXContinueOnXoff = dcb.fTXContinueOnXoff;
        settings.fOutX = dcb.fOutX;
        settings.fInX = dcb.fInX;
        settings.fErrorChar = dcb.fErrorChar;
        settings.fNull = dcb.fNull;
        settings.fRtsControl = static_cast<std::uint8_t>(dcb.fRtsControl);
        settings.fAbortOnError = dcb.fAbortOnError;
        settings.XonLim = dcb.XonLim;
        settings.XoffLim = dcb.XoffLim;
        return true;
    }

    bool SetLineSettings(const platform::SerialLineSettings& settings) override {
        // Fields the settings do not name (the XON/XOFF and event characters) keep the
        // values the port reports.
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        // If the present state cannot be read, nothing is changed.
        if (!::GetCommState(m_port.Get(), &dcb)) return false;
        dcb.BaudRate = settings.BaudRate;
        dcb.ByteSize = settings.ByteSize;
        dcb.Parity = settings.Parity;
        dcb.StopBits = settings.StopBits;
        dcb.fBinary = settings.fBinary;
        dcb.fParity = settings.fParity;
        dcb.fOutxCtsFlow = settings.fOutxCtsFlow;
        dcb.fOutxDsrFlow = settings.fOutxDsrFlow;
        dcb.fDtrControl = settings.fDtrControl;
        dcb.fDsrSensitivity = settings.fDsrSensitivity;
        dcb.fTXContinueOnXoff = settings.fTXContinueOnXoff;
        dcb.fOutX = settings.fOutX;
        dcb.fInX = settings.fInX;
        dcb.fErrorChar = settings.fErrorChar;
        dcb.fNull = settings.fNull;
        dcb.fRtsControl = settings.fRtsControl;
        dcb.fAbortOnError = settings.fAbortOnError;
        dcb.XonLim = settings.XonLim;
        dcb.XoffLim = settings.XoffLim;
        // All fields go to the driver in one call, so a combination it refuses shows up as false
        // here and not at the assignments.
        return ::SetCommState(m_port.Get(), &dcb) != FALSE;
    }

    bool GetTimeouts(platform::SerialTimeouts& timeouts) override {
        COMMTIMEOUTS t{};
        if (!::GetCommTimeouts(m_port.Get(), &t)) return false;
        timeouts.ReadIntervalTimeout = t.ReadIntervalTimeout;
        timeouts.ReadTotalTimeoutMultiplier = t.ReadTotalTimeoutMultiplier;
        timeouts.ReadTotalTimeoutConstant = t.ReadTotalTimeoutConstant;
        timeouts.WriteTotalTimeoutMultiplier = t.WriteTotalTimeoutMultiplier;
        timeouts.WriteTotalTimeoutConstant = t.WriteTotalTimeoutConstant;
        return true;
    }

    bool SetTimeouts(const platform::SerialTimeouts& timeouts) override {
        // All five fields are assigned below, so no time-out set earlier stays in force.
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = timeouts.ReadIntervalTimeout;
        t.ReadTotalTimeoutMultiplier = timeouts.ReadTotalTimeoutMultiplier;
        t.ReadTotalTimeoutConstant = timeouts.ReadTotalTimeoutConstant;
        t.WriteTotalTimeoutMultiplier = timeouts.WriteTotalTimeoutMultiplier;
        t.WriteTotalTimeoutConstant = timeouts.WriteTotalTimeoutConstant;
        return ::SetCommTimeouts(m_port.Get(), &t) != FALSE;
    }

  private:
    UniqueHandle m_port;
};

}  // namespace

std::unique_ptr<platform::ISerialPort> Win32SerialPorts::Open(const std::wstring& deviceName) {
    // No sharing and no overlapped flag: an exclusive port with blocking transfers, each
    // bounded by the port's time-outs.
    UniqueHandle port(::CreateFileW(deviceName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (!port.IsValid()) return nullptr;
    return std::make_unique<SerialPort>(std::move(port));
}

bool Win32SerialPorts::InUse(const std::wstring& deviceName) {
    // A COM port held by another handle refuses a new one with "access denied".
    UniqueHandle port(::CreateFileW(deviceName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    // The port could be opened, so it was free; the handle closes again on return. A missing port
    // fails with another error and is not reported as in use, while one this program holds itself
    // is.
    if (port.IsValid()) return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

}  // namespace win32
