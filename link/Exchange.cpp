// The frame exchange: one command frame out, one reply frame in, on whichever link is open.
#include <algorithm>
#include <cstring>

#include "link/Frames.h"
#include "platform/Devices.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

// A serial read waits for its data through the port's own time-outs; this bound on a pending
// read only matters on a port opened for overlapped I/O.
constexpr std::uint32_t kSerialPendingReadMs = 150;
// Frames or reports dropped at most while waiting for a quiet link, or when a discard fails,
// and the longest wait for a quiet link in quiet times: a cleaner that never falls silent
// holds the window no longer than that.
constexpr int kMaxDroppedFrames = 100;
constexpr std::uint32_t kMaxQuietTimes = 4;

}  // namespace

bool CQuiveltaUSBDlg::SendCommand(std::uint16_t word, const std::uint8_t* payload,
                                  std::uint16_t n) {
    if (!m_pOutBuf) return false;
    const frames::Form form = m_pUsbIF ? frames::Form::kUsb : frames::Form::kSerial;
    const std::size_t length =
        frames::BuildCommand(form, m_pOutBuf.get(), m_nOutReportLen, word, payload, n);
    if (!m_hDevice) return false;
    // A frame that does not fit the output report cannot be sent whole: a failed write.
    if (length > 0 && m_hDevice->Write(m_pOutBuf.get(), length, m_nIoTimeoutMs) == length) {
        m_bReplyAwaited = true;
        return true;
    }
    CloseLink();
    Host().MessageBeep(platform::mb::kOk);
    return false;
}

void CQuiveltaUSBDlg::DiscardInput() {
    m_bReplyAwaited = false;
    if (!m_hDevice) return;
    if (m_bReplyOverdue) {
        // A reply carries nothing that says which request it answers: one that comes after
        // its read gave up would be taken as the next request's answer. So the next request
        // waits until the link has been silent for as long as a reply may take, counted from
        // that read's end (or from whatever arrived since), and what comes meanwhile is
        // dropped. A serial read cannot wait less than the port's deadline: once the quiet
        // time has passed, the discard below takes what arrived.
        m_bReplyOverdue = false;
        platform::IClock& clock = m_platform.clock;
        const std::uint32_t quietMs = QuietTimeMs();
        const bool usb = m_pUsbIF != nullptr;
        const std::uint32_t begin = clock.GetTickCount();
        std::uint32_t since = m_nQuietSinceMs;
        for (int i = 0; i < kMaxDroppedFrames && m_hDevice; ++i) {
            const std::uint32_t now = clock.GetTickCount();
            const std::uint32_t passed = now - since;
            if ((passed >= quietMs && !usb) || now - begin >= kMaxQuietTimes * quietMs) break;
            if (ReadToDrop(passed >= quietMs ? 0 : quietMs - passed) == 0) break;
            since = clock.GetTickCount();
        }
    }
    // A discard that fails may leave input queued (Wine's HidD_FlushQueue returns FALSE and
    // drops nothing): every later reply would be one behind. What is waiting is read instead.
    if (m_hDevice && !m_hDevice->PurgeInput()) {
        for (int i = 0; i < kMaxDroppedFrames && m_hDevice; ++i) {
            if (ReadToDrop(0) == 0) break;
        }
    }
}

std::size_t CQuiveltaUSBDlg::ReadToDrop(std::uint32_t waitMs) {
    if (!m_pInBuf) return 0;
    if (m_pUsbIF) return m_hDevice->Read(m_pInBuf.get(), m_nInReportLen, waitMs);
    auto* port = dynamic_cast<platform::ISerialPort*>(m_hDevice.get());
    return port ? port->ReadFrame(m_pInBuf.get(), m_nInReportLen, kSerialPendingReadMs) : 0;
}

std::uint32_t CQuiveltaUSBDlg::QuietTimeMs() const {
    if (m_pUsbIF) return m_nIoTimeoutMs + m_hDevice->RoundTripMs();
    platform::SerialTimeouts timeouts;
    auto* port = dynamic_cast<platform::ISerialPort*>(m_hDevice.get());
    if (!port || !port->GetTimeouts(timeouts)) return kSerialPendingReadMs;
    // A whole frame's read: a device server's port adds its round trip to it, as it does to
    // every wait of its own.
    const std::uint32_t roundTrip = port->RoundTripMs();
    return timeouts.ReadTotalTimeoutMultiplier * m_nInReportLen +
           timeouts.ReadTotalTimeoutConstant +
           (roundTrip == 0 ? 0 : platform::RemoteWaitAllowanceMs(roundTrip));
}

