// The cycle-log download against a cleaner that answers its chunk requests with any frames:
// into a saved file, into the log view or straight into a file, with Abort, a full disk and an
// earlier log in the file's place.
//
// Input: a flags byte (bit 0 USB, bit 1 Monitor on, bits 2-3 the sink: View log, Save log, a
// file, none; bit 4 a log is saved at the path already, bit 5 the disk fills up, bit 6 Abort
// is clicked at a record, bit 7 service layout); on USB the input report length (16 bits);
// the record length the cleaner reports (16 bits); the record count (signed byte); the ESN (a
// length byte and its bytes); the free disk space (16 bits) when bit 5 is set; the record at
// whose start Abort is clicked (byte) when bit 6 is set; then, until the input ends, the reply
// frames to the chunk requests, each a 16-bit-length block.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "FuzzInput.h"
#include "Targets.h"
#include "WindowRig.h"
#include "commands/Catalogue.h"
#include "commands/Payloads.h"
#include "cyclelog/LogHeader.h"
#include "window/ControlIds.h"

namespace fuzz {

namespace {

enum class Sink { kViewLog, kSaveLog, kFile, kNone };

constexpr const wchar_t* kSavePath = L"/logs/cycles.txt";
constexpr const wchar_t* kFilePath = L"/logs/direct.txt";
constexpr std::string_view kEarlierLog = "Serial number EARLIER\r\n\r\nan earlier log";

constexpr std::uint8_t CodeOf(std::uint16_t word) {
    return static_cast<std::uint8_t>(word);
}

std::wstring TextOf(const WindowRig& rig, const Bytes& bytes) {
    return rig.codec.AnsiToWide(bytes.data(), bytes.size());
}

bool Shown(const WindowRig& rig, const wchar_t* start) {
    return std::any_of(rig.host.boxes.begin(), rig.host.boxes.end(),
                       [&](const auto& box) { return box.text.starts_with(start); });
}

// After any ending the window is its own again: no download, the poll timer on, Abort off.
void CheckWindowRestored(const WindowRig& rig) {
    FUZZ_CHECK(!rig.dlg->IsDownloading());
    FUZZ_CHECK(rig.host.waitCursorDepth == 0);
    FUZZ_CHECK(rig.host.TimerRunning(CQuiveltaUSBDlg::kPollTimerId));
    FUZZ_CHECK(!rig.host.IsEnabled(ids::kAbort));
    FUZZ_CHECK(rig.host.IsEnabled(ids::kClose));
    FUZZ_CHECK(rig.dlg->m_bAbort == 0);
}

}  // namespace

void LogChunks(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.Byte();
    const bool usb = (flags & 1) != 0;
    const auto sink = static_cast<Sink>((flags >> 2) & 3);
    platform::HidCaps caps{65, 65};
    if (usb) caps.InputReportByteLength = in.U16();
    const std::uint16_t recordLength = in.U16();
    const auto records = static_cast<std::int8_t>(in.Byte());
    Bytes esn = in.Bytes(in.Byte());
    esn.push_back(0);

    const std::optional<std::size_t> spaceLeft =
        (flags & 0x20) != 0 ? std::optional<std::size_t>(in.U16()) : std::nullopt;
    const int abortAt = (flags & 0x40) != 0 ? in.Byte() : -1;
    const bool earlier = (flags & 0x10) != 0;
    const Bytes earlierLog(kEarlierLog.begin(), kEarlierLog.end());
    int pumps = 0;

    WindowRig rig((flags & 0x80) != 0);
    rig.files.spaceLeft = spaceLeft;
    if (earlier) rig.files.files[kSavePath] = earlierLog;
    if (!rig.Connect(usb, caps)) return;

    // The ESN and the record length are answered properly; the chunks come from the input.
    const std::size_t frameLength = rig.dlg->m_nInReportLen;
    rig.script.onWrite = [&esn, usb, frameLength, recordLength](
                             const std::uint8_t* written,
                             std::size_t length) -> std::optional<Bytes> {
        const auto frame = [&](const Bytes& payload) {
            return usb ? UsbReport(payload, frameLength) : SerialFrame(payload);
        };
        if (length < 2) return std::nullopt;
        if (written[1] == CodeOf(CMD_GET_ESN)) return frame(esn);
        if (written[1] == CodeOf(CMD_GET_LOG_RECORD_LEN)) {
            const auto le = commands::Le16(recordLength);
            return frame(Bytes(le.begin(), le.end()));
        }
        return std::nullopt;
    };
    while (!in.Empty()) rig.script.replies.push_back(in.Block());

    rig.host.onPump = [&] {
        if (pumps++ == abortAt) rig.host.Click(ids::kAbort);
    };
    rig.dlg->m_nRecords = records;
    rig.dlg->UpdateControls(true);  // as the poll tick leaves the buttons of an open link
    rig.dlg->m_bMonitor = (flags & 2) != 0 ? 1 : 0;

    switch (sink) {
        case Sink::kViewLog:
            rig.dlg->OnBnClickedViewLog();
            break;
        case Sink::kSaveLog:
            rig.host.savePath = kSavePath;
            rig.dlg->OnBnClickedSaveLog();
            break;
        case Sink::kFile:
            rig.dlg->DownloadLog(rig.files.Create(kFilePath).get());
            break;
        case Sink::kNone:
            rig.dlg->DownloadLog(nullptr);
            break;
    }
    CheckWindowRestored(rig);
    rig.CheckLinkState();

    const std::wstring& log = rig.dlg->m_strLog;
    const bool started = log.starts_with(L"Serial number ");
    const bool writeFailed = Shown(rig, L"Failed to write");
    if (sink == Sink::kSaveLog) {
        // The saved file holds the log the window shows, or what was there before: never a
        // file cut short by a failed write, never an incomplete log over an earlier one, and
        // no temporary file stays behind.
        const bool aborted = abortAt >= 0 && pumps > abortAt;
        const bool incomplete = aborted || Shown(rig, L"Sorry");
        FUZZ_CHECK(rig.files.files.size() == (rig.files.Exists(kSavePath) ? 1u : 0u));
        if (started && !writeFailed && !(incomplete && earlier)) {
            FUZZ_CHECK(rig.files.Exists(kSavePath) &&
                       TextOf(rig, rig.files.files[kSavePath]) == log);
        } else {
            FUZZ_CHECK(rig.files.Exists(kSavePath) == earlier);
            if (earlier) FUZZ_CHECK(rig.files.files[kSavePath] == earlierLog);
        }
    }
    if (!started) return;
    if (sink == Sink::kFile && !writeFailed)
        FUZZ_CHECK(TextOf(rig, rig.files.files[kFilePath]) == log);
    // The header, then each record's text up to its first zero byte, never more than its slot.
    FUZZ_CHECK(log.find(L'\0') == std::wstring::npos);
    const std::size_t slots = static_cast<std::size_t>(std::max<int>(records, 0));
    FUZZ_CHECK(log.size() <= cyclelog::kLogHeaderLength + std::size_t{recordLength} * slots);
}

}  // namespace fuzz
