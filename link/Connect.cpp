// Link selection and the two ways of opening a link: a COM port or the cleaner's HID interface.
#include <new>

#include "commands/Catalogue.h"
#include "platform/CleanerUsbIds.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

constexpr std::uint32_t kSerialFrameLength = 65;
constexpr std::uint32_t kSerialIoTimeoutMs = 50;
constexpr std::uint32_t kUsbIoTimeoutMs = 500;
constexpr std::uint32_t kUsbPauseMs = 400;
constexpr int kMaxDrainedReports = 100;
constexpr std::uint32_t kMinOutReportLen = 3;
constexpr std::uint32_t kMinInReportLen = 2;

// A frame buffer with room for the terminating zero after a frame's data; zeroed, so that no
// byte of it is ever read before it was written.
std::unique_ptr<std::uint8_t[]> FrameBuffer(std::uint32_t frameLength) {
    return std::make_unique<std::uint8_t[]>(frameLength + 1u);
}

// The port settings the cleaner needs: 8N1, binary, DTR and RTS on, no flow control.
void ApplyCleanerLineSettings(platform::SerialLineSettings& dcb, std::uint32_t baudRate) {
    dcb.BaudRate = baudRate;
    dcb.ByteSize = 8;
    dcb.Parity = 0;
    dcb.StopBits = 0;
    dcb.fBinary = true;
    dcb.fParity = false;
    dcb.fOutxCtsFlow = false;
    dcb.fOutxDsrFlow = false;
    dcb.fDtrControl = 1;
    dcb.fDsrSensitivity = false;
    dcb.fTXContinueOnXoff = true;
    dcb.fOutX = false;
    dcb.fInX = false;
    dcb.fErrorChar = false;
    dcb.fNull = false;
    dcb.fRtsControl = 1;
    dcb.fAbortOnError = false;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
}

// A read of L bytes ends after (q + 1)·L + q + 150 ms at the latest, q being two bit times of
// a byte in milliseconds rounded down; a write of L bytes within 10·L + 10 ms.
void ApplyCleanerTimeouts(platform::SerialTimeouts& timeouts, std::uint32_t baudRate) {
    const std::uint32_t q = baudRate == 0 ? 0 : 230400 / baudRate;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = q + 1;
    timeouts.ReadTotalTimeoutConstant = q + 150;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    timeouts.WriteTotalTimeoutConstant = 10;
}

// Takes the report lengths from the device's capabilities, with the progress lines of the
// connection log. Report lengths too short to carry a command (report ID, code, complement) or
// a reply (report ID and data) are refused like capabilities that cannot be read.
bool ReadReportLengths(platform::IHidDevice& device, std::wstring& log, platform::HidCaps& caps) {
    log += L"File handle OK\r\nGetting preparsed data\r\n";
    platform::HidPreparsedData preparsed;
    if (!device.GetPreparsedData(preparsed)) {
        log += L"Failed to get preparsed data\r\n";
        return false;
    }
    log += L"Successfully got preparsed data\r\nGetting capabilities\r\n";
    if (!device.GetCaps(preparsed, caps) || caps.OutputReportByteLength < kMinOutReportLen ||
        caps.InputReportByteLength < kMinInReportLen) {
        log += L"Failed to get capabilities\r\n";
        device.FreePreparsedData(preparsed);
        return false;
    }
    log += device.FreePreparsedData(preparsed) ? L"Freed preparsed data\r\n"
                                               : L"Unable to free preparsed data\r\n";
    return true;
}

}  // namespace

bool IsUsbDevicePath(std::wstring_view choice) {
    return choice.find_first_of(L"/\\") != std::wstring_view::npos;
}

void CQuiveltaUSBDlg::ConnectLink() {
    CloseLink();
    // "USB", or one cleaner on USB chosen by its entry.
    if (m_strPort == L"USB" || ChosenUsbCleaner(m_strPort))
        ConnectUsb(platform::kCleanerVendorId, platform::kCleanerProductId);
    else
        ConnectSerial();
}

