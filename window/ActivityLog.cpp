// The activity log box: appending trace text, trimming it, and the Monitor switch.
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

// A trim starts above the upper limit and cuts whole lines from the top down to the lower one,
// so it runs once per couple of thousand characters of trace, not on every line.
constexpr std::size_t kTrimAbove = 5000;
constexpr std::size_t kTrimTo = 3000;

}  // namespace

void CQuiveltaUSBDlg::AppendLog(const std::wstring& text) {
    platform::IWindowHost& host = Host();
    if (!host.HasControl(ids::kLogBox)) return;
    std::wstring box = host.GetText(ids::kLogBox);
    if (box.size() > kTrimAbove) {
        std::size_t cut = 0;
        while (box.size() - cut > kTrimTo) {
            const std::size_t lineFeed = box.find(L'\n', cut);
            // Stop at no line feed, one at the very start, or one that ends the text: the last
            // line is never removed.
            if (lineFeed == std::wstring::npos || lineFeed == cut || lineFeed == box.size() - 1) {
                break;
            }
            cut = lineFeed + 1;
        }
        host.SetText(ids::kLogBox, box.substr(cut));
    }
    host.AppendAtEnd(ids::kLogBox, text);
}

void CQuiveltaUSBDlg::OnBnClickedMonitor() {
    platform::IWindowHost& host = Host();
    if (!host.HasControl(ids::kMonitor)) return;
    m_bMonitor = host.GetCheck(ids::kMonitor);
    if (m_bMonitor != 0) {
        m_strLog.clear();
        host.SetText(ids::kLogBox, m_strLog);
    }
}
