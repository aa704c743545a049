/*
 * Asks one cleaner for its ESN over a handle of its own. The report lengths size both buffers, one
 * command goes out, and the text of one valid reply is decoded. A failure at any step gives an
 * empty result.
 */
#include "link/CleanerEsn.h"

#include <algorithm>
#include <vector>

#include "commands/Catalogue.h"
#include "link/Frames.h"

namespace {

constexpr std::uint32_t kUsbIoTimeoutMs = 500;
constexpr std::uint16_t kMinOutReportLen = 3;
constexpr std::uint16_t kMinInReportLen = 2;

bool ReportLengths(platform::IHidDevice& device, platform::HidCaps& caps) {
    platform::HidPreparsedData preparsed;
    if (!device.GetPreparsedData(preparsed)) return false;
    // Kept in a flag so that the preparsed data is freed whether or not this succeeds.
    const bool read = device.GetCaps(preparsed, caps);
    device.FreePreparsedData(preparsed);
    return read && caps.OutputReportByteLength >= kMinOutReportLen &&
           caps.InputReportByteLength >= kMinInReportLen;
}

}  // namespace

std::optional<std::wstring> ReadCleanerEsn(platform::IHidBus& bus,
                                           const platform::ITextCodec& codec,
                                           const std::wstring& path) {
    if (bus.InUse(path)) return std::nullopt;
    const std::unique_ptr<platform::IHidDevice> device = bus.Open(path, true);
    platform::HidCaps caps;
    if (!device || !ReportLengths(*device, caps)) return std::nullopt;

    std::vector<std::uint8_t> command(caps.OutputReportByteLength, 0);
    const std::size_t length = frames::BuildCommand(frames::Form::kUsb, command.data(),
                                                    command.size(), CMD_GET_ESN, nullptr, 0);
    // The reply buffer keeps a zero after the report, so the text always ends inside it.
    std::vector<std::uint8_t> reply(std::size_t{caps.InputReportByteLength} + 1u, 0);
    // Purged before the write: an older report would pass for the answer, and a later purge could
    // drop the answer itself.
    device->PurgeInput();
    std::optional<std::wstring> esn;
    if (length > 0 && device->Write(command.data(), length, kUsbIoTimeoutMs) == length) {
        const std::size_t count = std::min<std::size_t>(
            device->Read(reply.data(), caps.InputReportByteLength, kUsbIoTimeoutMs),
            caps.InputReportByteLength);
        if (frames::IsValidReply(frames::Form::kUsb, reply.data(), count,
                                 caps.InputReportByteLength)) {
            // Skips the report ID. With 65-byte reports the buffer has 66 bytes, so the text is at
            // most 64 and the search ends at index 65.
            const auto text = reply.begin() + 1;
            esn = codec.AnsiToWide(
                &*text, static_cast<std::size_t>(std::find(text, reply.end(), 0) - text));
        }
    }
    // Done while the reply buffer exists; declared later, it is destroyed before the handle.
    device->CancelIo();
    return esn;
}