void CQuiveltaUSBDlg::ConnectSerial() {
    SetDisplayText(L"Trying to\r\nconnect RS232");
    const std::wstring deviceName = L"\\\\.\\" + m_strPort;
    m_strLog = L"Attempting to create handle to com port\r\n";
    std::unique_ptr<platform::ISerialPort> opened = m_platform.serialPorts.Open(deviceName);
    platform::ISerialPort* const port = opened.get();
    m_hDevice = std::move(opened);
    if (!port) {
        // A device server's port connects in the background, over several ticks, so that a
        // silent server never holds the window; the display keeps "Trying to connect" meanwhile.
        if (m_platform.serialPorts.Connecting(deviceName)) {
            m_strLog += L"Connecting to the device server\r\n";
        } else {
            const std::wstring why = m_platform.serialPorts.OpenFailure(deviceName);
            if (!why.empty()) m_strLog += why + L"\r\n";
            SetDisplayText(L"Port unavailable");
        }
        SetLogBoxText(m_strLog);
        return;
    }

    bool configured = false;  // false: "Port not configured"; the timeouts' write keeps the text
    bool connected = false;
    m_strLog += L"Successfully created handle to com port\r\nGetting com state\r\n";
    platform::SerialLineSettings dcb{};
    platform::SerialTimeouts timeouts{};
    if (!port->GetLineSettings(dcb)) {
        m_strLog += L"Get com state failed\r\n";
    } else {
        m_strLog += L"Get com state succeeded\r\n";
        ApplyCleanerLineSettings(dcb, m_nBaudRate);
        m_strLog += L"Setting com state\r\n";
        if (!port->SetLineSettings(dcb)) {
            m_strLog += L"Set com state failed\r\n";
        } else {
            m_strLog += L"Set com state succeeded\r\nGetting com timeouts\r\n";
            if (!port->GetTimeouts(timeouts)) {
                m_strLog += L"Get com timeouts failed\r\n";
            } else {
                configured = true;
                // A port behind a serial device server adds its round trip to these itself.
                ApplyCleanerTimeouts(timeouts, m_nBaudRate);
                m_strLog += L"Get com timeouts succeeded\r\nSetting com timeouts\r\n";
                if (!port->SetTimeouts(timeouts)) {
                    m_strLog += L"Set com timeouts failed\r\n";
                } else {
                    m_strLog +=
                        L"Set com timeouts succeeded\r\nCom port successfully connected\r\n";
                    connected = true;
                }
            }
        }
    }

    if (connected) {
        m_nInReportLen = kSerialFrameLength;
        m_nOutReportLen = kSerialFrameLength;
        m_nIoTimeoutMs = kSerialIoTimeoutMs;
        m_pInBuf = FrameBuffer(m_nInReportLen);
        m_pOutBuf = FrameBuffer(m_nOutReportLen);
    } else {
        if (!configured) SetDisplayText(L"Port not configured");
        m_hDevice.reset();
    }
    SetLogBoxText(m_strLog);
}

void CQuiveltaUSBDlg::ConnectUsb(std::uint16_t vendorId, std::uint16_t productId) {
    platform::IWindowHost& host = Host();
    platform::IHidBus& bus = m_platform.hidBus;
    SetDisplayText(L"Trying to\r\nconnect USB");
    host.UpdateNow(ids::kDisplay);
    m_platform.clock.Sleep(kUsbPauseMs);
    m_strLog = L"Attempting to create HID interface\r\n";

    m_pUsbIF.reset(new (std::nothrow) CUsbIF(bus));
    if (!m_pUsbIF) {
        m_strLog += L"Failed to create interface object\r\n";
        SetLogBoxText(m_strLog);
        return;
    }
    m_strLog += L"Interface object created\r\nGetting HidGuid\r\n";
    m_pUsbIF->m_guidHid = bus.GetHidGuid();

    // A chosen cleaner: by device path the search sees no other; by ESN each free cleaner in
    // turn is opened and asked, until the one with that ESN answers.
    const std::wstring choice = UsbChoice();
    const bool byPath = IsUsbDevicePath(choice);
    if (byPath) m_pUsbIF->m_strOnlyPath = choice;
    const std::wstring wantedEsn = byPath ? std::wstring() : choice;
    // The cleaner last seen with that ESN is asked first; the others only when it is not it.
    for (const auto& [path, esn] : m_usbEsns) {
        if (!wantedEsn.empty() && esn == wantedEsn) m_pUsbIF->m_strFirstPath = path;
    }
    for (;;) {
        if (!OpenUsbDevice(vendorId, productId)) return;
        if (!m_hDevice || wantedEsn.empty()) break;
        const std::wstring path = m_pUsbIF->m_szDevicePath;
        if (std::wstring esn; QueryText(CMD_GET_ESN, esn) && esn == wantedEsn) break;
        m_strLog += path + L" is not the cleaner with ESN " + wantedEsn + L"\r\n";
        m_pUsbIF->m_skipPaths.push_back(path);
        m_hDevice->CancelIo();
        m_hDevice.reset();
        m_bReplyOverdue = false;
        m_pInBuf.reset();
        m_pOutBuf.reset();
    }
    if (!m_hDevice) {
        m_pUsbIF.reset();
    } else if (!choice.empty()) {
        m_strLog += L"Opened " + std::wstring(m_pUsbIF->m_szDevicePath) + L"\r\n";
    }
    SetLogBoxText(m_strLog);
}

