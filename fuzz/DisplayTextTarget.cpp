// The cleaner's display text for every display length from 1 to 255: decoded alone, and read
// through the display refresh from reply frames of any length on either link.
//
// Input: a flags byte (bit 0 USB), the display length less one, the display text for the
// decoder (that many bytes), on USB the input report length (16 bits); then, until the input
// ends, a byte choosing the refresh (bit 0: after a key, sending nothing) and a 16-bit-length
// block, the reply frame.
#include <string>

#include "Check.h"
#include "FuzzInput.h"
#include "Targets.h"
#include "WindowRig.h"
#include "commands/Catalogue.h"
#include "commands/Display.h"
#include "window/ControlIds.h"

namespace fuzz {

namespace {

// Each line ends at the last byte of its half at the latest; the cursor lies in the first half.
// With Windows-1252 every byte is one character.
void CheckView(const commands::DisplayView& view, std::size_t length) {
    const std::size_t h = length / 2;
    FUZZ_CHECK(view.line1.size() <= (h > 0 ? h - 1 : 0));
    FUZZ_CHECK(view.line2.size() <= length - h - 1);
    if (view.cursor) FUZZ_CHECK(*view.cursor >= 0 && static_cast<std::size_t>(*view.cursor) < h);
    FUZZ_CHECK(view.Text() == view.line1 + L"\r\n" + view.line2);
}

}  // namespace

void DisplayText(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.Byte();
    const std::size_t length = std::size_t{in.Byte()} % 255 + 1;
    Bytes text = in.Bytes(length);
    text.resize(length, 0);

    platform::Windows1252Codec codec;
    CheckView(commands::DecodeDisplay(text, codec), length);

    const bool usb = (flags & 1) != 0;
    platform::HidCaps caps{65, 65};
    if (usb) caps.InputReportByteLength = in.U16();
    WindowRig rig(false);
    if (!rig.Connect(usb, caps)) return;
    // Lengths the cleaner cannot set (above 99) are reached here all the same.
    rig.dlg->m_nDisplayLen = static_cast<std::int32_t>(length);

    while (!in.Empty()) {
        const bool afterKey = (in.Byte() & 1) != 0;
        rig.script.replies.push_back(in.Block());
        const std::int32_t timeoutsBefore = rig.dlg->m_nTimeouts;
        rig.dlg->RefreshDisplay(afterKey ? CMD_NONE : CMD_GET_DISPLAY);
        rig.CheckLinkState();

        const std::wstring& shown = rig.host.Control(ids::kDisplay).text;
        if (!rig.dlg->IsLinkOpen()) break;
        if (rig.dlg->m_nTimeouts > timeoutsBefore) {
            FUZZ_CHECK(shown.starts_with(L"Timeout ... "));
        } else {
            // The display text is the frame's data from its second byte on; past the end of
            // the frame it reads as zeros, that is, as ended lines.
            const Bytes& frame = rig.script.lastRead;
            Bytes received(length, 0);
            for (std::size_t i = 0; i < length && i + 1 < frame.size(); ++i)
                received[i] = frame[i + 1];
            FUZZ_CHECK(shown == commands::DecodeDisplay(received, codec).Text());
        }
    }
}

}  // namespace fuzz
