// The front-panel display mirror: the display length read and the display refresh.
#include <span>
#include <vector>

#include "commands/Catalogue.h"
#include "commands/Display.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {
// Display lengths the cleaner may report; any other answer leaves the length as it was.
constexpr std::uint8_t kMinDisplayLen = 1;
constexpr std::uint8_t kMaxDisplayLen = 99;
}  // namespace

void CQuiveltaUSBDlg::ReadDisplayLength() {
    std::uint8_t length = 0;
    if (Query(CMD_GET_DISPLAY_LEN, 1, &length) && length >= kMinDisplayLen &&
        length <= kMaxDisplayLen) {
        m_nDisplayLen = length;
    }
}

void CQuiveltaUSBDlg::RefreshDisplay(std::uint16_t word) {
    const std::size_t length = m_nDisplayLen > 0 ? static_cast<std::size_t>(m_nDisplayLen) : 0;
    // Zeroed and one byte longer than the text: a reply shorter than the display length (one
    // frame holds fewer bytes than the cleaner may report) leaves zero bytes, that is empty
    // line ends, behind it.
    std::vector<std::uint8_t> buffer(length + 1, 0);
    // Without a valid reply Query has shown its time-out text; focus and caret stay put.
    if (!Query(word, static_cast<std::uint16_t>(length), buffer.data())) return;

    const commands::DisplayView view =
        commands::DecodeDisplay(std::span(buffer).first(length), m_platform.codec);
    SetDisplayText(view.Text());
    if (view.cursor) {
        Host().SetFocus(ids::kDisplay);
        Host().SetSelection(ids::kDisplay, *view.cursor, *view.cursor);
    }
}