bool CQuiveltaUSBDlg::OpenUsbDevice(std::uint16_t vendorId, std::uint16_t productId) {
    platform::IWindowHost& host = Host();
    platform::IHidBus& bus = m_platform.hidBus;
    const bool found = m_pUsbIF->FindDevice(vendorId, productId);
    std::unique_ptr<platform::IHidDevice> opened;
    if (found) {
        m_strLog += L"USB device opened, getting file handle\r\n";
        opened = bus.Open(m_pUsbIF->m_szDevicePath, true);
        // Taken by another program since the search: not found on this pass, as there.
        if (!opened && bus.InUse(m_pUsbIF->m_szDevicePath))
            m_pUsbIF->m_takenPaths.emplace_back(m_pUsbIF->m_szDevicePath);
    }
    if (!found || (!opened && !m_pUsbIF->m_takenPaths.empty())) {
        m_strLog += L"Failed to open USB device\r\n";
        for (const std::wstring& path : m_pUsbIF->m_takenPaths)
            m_strLog += path + L" is in use by another program\r\n";
        // The platform may know why a cleaner it saw could not be opened (permissions).
        if (const std::wstring hint = bus.AccessHint(); !hint.empty())
            m_strLog += hint.ends_with(L"\r\n") ? hint : hint + L"\r\n";
        m_usbInUsePaths = m_pUsbIF->m_takenPaths;
        m_pUsbIF.reset();
        SetDisplayText(L"No ultrasonic\r\ncleaner found");
        host.UpdateNow(ids::kDisplay);
        m_platform.clock.Sleep(kUsbPauseMs);
        SetLogBoxText(m_strLog);
        return false;
    }
    m_usbInUsePaths.clear();

    platform::IHidDevice* const device = opened.get();
    m_hDevice = std::move(opened);
    if (!device) {
        m_strLog += L"Unable to get file handle\r\n";
    } else if (platform::HidCaps caps; !ReadReportLengths(*device, m_strLog, caps)) {
        m_hDevice.reset();
    } else {
        m_nInReportLen = caps.InputReportByteLength;
        m_nOutReportLen = caps.OutputReportByteLength;
        m_pInBuf = FrameBuffer(m_nInReportLen);
        m_pOutBuf = FrameBuffer(m_nOutReportLen);
        m_nIoTimeoutMs = kUsbIoTimeoutMs;
        m_strLog += L"Capabilities retrieved\r\n InputReportLength " +
                    std::to_wstring(m_nInReportLen) + L" OutputReportLength " +
                    std::to_wstring(m_nOutReportLen) + L"\r\nHID successfully connected\r\n";
        DrainUsbInput();
    }
    return true;
}

void CQuiveltaUSBDlg::DrainUsbInput() {
    for (int i = 0; i < kMaxDrainedReports; ++i) {
        DiscardInput();
        if (!Query(0, 0, nullptr)) break;
    }
}