bool CQuiveltaUSBDlg::WriteCommand(std::uint16_t word) {
    const bool sent = word == 0 || SendCommand(word, nullptr, 0);
    if (m_bMonitor) AppendLog(frames::CommandTrace(word));
    return sent;
}

bool CQuiveltaUSBDlg::IssueCommand(std::uint16_t word) {
    DiscardInput();
    return WriteCommand(word);
}

bool CQuiveltaUSBDlg::Query(std::uint16_t word, std::uint16_t n, void* destination) {
    if (!m_pInBuf) return false;
    platform::IClock& clock = m_platform.clock;
    const std::uint32_t start = clock.GetTickCount();
    // A request is answered by this read: one written now, or one written before the word 0.
    const bool answerAwaited = word != 0 || m_bReplyAwaited;
    // The word 0 after a written request reads that request's reply: a discard here would
    // lose its head, or all of it, whenever the cleaner answers before the read begins.
    const bool sent = word == 0 && m_bReplyAwaited ? WriteCommand(0) : IssueCommand(word);
    m_bReplyAwaited = false;
    if (!sent) return false;
    std::uint8_t* const frame = m_pInBuf.get();
    std::fill_n(frame, m_nInReportLen, std::uint8_t{0});
    if (!m_hDevice) return false;

    const bool usb = m_pUsbIF != nullptr;
    const frames::Form form = usb ? frames::Form::kUsb : frames::Form::kSerial;
    const std::size_t readLength = frames::ReplyReadLength(form, n, m_nInReportLen);
    std::size_t received = 0;
    if (usb || n > 0) {
        // With its length given a serial read ends when those bytes are in; a count byte that
        // announces fewer is taken only when nothing follows it, so a reply whose first bytes
        // were lost (to a discard, or on the line) is not taken for a short one.
        // A remote serial port adds its round trip to its own waits; USB waits add it here.
        received =
            m_hDevice->Read(frame, readLength,
                            usb ? m_nIoTimeoutMs + m_hDevice->RoundTripMs() : kSerialPendingReadMs);
    } else if (auto* port = dynamic_cast<platform::ISerialPort*>(m_hDevice.get())) {
        // A reply of no given length ends with its frame, not at the deadline of a whole one.
        received = port->ReadFrame(frame, readLength, kSerialPendingReadMs);
    }
    const std::size_t count = std::min(readLength, received);
    const std::uint32_t elapsed = clock.GetTickCount() - start;

    if (!frames::IsValidReply(form, frame, count, m_nInReportLen)) {
        m_hDevice->CancelIo();
        ++m_nTimeouts;
        SetDisplayText(frames::TimeoutStatus(m_nTimeouts));
        if (m_bMonitor) AppendLog(frames::TimeoutTrace(elapsed, count));
        // Its reply, or the rest of it, may still be on the way. A read that answered no
        // request (the word 0 alone) only found the link silent.
        if (answerAwaited) {
            m_bReplyOverdue = true;
            m_nQuietSinceMs = clock.GetTickCount();
        }
        return false;
    }
    m_nTimeouts = 0;
    if (m_bMonitor) AppendLog(frames::ReplyTrace(elapsed, frame, m_nInReportLen));
    std::memmove(frame, frame + 1, count - 1);
    frame[count - 1] = 0;
    if (destination != nullptr) {
        // The destination holds n bytes; a frame carries at most m_nInReportLen - 1 of them,
        // and the rest are zero like the rest of the frame's data.
        auto* out = static_cast<std::uint8_t*>(destination);
        const std::size_t copied = std::min<std::size_t>(n, m_nInReportLen - 1u);
        std::copy_n(frame, copied, out);
        std::fill(out + copied, out + n, std::uint8_t{0});
    }
    return true;
}

bool CQuiveltaUSBDlg::QueryText(std::uint16_t word, std::wstring& text) {
    const bool valid = Query(word, 0, nullptr);
    text.clear();
    if (m_pInBuf) {
        const std::uint8_t* bytes = m_pInBuf.get();
        // The buffer's last byte is never read into, so the text always ends inside it.
        const std::size_t size = m_nInReportLen + 1u;
        text = AnsiToWide(bytes, static_cast<std::size_t>(
                                     std::find(bytes, bytes + size, std::uint8_t{0}) - bytes));
    }
    return valid;
}

void CQuiveltaUSBDlg::CloseLink() {
    SetDisplayText(L"Closing ...");
    if (m_hDevice) {
        m_hDevice->CancelIo();
        m_hDevice.reset();
    }
    m_pUsbIF.reset();
    m_pInBuf.reset();
    m_pOutBuf.reset();
    m_nTimeouts = 0;
    m_bReplyAwaited = false;
    m_bReplyOverdue = false;
    SetDisplayText(L"");
}
